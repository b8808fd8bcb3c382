// What the designer window asks of the program around it: its settings, its questions and its
// file dialogs. The program gives the settings store; the questions and file dialogs have Qt
// defaults that tests replace.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace designer::ui {

class DesignerHost;

enum class Answer { Yes, No, Cancel };

struct FileChoice {
    bool save = false;
    std::string title, filter, defaultSuffix, proposed; // proposed: folder or path
};

// When a box or a file dialog closes, the window manager may hand activation to the main
// window behind: the window that asked takes it back, from the event loop, so that the next
// click lands there.
void ActivateAgain(QWidget *owner);

class DesignerShell {
public:
    virtual ~DesignerShell() = default;
    virtual std::optional<std::string> ReadSetting(std::string_view section, std::string_view key) = 0;
    virtual void WriteSetting(std::string_view section, std::string_view key, std::string_view value) = 0;

    // A warning with Yes, No and Cancel, or with OK alone (the answer is then Yes).
    virtual Answer Ask(QWidget *owner, const std::string &text, bool yesNoCancel);
    // News of something done: the information icon and OK alone.
    virtual void Inform(QWidget *owner, const std::string &text);
    // A question with Yes and No; with warning, a warning's icon instead of the question's.
    virtual Answer AskYesNo(QWidget *owner, const std::string &text, bool warning);
    // The chosen path, none on Cancel.
    virtual std::optional<std::string> ChooseFile(QWidget *owner, const FileChoice &choice);
    // The host connection; none while there is no session.
    virtual DesignerHost *Host() { return nullptr; }
};

} // namespace designer::ui
