// The box a modem session shows while its call hangs up (the modem's guard times can take
// seconds). On a call its Cancel stops the hang-up's waits: the line is then closed without
// waiting for the modem.
#pragma once

#include <string>

class CMsgDlg;
class QWidget;

namespace serial::modem {
class CTapiConnection;
}

namespace app::ui {

class HangUpBox {
public:
    HangUpBox() = default;
    ~HangUpBox() { Close(); }
    HangUpBox(const HangUpBox &) = delete;
    HangUpBox &operator=(const HangUpBox &) = delete;

    // Shows the text in place of a box already up; call may be null (a line without one has
    // nothing to cancel).
    void Show(const std::string &text, serial::modem::CTapiConnection *call, QWidget *parent);
    void Close();
    CMsgDlg *box() const { return m_box; }

private:
    CMsgDlg *m_box = nullptr; // clears itself when it goes
};

} // namespace app::ui
