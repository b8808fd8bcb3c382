// The menu editor.
#include "designer/ui/CMenuDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "designer/CQhResFile.h"
#include "designer/DesignerStrings.h"
#include "designer/ItemProperties.h"
#include "designer/MenuRules.h"
#include "designer/ui/DesignerShell.h"

namespace designer::ui {

namespace {

// Edits a menu as a flat list of entries, where nesting is just a level number on the entry.
// m_entries is the working copy and m_list shows it row for row, so code that adds, removes or
// swaps entries must bring both into step. Control signals write into the entry Selected() finds;
// SelectEntry and LoadEntry carry data back to the controls with m_loading set, which stops the
// handlers from writing it again. On OK, accept() checks the name, the entries and the image list,
// then builds the record that menu() returns.
const QString kIndent = QString(4, QChar(0xB7));

// Only the level is carried over; the other fields keep the ListItem defaults, which LoadEntry
// also shows when nothing is selected.
ListItem newEntry(int32_t level)
{
    ListItem item;
    item.level = level;
    return item;
}

// A value with no case of its own gets the level text, so a new MenuProblem needs its own case
// here. Validate() calls this only after ruling out None.
int problemString(MenuProblem p)
{
    switch (p) {
    case MenuProblem::PopupWithoutSubmenu: return kStrMenuNeedsIdName;
    case MenuProblem::BadIdName: return kStrMenuBadIdName;
    default: return kStrMenuBadLevel;
    }
}

} // namespace

// Just stores the reference: the dialog is still under construction when it creates its list, so
// nothing may be called on it here.
CItemsList::CItemsList(CMenuDlg &dialog, QWidget *parent) : QListWidget(parent), m_dialog(dialog) {}

// Movement keys are handled here in full and do not reach QListWidget; other keys go to the base
// class. Left and Right act as Up and Down because the list has a single column.
void CItemsList::keyPressEvent(QKeyEvent *event)
{
    const int row = currentRow(), last = count() - 1;
    // A scroll range above zero means the entries do not all fit. Page keys then move three rows,
    // e.g. from row 1 Page Up gives max(0, -2) = 0; without scrolling they jump to the first or
    // last entry.
    const bool scrolls = verticalScrollBar() && verticalScrollBar()->maximum() > 0;
    int to = -2;
    switch (event->key()) {
    case Qt::Key_PageUp: to = scrolls ? std::max(0, row - 3) : 0; break;
    case Qt::Key_PageDown: to = scrolls ? std::min(last, row + 3) : last; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    case Qt::Key_Left: case Qt::Key_Up: to = std::max(0, row - 1); break;
    case Qt::Key_Right: case Qt::Key_Down:
        // In an empty list row and last are both -1, so the same test also appends the first
        // entry.
        if (row == last) {
            m_dialog.Append();
            return;
        }
        to = row + 1;
        break;
    default:
        QListWidget::keyPressEvent(event);
        return;
    }
    // Page Down and End give -1 in an empty list, and nothing is selected then.
    if (to >= 0)
        m_dialog.SelectEntry(to);
}

CMenuDlg::CMenuDlg(QWidget *parent, DesignerShell &shell, const CQhResFile *file, MenuKind kind,
                   const MenuRecord *existing, MenuOwner owner, std::string newName)
    : QDialog(parent), m_shell(shell), m_file(file), m_kind(kind), m_owner(std::move(owner)),
      m_imageList(m_owner.imageList), m_imageListNameText(m_owner.imageListName), m_name(new QLineEdit(this)), m_text(new QLineEdit(this)), m_status(new QLineEdit(this)),
      m_spare(new QLineEdit(this)), m_image1(new QLineEdit(this)), m_image2(new QLineEdit(this)),
      m_idName(new QComboBox(this)), m_key(new QComboBox(this)), m_list(new CItemsList(*this, this)),
      m_separator(new QCheckBox(QStringLiteral("Se&parator"), this)),
      m_events(new QPushButton(QStringLiteral("E&vents..."), this)),
      m_imageButtons{new QPushButton(QStringLiteral("..."), this), new QPushButton(QStringLiteral("..."), this)},
      m_imageListName(new QLabel(this))
{
    setObjectName(QStringLiteral("MenuEditor"));
    // A copy, so the caller's record stays as it was; accept() also relies on it to tell an edited
    // menu from a new one.
    if (existing)
        m_existing = *existing;
    const std::string kindText(LoadDesignerString(kind == MenuKind::Bar ? kStrMenuBar : kStrMenuContext));
    std::string title = kindText;
    if (!m_owner.name.empty()) {
        title = std::string(LoadDesignerString(kStrMenuTitle));
        // The title text must hold two %s marks: the first takes the kind and the second the
        // owner's name. If one were missing, find would give npos and replace would throw.
        title.replace(title.find("%s"), 2, kindText);
        title.replace(title.find("%s"), 2, m_owner.name);
    }
    setWindowTitle(QString::fromStdString(title));
    // The controls carry the numbers of the editor's dialog template.
    auto number = [](QWidget *w, int id) { w->setObjectName(QStringLiteral("ctl%1").arg(id)); };
    for (const auto &[w, id] : std::initializer_list<std::pair<QWidget *, int>>{
             {m_list, 1001}, {m_name, 1032}, {m_text, 1129}, {m_status, 1087}, {m_spare, 1150},
             {m_idName, 1131}, {m_image1, 1154}, {m_image2, 1155}, {m_imageButtons[0], 1156},
             {m_imageButtons[1], 1157}, {m_key, 1144}, {m_separator, 1145}})
        number(w, id);
    m_imageListName->setObjectName(QStringLiteral("imageList"));
    // newName is used only when there is no existing menu.
    m_name->setText(QString::fromStdString(existing ? existing->name : newName));
    m_idName->setEditable(true);
    m_idName->setInsertPolicy(QComboBox::NoInsert);
    // -1 must stay in the range, as it is the value an emptied image field stores.
    for (QLineEdit *e : {m_image1, m_image2})
        e->setValidator(new QIntValidator(-1, 0x7FFF, e));

    // The item data is the key code itself, and 0 stands for no key. This row must stay first,
    // since LoadEntry falls back to index 0.
    m_key->addItem(QString::fromUtf8(LoadDesignerString(kStrMenuNoKey)), 0u);
    for (const MenuKey &k : MenuEditorKeys())
        m_key->addItem(QString::fromUtf8(k.name.data(), int(k.name.size())), k.code);

    // Ties a check box to one bit of the entry's flags. The pair in m_flags lets LoadEntry set the
    // box from the same bit that SetFlag writes.
    auto flagBox = [this, number](const char *caption, uint32_t flag, int id) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), this);
        number(box, id);
        m_flags.emplace_back(flag, box);
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { SetFlag(flag, on); });
        return box;
    };
    QCheckBox *checked = flagBox("&Checked", kMenuChecked, 1146), *radio = flagBox("&Radio", kMenuRadio, 1147),
              *hidden = flagBox("&Hidden", kMenuHidden, 1148), *disabled = flagBox("&Disabled", kMenuDisabled, 1149),
              *ctrl = flagBox("Ctrl", kKeyCtrl, 1141), *alt = flagBox("Alt", kKeyAlt, 1140),
              *shift = flagBox("Shift", kKeyShift, 1142);

    auto button = [this](const char *caption, auto action) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    QPushButton *outdent = button("<", [this] { ChangeLevel(-1); });
    QPushButton *indent = button(">", [this] { ChangeLevel(1); });
    QPushButton *up = button("Up", [this] { Move(false); });
    QPushButton *down = button("Down", [this] { Move(true); });
    QPushButton *insert = button("&Insert", [this] { Insert(); });
    QPushButton *remove = button("De&lete", [this] { Delete(); });
    QPushButton *append = button("&Append", [this] { Append(); });
    connect(m_events, &QPushButton::clicked, this, [this] { EditEvents(); });
    for (int n : {0, 1})
        connect(m_imageButtons[n], &QPushButton::clicked, this, [this, n] { ChooseImage(n); });

    // The controls that make no sense for a separator. m_separator is left out on purpose: it must
    // stay usable to turn a separator back into a normal entry.
    m_entryFields = {m_text, m_status, m_spare, m_idName, m_image1, m_image2, m_imageButtons[0],
                     m_imageButtons[1], m_key, checked, radio, hidden, disabled, ctrl, alt, shift};

    // Every edit goes into the selected entry's copy at once.
    auto textField = [this](QLineEdit *edit, std::string ListItem::*field) {
        // textEdited fires for typing but not for setText, so loading an entry does not come
        // through here. The row is redrawn because the list shows the entry's text.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &t) {
            if (ListItem *e = Selected(); e && !m_loading) {
                e->*field = t.toStdString();
                RedrawEntry(selectedEntry());
            }
        });
    };
    textField(m_text, &ListItem::text);
    textField(m_status, &ListItem::status);
    textField(m_spare, &ListItem::spareText);
    auto imageField = [this](QLineEdit *edit, int32_t ListItem::*field) {
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &t) {
            // An emptied field means no image: "12" stores 12, "" stores -1.
            if (ListItem *e = Selected(); e && !m_loading)
                e->*field = t.isEmpty() ? -1 : t.toInt();
        });
    };
    imageField(m_image1, &ListItem::image1);
    imageField(m_image2, &ListItem::image2);
    // currentTextChanged covers both picking a name and typing one, but it also fires when code
    // changes the text, so the m_loading test is needed here.
    connect(m_idName, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (ListItem *e = Selected(); e && !m_loading)
            e->idName = t.toStdString();
    });
    connect(m_key, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Replaces just the key code bits; Ctrl, Alt, Shift and the state flags share the same
        // word and must survive.
        if (ListItem *e = Selected(); e && !m_loading && index >= 0)
            e->flags = (e->flags & ~kKeyCodeMask) | m_key->itemData(index).toUInt();
    });
    connect(m_separator, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            SetSeparator(on);
    });
    // Catches selection changes made by the list itself, such as a mouse click. SelectEntry sets
    // m_loading around its own setCurrentRow, so the two do not call each other in a loop.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_loading)
            SelectEntry(row);
    });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK runs CMenuDlg::accept with its checks and not the plain QDialog
    // one.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Menu name:"), m_name);
    fields->addRow(QStringLiteral("&Text:"), m_text);
    fields->addRow(QStringLiteral("&Status text:"), m_status);
    fields->addRow(QStringLiteral("Spare te&xt:"), m_spare);
    fields->addRow(QStringLiteral("&Id name:"), m_idName);
    fields->addRow(QStringLiteral("Image list:"), m_imageListName);
    for (int n : {0, 1}) {
        auto *row = new QHBoxLayout;
        row->addWidget(imageEdit(n));
        row->addWidget(m_imageButtons[n]);
        fields->addRow(n ? QStringLiteral("Image &2:") : QStringLiteral("Image &1:"), row);
    }
    fields->addRow(QStringLiteral("&Key:"), m_key);
    auto *flags = new QGridLayout;
    flags->addWidget(m_separator, 0, 0);
    flags->addWidget(checked, 0, 1);
    flags->addWidget(radio, 0, 2);
    flags->addWidget(hidden, 1, 0);
    flags->addWidget(disabled, 1, 1);
    flags->addWidget(ctrl, 2, 0);
    flags->addWidget(alt, 2, 1);
    flags->addWidget(shift, 2, 2);
    fields->addRow(flags);
    auto *moves = new QHBoxLayout;
    for (QPushButton *b : {outdent, indent, up, down, insert, remove, append, m_events})
        moves->addWidget(b);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0);
    layout->addLayout(fields, 0, 1);
    layout->addLayout(moves, 1, 0, 1, 2);
    layout->addWidget(buttons, 2, 0, 1, 2);

    if (existing)
        m_entries = existing->items;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_list->addItem(QString());
        RedrawEntry(int(i));
    }
    // A menu without items starts with one blank entry, so there is something to type into.
    // accept() recognises this lone blank and does not take it for a real item.
    if (m_entries.empty()) {
        m_entries.push_back(newEntry(0));
        m_list->addItem(QString());
        RedrawEntry(0);
    }
    // The names go in before the first entry is loaded, so the box is filled by the time
    // SelectEntry sets its text and the enabled state of the controls.
    FillIdNames();
    ShowImageList();
    SelectEntry(0);
    m_events->setEnabled(false); // until the caller gives the events dialog (SetEventsEditor)
}

