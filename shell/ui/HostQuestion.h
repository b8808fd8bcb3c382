// The questions a host program raises on this computer (run a program, use the camera or the
// microphone, open a web address, exchange the settings file). The user may be typing into the
// terminal when one comes up, so its first half second takes no key, and the answer that Return,
// Space or Escape gives is Refuse.
#pragma once

#include <QString>

#include <chrono>

class QDialog;
class QWidget;

namespace app::ui {

// How long a question the host raised takes no key after it is shown.
inline constexpr std::chrono::milliseconds kHostQuestionKeyHold{500};

struct HostQuestion {
    QString title;
    QString text;
    QString details; // shown under the text; may be empty
    QString allow;   // the button that says yes ("Allow" when empty)
    QString refuse;  // the one that says no ("Refuse" when empty)
};

// True only when the user chose the allow button. Without a screen (no widget application)
// nobody can be asked: false; after the box time-out ("/TIMEOUT=") the box closes refusing.
bool AskHostQuestion(QWidget *parent, const HostQuestion &question);

// Keys for the dialog or any widget in it are dropped until kHostQuestionKeyHold after it first
// becomes the active window, so that keys typed for the terminal never answer it; for host
// questions that are dialogs of their own.
void HoldKeysAtFirst(QDialog &dialog);

} // namespace app::ui
