// One phone book entry edited and dialed: name, number, country and area code, the dialing
// location, the modem and the QCOM log-in; the number as the modem will dial it; the call with
// its progress (CDialing). Template 246 edits or dials an entry, 247 dials a typed number with a
// keypad. Results: 1 a call connected; 2 cancelled, or the call failed when it dialed at once.
#pragma once

#include "serial/phonebook/BookEdit.h"
#include "serial/ui/DialerBackend.h"

#include <functional>

#include "shell/ui/CTemplateDlg.h"

#include <string>
#include <vector>

namespace serial::ui {

class CDialing;

struct DialOptions {
    bool allowQcom = false; // the QCOM log-in is offered (extended option 0x200)
    // The book's device record of a modem name (made when the book has none yet), whose
    // configuration the line configuration edits; none: there is no book to keep it.
    std::function<phonebook::DeviceRecord *(const std::string &deviceName)> deviceRecord;
};

class CDialerDlg : public app::ui::CTemplateDlg {
public:
    static constexpr unsigned kEntryTemplate = 246, kManualTemplate = 247;
    static constexpr int kName = 1036, kNumber = 1037, kArea = 1006, kUseCountry = 1008, kCountry = 1000,
                         kLocation = 1009, kCard = 1007, kProperties = 1003, kDevice = 1213, kLineConfig = 5058,
                         kQcom = 16000, kDisplay = 2002, kApply = 3, kFirstKey = 10000, kLastKey = 10011;

    CDialerDlg(const phonebook::CDialEntry *entry, bool dial, bool focusNumber, bool selectMode,
               DialerBackend &backend, DialOptions options, unsigned templateId, QWidget *parent);
    ~CDialerDlg() override;

    int DoModal() override;
    phonebook::CDialEntry CopyEntry() const { return m_entry; }
    bool IsAborted() const { return m_bAborted; }
    bool IsConnected() const { return m_bConnected; }
    bool IsEntryApplied() const
    {
        return phonebook::IsEqual(m_entry, m_applied) && !phonebook::IsEqual(m_applied, m_starting);
    }
    // The number the modem dials, as the preview made it.
    const std::string &dialable() const { return m_dialable; }

    void Dial(bool hidden);
    void OnApply();

protected:
    bool OnInitDialog() override;
    void OnOK() override { Dial(false); }
    void OnCancel() override;
    void OnCommand(int id) override;

private:
    void UpdateControls();
    void UpdateOkButton();
    void UpdateNumberPreview();
    void ControlsToEntry(phonebook::CDialEntry &entry) const;
    void OnDeviceChanged();
    // The book's record of the entry's modem; null without a book or a modem.
    phonebook::DeviceRecord *deviceRecord();
    void OnKeypad(int id);
    void OnDeferredDial();
    // The locations of the backend into the combo, the current one chosen.
    void FillLocations();
    bool useCountry() const;

    phonebook::CDialEntry m_entry, m_applied, m_starting;
    DialerBackend &m_backend;
    DialOptions m_options;
    std::vector<Country> m_countries;
    std::string m_dialable;
    bool m_bDialAtOnce, m_bFocusNumber, m_bSelectMode;
    bool m_bDialing = false, m_bAborted = false, m_bCancelAfterDialing = false, m_bConnected = false;
    bool m_bFillingLocations = false;
    CDialing *m_pDialing = nullptr;
};

} // namespace serial::ui