int CMenuDlg::selectedEntry() const { return m_list->currentRow(); }

// The pointer goes into m_entries and is valid only until an entry is inserted or erased. With no
// current row the result is null, and callers must test it.
ListItem *CMenuDlg::Selected()
{
    const int row = selectedEntry();
    return row >= 0 && size_t(row) < m_entries.size() ? &m_entries[size_t(row)] : nullptr;
}

void CMenuDlg::RedrawEntry(int row)
{
    if (row < 0 || size_t(row) >= m_entries.size())
        return;
    const ListItem &e = m_entries[size_t(row)];
    // The level is shown as four middle dots per step: level 2 puts eight before the text. The row
    // must already exist in m_list, so the list item is added before this is called.
    m_list->item(row)->setText(kIndent.repeated(e.level) +
                               (IsMenuSeparator(e) ? QStringLiteral("-") : QString::fromStdString(e.text)));
}

void CMenuDlg::FillIdNames()
{
    // The id names the file's menus use, then those of this menu's entries.
    std::vector<std::string> names;
    auto add = [&](const std::string &n) {
        // The linear search keeps names in the order first met and drops exact duplicates; names
        // differing only in case both stay.
        if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end())
            names.push_back(n);
    };
    if (m_file)
        m_file->ForEachRes([&](const CQhRes &r) {
            if (r.kind == ResKind::Menu && r.menu)
                for (const ListItem &i : r.menu->items)
                    add(i.idName);
        });
    for (const ListItem &e : m_entries)
        add(e.idName);
    // Clearing and refilling the box changes its current text, which would overwrite the selected
    // entry's id name. m_loading blocks that, and the text from before is put back at the end.
    const bool was = m_loading;
    m_loading = true;
    const QString typed = m_idName->currentText();
    m_idName->clear();
    for (const auto &n : names)
        m_idName->addItem(QString::fromStdString(n));
    m_idName->setCurrentText(typed);
    m_loading = was;
}

