// The settings of one COM port: speed, word length, parity, flow control, and whether the port
// is left out of the port lists. It works on a copy of the port's settings; the caller applies
// what OK leaves in dcb().
#pragma once

#include "serial/Dcb.h"

#include "shell/ui/CGeneralDlg.h"

#include <string>
#include <vector>

namespace serial::ui {

class CSerialDlg : public app::ui::CGeneralDlg {
public:
    static constexpr unsigned kTemplate = 163;
    static constexpr int kSpeedList = 1127, kDisable = 1253, kFirstProtocol = 1039, kFirstParity = 1044,
                         kFirstWordLength = 1125, kDevice = 1254;

    // The settings of COM port `port` from `dcb`, the defaults without one.
    CSerialDlg(const DCB *dcb, unsigned port, QWidget *parent = nullptr);

    bool IsDisabled() const { return m_bDisabled; }
    const DCB &dcb() const { return m_dcb; }
    // The device the port stands for, offered among the machine's serial devices (any path may
    // be typed); after OK the one chosen.
    void setDevice(std::string device, std::vector<std::string> choices);
    const std::string &device() const { return m_device; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(app::ui::DataExchange &dx) override;
    void OnOK() override;
    void OnCommand(int id) override;
    uint32_t helpId() const override { return kTemplate; }

private:
    // The settings are offered only while the port is in use.
    void enableSettings();

    unsigned m_nPort;
    int m_nSpeed = 0;
    int m_nWordLength = 1; // 0: 7 bits
    int m_nParity = -1;    // -1: a parity the dialog does not offer
    int m_nProtocol = 0;
    DCB m_dcb;
    bool m_bDisabled = false;
    std::string m_device;
    std::vector<std::string> m_devices;
};

} // namespace serial::ui
