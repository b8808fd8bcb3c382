// The program's own message box for host programs: up to ten buttons by mask (with buttons
// 134 and 135 of the host's), an optional check box and a help button. Modal, it ends with the
// answer of the button pressed; modeless, it stays open beside the forms and hands the pressed
// button's id to its owner, which tells the host and deletes the box.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "remotegui/MsgBoxStyle.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace remotegui {

struct MsgBoxContent {
    uint16_t buttonMask = 0;
    std::string title, message, helpTopic; // UTF-8
    MsgBoxIcon icon = MsgBoxIcon::Hand;
    int defaultIndex = -1; // among the shown buttons
    bool checkShown = false, checked = false;
    std::string checkText;
};

class CwmMsgBox : public QDialog {
public:
    // The control ids of the template.
    static constexpr int kMessageId = 1217, kIconId = 1218, kCheckId = 1231;

    // pressed: null for a modal box; else the modeless box's owner, given the button id.
    CwmMsgBox(const MsgBoxContent &content, std::function<void(int buttonId)> pressed, QWidget *parent = nullptr);

    QPushButton *button(int id) const;
    int answer() const { return m_answer; }
    bool checkState() const { return m_checked; }
    // Opens a help topic; the help browser in the program.
    std::function<void(const std::string &topic)> openHelp;
    // Plays the icon's sound; none in the tests.
    std::function<void(MsgBoxIcon)> playSound;

    // The answer of a modal box.
    int exec() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Press(int id);

    MsgBoxContent m_content;
    std::function<void(int)> m_pressed;
    std::vector<int> m_shown;
    std::vector<QPushButton *> m_buttons;
    QCheckBox *m_check = nullptr;
    int m_answer = kAnsNone;
    bool m_checked = false;
    bool m_soundPlayed = false;
};

// The standard box of a host style: its buttons, icon and default button with the text, and
// with a help topic a Help button that calls openHelp and leaves the box open. Returns the answer
// code of the button pressed (the standard box's side), none when the style has no standard box.
std::optional<int> ShowStandardBox(uint16_t hostStyle, const std::string &caption, const std::string &text,
                                   QWidget *parent = nullptr, const std::string &helpTopic = {},
                                   const std::function<void()> &openHelp = {});

} // namespace remotegui