// Moves the list's selection without triggering its handler, then loads the fields itself. They
// are thus reloaded even when the row was already current, which Delete needs after another entry
// moves into the same row. A row of -1 clears the selection.
void CMenuDlg::SelectEntry(int row)
{
    const bool was = m_loading;
    m_loading = true;
    m_list->setCurrentRow(row);
    m_loading = was;
    LoadEntry();
}

void CMenuDlg::LoadEntry()
{
    // The old value is restored instead of false, so a call made during another load does not end
    // that load's protection early.
    const bool was = m_loading;
    m_loading = true;
    const ListItem *e = Selected();
    const ListItem empty;
    const ListItem &shown = e ? *e : empty;
    const bool separator = IsMenuSeparator(shown);
    m_separator->setChecked(separator);
    // A separator shows its boxes clear whatever bits its flags hold, because those bits mark it
    // as a separator.
    for (const auto &[flag, box] : m_flags)
        box->setChecked(!separator && (shown.flags & flag));
    m_text->setText(QString::fromStdString(shown.text));
    m_status->setText(QString::fromStdString(shown.status));
    m_spare->setText(QString::fromStdString(shown.spareText));
    m_idName->setCurrentText(QString::fromStdString(shown.idName));
    m_image1->setText(QString::number(shown.image1));
    m_image2->setText(QString::number(shown.image2));
    // findData gives -1 for a code the box does not list; the first row is shown then, while the
    // entry keeps its code because m_loading is set.
    const int key = separator ? 0 : m_key->findData(shown.flags & kKeyCodeMask);
    m_key->setCurrentIndex(std::max(0, key));
    m_separator->setEnabled(e != nullptr);
    m_loading = was;
    ApplySeparatorState();
}

