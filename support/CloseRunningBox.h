// The box that CloseAnyRunning shows while the other instances close: the application's name
// twice in the library's text, Cancel to give up, Continue to go on while some still run. It
// is shown even while message boxes are switched off, on top of the other windows.
#pragma once

#include <memory>
#include <string>

class CMsgDlg;

class CloseRunningBox {
public:
    // No box when this process cannot show windows (an installer without a display).
    explicit CloseRunningBox(const std::string &app);
    ~CloseRunningBox();
    CloseRunningBox(const CloseRunningBox &) = delete;
    CloseRunningBox &operator=(const CloseRunningBox &) = delete;

    bool shown() const { return m_box != nullptr; }
    bool cancelled() const { return m_cancel != 0; }
    bool continued() const;

private:
    int m_cancel = 0;
    CMsgDlg *m_box = nullptr;
};
