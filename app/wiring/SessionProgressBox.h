// The box a connection attempt or a session's end shows: the link's description in its five
// lines, the seconds the current wait has left in line 2, and a Cancel that stops the wait
// (the session wire's cancel flag).
#pragma once

#include <array>
#include <string>

class CMsgDlg;
class QWidget;

namespace app::ui {

class SessionProgressBox {
public:
    SessionProgressBox() = default;
    ~SessionProgressBox() { Close(); }
    SessionProgressBox(const SessionProgressBox &) = delete;
    SessionProgressBox &operator=(const SessionProgressBox &) = delete;

    // Template 128 while connecting, 129 while ending; a box already up is closed first.
    void Open(unsigned templateId, const std::array<std::string, 5> &texts, QWidget *parent);
    void ShowTexts(const std::array<std::string, 5> &texts);
    void ShowCountDown(const std::string &text);
    void EnableCancel();
    void Close();
    bool IsOpen() const { return m_box != nullptr; }
    CMsgDlg *box() const { return m_box; }

private:
    CMsgDlg *m_box = nullptr; // clears itself when it goes
};

} // namespace app::ui
