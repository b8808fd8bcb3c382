// The menu editor: the items of a menu bar or a context menu as an indented list, each with
// its text, status text, id name, images, level, flags and accelerator. It works on copies;
// OK checks them, gives every item an id and hands back the menu record, Cancel changes
// nothing.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "designer/CQhRes.h"
#include "designer/ImageLists.h"
#include "designer/ListItem.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace designer {
class CQhResFile;
}

namespace designer::ui {

class DesignerShell;
class CMenuDlg;

// The item list: the arrow and page keys move the selection, and moving past the last entry
// appends a new one.
class CItemsList : public QListWidget {
public:
    explicit CItemsList(CMenuDlg &dialog, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CMenuDlg &m_dialog;
};

struct MenuOwner {
    std::string name;               // the item the menu belongs to; empty for a menu resource
    bool hasContextHandler = false; // the spare text is editable only then
    int32_t imageList = 0;          // the owner's image list (0 none): the menu's at first
    std::string imageListName;
};

class CMenuDlg : public QDialog {
public:
    // existing: the menu to edit, none for a new one.
    CMenuDlg(QWidget *parent, DesignerShell &shell, const CQhResFile *file, MenuKind kind,
             const MenuRecord *existing, MenuOwner owner, std::string newName);

    // After OK: the menu to store (rewritten or new); none when a new menu got no item.
    const std::optional<MenuRecord> &menu() const { return m_menu; }
    // The Events button opens the form's events dialog through this; it answers whether the
    // owner has a Context handler afterwards. Without one the button stays disabled.
    void SetEventsEditor(std::function<bool()> editor);
    // The image buttons open the form's image-list dialog through this, with the menu's list
    // and the entry's image; it answers the list and image chosen, none on Cancel. Without
    // one the buttons stay disabled.
    using ImageChooser = std::function<std::optional<ImageListEditor::Choice>(int32_t list, int image)>;
    void SetImageChooser(ImageChooser chooser);
    // After OK: the menu's image list, for the owner to take (0 none).
    int32_t imageList() const { return m_imageList; }

    // The commands as the buttons run them.
    void Append();
    void Insert();
    void Delete();
    void Move(bool down);
    void ChangeLevel(int delta);
    void SelectEntry(int row);
    void EditEvents();
    // The first (0) or second (1) image of the selected entry, picked in the image-list dialog.
    void ChooseImage(int n);

    void accept() override;

private:
    int selectedEntry() const;
    QLineEdit *imageEdit(int n) const { return n == 0 ? m_image1 : m_image2; }
    ListItem *Selected();
    void LoadEntry();
    void RedrawEntry(int row);
    void ApplySeparatorState();
    void FillIdNames();
    void SetSeparator(bool on);
    void SetFlag(uint32_t flag, bool on);
    void InsertEntry(int row, int32_t level);
    bool Validate();
    // The menu's name is one of the file's resources: refused empty for a new menu, and when
    // another menu of the file has it, which would write two menus of one name.
    bool AcceptsName(const std::string &name);
    bool OwnerTakesImageList();
    void ShowImageList();

    DesignerShell &m_shell;
    const CQhResFile *m_file;
    MenuKind m_kind;
    std::optional<MenuRecord> m_existing, m_menu;
    MenuOwner m_owner;
    std::vector<ListItem> m_entries;
    int32_t m_imageList;
    std::string m_imageListNameText;
    bool m_loading = false;

    QLineEdit *m_name, *m_text, *m_status, *m_spare, *m_image1, *m_image2;
    QComboBox *m_idName, *m_key;
    CItemsList *m_list;
    QCheckBox *m_separator;
    std::vector<std::pair<uint32_t, QCheckBox *>> m_flags;
    std::vector<QWidget *> m_entryFields; // disabled for a separator
    QPushButton *m_events;
    std::function<bool()> m_editEvents;
    QPushButton *m_imageButtons[2];
    QLabel *m_imageListName;
    ImageChooser m_chooseImage;
};

} // namespace designer::ui
