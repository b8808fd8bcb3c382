// The image-list dialog: the open form's image lists by name, the images of the chosen one,
// and buttons that add, rename and delete lists and add, change and remove images. It works on
// copies: Cancel leaves the form as it was, OK (Commit) puts the copies into the form. The
// small dialogs that ask for a list's name or an image's file name are NamePrompt.
#pragma once

#include <QDialog>
#include <map>
#include <optional>
#include <string>

#include "designer/ImageLists.h"
#include "designer/ui/DesignerShell.h"

class QComboBox;
class QListWidget;
class QPushButton;

namespace designer::ui {

// The name of a new list, the new name of a list, or the file name of an image (with its
// index shown).
class NamePrompt : public QDialog {
public:
    enum class Kind { NewList, RenameList, Image };
    NamePrompt(Kind kind, const std::string &text, int index, QWidget *parent);
    std::string text() const;
};

class ImageListDialog : public QDialog {
public:
    ImageListDialog(FormEditState &state, const IdContext &ids, int32_t currentList, int currentImage,
                    DesignerShell &shell, QWidget *parent);

    // The buttons' commands.
    enum Command : int { kNewList = 1062, kRenameList = 1071, kDeleteList = 1063, kAddImage = 1065,
                         kChangeImage = 1070, kRemoveImage = 1067 };
    void Run(Command command);
    // OK: the form takes the copies; the list and image chosen.
    ImageListEditor::Choice Commit();

    const ImageListEditor &editor() const { return m_editor; }

private:
    // Asks for a text in a NamePrompt: the text offered and the image's index; none on Cancel.
    std::optional<std::string> Ask(NamePrompt::Kind kind, const std::string &text, int index);
    // Says so when the file of an image is not there.
    bool IsThere(const std::string &file);
    void ShowLists();
    void ShowImages();
    void UpdateButtons();
    bool Refused(NameCheck check, const std::string &name);

    FormEditState &m_state;
    ImageListEditor m_editor;
    DesignerShell &m_shell;
    QComboBox *m_lists;
    QListWidget *m_images;
    std::map<int, QPushButton *> m_buttons;
};

} // namespace designer::ui