// Sets the whole group first, then narrows the controls with a further condition. The order
// matters: the spare text and image buttons are also in m_entryFields and would otherwise be
// enabled again.
void CMenuDlg::ApplySeparatorState()
{
    const ListItem *e = Selected();
    const bool editable = e && !IsMenuSeparator(*e);
    for (QWidget *w : m_entryFields)
        w->setEnabled(editable);
    m_spare->setEnabled(editable && m_owner.hasContextHandler);
    for (QPushButton *b : m_imageButtons)
        b->setEnabled(editable && m_chooseImage);
}

// LoadEntry's setChecked calls arrive here too and are dropped by the m_loading test. Separators
// are refused so their marking bits stay intact.
void CMenuDlg::SetFlag(uint32_t flag, bool on)
{
    ListItem *e = Selected();
    if (!e || m_loading || IsMenuSeparator(*e))
        return;
    e->flags = on ? e->flags | flag : e->flags & ~flag;
}

// Switching in either direction resets the entry to a blank one and keeps its level only; text, id
// name, images and key are lost. LoadEntry then brings the cleared values into the fields.
void CMenuDlg::SetSeparator(bool on)
{
    ListItem *e = Selected();
    if (!e)
        return;
    ListItem cleared = newEntry(e->level);
    if (on)
        cleared.flags = kMenuSeparatorFlags;
    *e = cleared;
    RedrawEntry(selectedEntry());
    LoadEntry();
}

