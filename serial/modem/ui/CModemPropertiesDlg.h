// The settings a phone book entry's modem dials with: how long it waits for the carrier, how
// long an idle call stays up, and its speaker. They go into the entry's device record, whose
// configuration block keeps every other byte as it was.
#pragma once

#include "serial/phonebook/PhoneBook.h"

#include "shell/ui/CGeneralDlg.h"

namespace serial::modem::ui {

class CModemPropertiesDlg : public app::ui::CGeneralDlg {
public:
    static constexpr unsigned kTemplate = 30761;
    static constexpr int kSetupTime = 1320, kInactivity = 1321, kFirstVolume = 1322, kFirstMode = 1325;

    explicit CModemPropertiesDlg(phonebook::DeviceRecord record, QWidget *parent = nullptr);
    const phonebook::DeviceRecord &record() const { return m_record; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(app::ui::DataExchange &dx) override;
    void OnOK() override;

private:
    phonebook::DeviceRecord m_record;
    uint32_t m_setupTime = 0;
    uint32_t m_inactivity = 0;
    int m_volume = 0;
    int m_mode = 0;
};

} // namespace serial::modem::ui