// row may equal the number of entries, which appends. The entry goes in before the list row
// because RedrawEntry needs both, and m_loading covers the insertion, which can change the list's
// current row.
void CMenuDlg::InsertEntry(int row, int32_t level)
{
    m_entries.insert(m_entries.begin() + row, newEntry(level));
    const bool was = m_loading;
    m_loading = true;
    m_list->insertItem(row, QString());
    m_loading = was;
    RedrawEntry(row);
    SelectEntry(row);
}

void CMenuDlg::Append()
{
    // The new entry continues at the depth of the last one.
    InsertEntry(int(m_entries.size()), m_entries.empty() ? 0 : m_entries.back().level);
}

void CMenuDlg::Insert()
{
    const int row = selectedEntry();
    if (row < 0) {
        Append();
        return;
    }
    // The new entry takes the selected row and its level; the selected entry moves down by one.
    InsertEntry(row, m_entries[size_t(row)].level);
}

void CMenuDlg::Delete()
{
    const int row = selectedEntry();
    if (row < 0)
        return;
    m_entries.erase(m_entries.begin() + row);
    const bool was = m_loading;
    m_loading = true;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete m_list->takeItem(row);
    m_loading = was;
    // The following entry slides into the freed row and is selected. With three entries, deleting
    // row 2 leaves two and gives min(2, 1) = 1; deleting the only one gives -1.
    SelectEntry(m_entries.empty() ? -1 : std::min(row, int(m_entries.size()) - 1));
    // A name that only the deleted entry used drops out of the choices, unless a menu in the file
    // has it.
    FillIdNames();
}

// Swaps one entry with its neighbour, level included. Entries nested below it do not move along.
// At either end nothing happens.
void CMenuDlg::Move(bool down)
{
    const int row = selectedEntry(), to = down ? row + 1 : row - 1;
    if (row < 0 || to < 0 || size_t(to) >= m_entries.size())
        return;
    std::swap(m_entries[size_t(row)], m_entries[size_t(to)]);
    RedrawEntry(row);
    RedrawEntry(to);
    SelectEntry(to);
}

void CMenuDlg::ChangeLevel(int delta)
{
    ListItem *e = Selected();
    if (!e)
        return;
    // Only the absolute range is kept here. How levels fit together is left to ValidateMenuEntries
    // when OK is pressed, so passing through an unfit level while rearranging is possible.
    e->level = std::clamp(e->level + delta, 0, kDeepestMenuLevel);
    RedrawEntry(selectedEntry());
}

void CMenuDlg::SetEventsEditor(std::function<bool()> editor)
{
    m_editEvents = std::move(editor);
    m_events->setEnabled(bool(m_editEvents));
}

// The events dialog may have added or removed the Context handler, so the spare text field is
// enabled or disabled again from the answer.
void CMenuDlg::EditEvents()
{
    if (!m_editEvents)
        return;
    m_owner.hasContextHandler = m_editEvents();
    ApplySeparatorState();
}

// The image buttons depend on whether a chooser is set, so their state is worked out again at
// once.
void CMenuDlg::SetImageChooser(ImageChooser chooser)
{
    m_chooseImage = std::move(chooser);
    ApplySeparatorState();
}

void CMenuDlg::ShowImageList()
{
    m_imageListName->setText(m_imageList ? QString::fromStdString(m_imageListNameText) : QString());
}

void CMenuDlg::ChooseImage(int n)
{
    const ListItem *e = Selected();
    if (!m_chooseImage || !e || IsMenuSeparator(*e))
        return;
    int32_t ListItem::*field = n ? &ListItem::image2 : &ListItem::image1;
    const int row = selectedEntry();
    // The row is remembered and the entry looked up again afterwards, so no pointer into m_entries
    // has to outlive the dialog.
    const std::optional<ImageListEditor::Choice> choice = m_chooseImage(m_imageList, e->*field);
    if (!choice)
        return;
    // Every item of the menu draws its images from one list.
    if (choice->listId && choice->listId != m_imageList) {
        // With no list yet, the chosen one is taken without asking. Replacing list 5 by 7 asks
        // first, and a refusal leaves both the list and the entry's image as they were.
        if (m_imageList &&
            m_shell.AskYesNo(this, std::string(LoadDesignerString(kStrMenuReplaceImages)), true) != Answer::Yes)
            return;
        m_imageList = choice->listId;
        m_imageListNameText = choice->listName;
        ShowImageList();
    }
    ListItem &entry = m_entries[size_t(row)];
    if (entry.*field != choice->image) {
        entry.*field = choice->image;
        imageEdit(n)->setText(QString::number(choice->image));
    }
}

bool CMenuDlg::AcceptsName(const std::string &name)
{
    // An existing menu may have its name field emptied; accept() then keeps the old name.
    NameCheck check = name.empty() && !m_existing ? NameCheck::Empty : NameCheck::Ok;
    // The menu's own name is skipped, since its record in the file would otherwise count as a
    // duplicate. Names compare without case, and only against menus, so a dialog may share the
    // name.
    if (!name.empty() && m_file && !(m_existing && equalsNoCase(m_existing->name, name)))
        m_file->ForEachRes([&](const CQhRes &r) {
            if (r.kind == ResKind::Menu && equalsNoCase(r.name, name))
                check = NameCheck::Duplicate;
        });
    if (check == NameCheck::Ok)
        return true;
    m_shell.Ask(this, NameRefusal(check, name), false);
    m_name->setFocus();
    return false;
}

// Asks only when the owner has a list and the menu ended up with a different one: owner 3 and menu
// 3 pass silently, owner 3 and menu 5 ask. Refusing keeps the editor open.
bool CMenuDlg::OwnerTakesImageList()
{
    if (!m_owner.imageList || m_owner.imageList == m_imageList)
        return true;
    return m_shell.AskYesNo(this, DesignerStringWith(kStrMenuOtherImages, m_owner.name), true) == Answer::Yes;
}

bool CMenuDlg::Validate()
{
    const MenuCheck check = ValidateMenuEntries(m_entries);
    if (check.problem == MenuProblem::None)
        return true;
    // The entry at fault is selected before the message, so the user returns to the right fields.
    SelectEntry(int(check.entry));
    m_shell.Ask(this, std::string(LoadDesignerString(problemString(check.problem))), false);
    return false;
}

// Each refusal returns before QDialog::accept, which leaves the dialog open with the edits intact.
// The new record is built only after all checks pass.
void CMenuDlg::accept()
{
    // The id name typed last counts even when the box keeps the focus.
    if (ListItem *e = Selected(); e && !IsMenuSeparator(*e))
        e->idName = m_idName->currentText().toStdString();
    const std::string name = m_name->text().toStdString();
    const bool onlyEmpty = m_entries.size() == 1 && m_entries[0].text.empty() && !IsMenuSeparator(m_entries[0]);
    if ((!onlyEmpty || m_existing) && !AcceptsName(name))
        return;
    if (onlyEmpty) {
        // With one blank entry, a new menu gives no record, while an existing one keeps its old
        // items and can change only its name.
        m_menu = m_existing;
    } else {
        if (!Validate() || !OwnerTakesImageList())
            return;
        MenuRecord record;
        record.kind = m_existing ? m_existing->kind : m_kind;
        // Separators have no text and stay; an entry left without a text is dropped.
        for (const ListItem &e : m_entries)
            if (!e.text.empty() || IsMenuSeparator(e))
                record.items.push_back(e);
        // Numbering follows the dropping of blanks, so it has no gaps: File, blank, Exit become 0
        // and 1. Ids are assigned after that, for the kept items only.
        for (size_t i = 0; i < record.items.size(); ++i)
            record.items[i].number = uint32_t(i);
        AssignMenuItemIds(m_file, record.items);
        m_menu = std::move(record);
    }
    if (m_menu) {
        // The fresh record has no name until this point. A typed name wins, and an emptied field
        // falls back to the existing menu's name.
        if (!name.empty())
            m_menu->name = name;
        else if (m_existing)
            m_menu->name = m_existing->name;
    }
    QDialog::accept();
}

} // namespace designer::ui
