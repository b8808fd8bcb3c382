// The image-list dialog and its name prompts.
#include "designer/ui/ImageListDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

#include <filesystem>

#include "designer/DesignerStrings.h"
#include "designer/ItemProperties.h"

namespace designer::ui {

// Lets the user manage a form's image lists and choose one list and image. The dialog's widgets
// only show what m_editor holds: a button goes through Run, which prompts for a name if needed,
// passes the change to m_editor and then fills the widgets again from it. The selection lives in
// m_editor too, and the widgets report to it when the user picks another list or image. The caller
// must call Commit after the dialog was accepted; without it the form is not given the result.
NamePrompt::NamePrompt(Kind kind, const std::string &text, int index, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(kind == Kind::NewList      ? QStringLiteral("New Image List")
                   : kind == Kind::RenameList ? QStringLiteral("Rename Image List")
                                              : QStringLiteral("Image"));
    auto *form = new QFormLayout(this);
    auto *edit = new QLineEdit(QString::fromStdString(text), this);
    // text() finds the field by this name, so the two must stay the same.
    edit->setObjectName(QStringLiteral("text"));
    edit->setMinimumWidth(260);
    // What is proposed is typed over.
    edit->selectAll();
    form->addRow(kind == Kind::Image ? QStringLiteral("File name:") : QStringLiteral("Name:"), edit);
    // Only an image has an index to show, so the value passed for the list prompts is never seen.
    if (kind == Kind::Image)
        form->addRow(QStringLiteral("Index:"), new QLabel(QString::number(index), this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

std::string NamePrompt::text() const
{
    // The text comes back as it was typed, with outer blanks kept.
    return findChild<QLineEdit *>(QStringLiteral("text"))->text().toStdString();
}

ImageListDialog::ImageListDialog(FormEditState &state, const IdContext &ids, int32_t currentList, int currentImage,
                                 DesignerShell &shell, QWidget *parent)
    : QDialog(parent), m_state(state), m_editor(state, ids, currentList, currentImage), m_shell(shell)
{
    setObjectName(QStringLiteral("ImageLists"));
    setWindowTitle(QStringLiteral("Image Lists"));
    auto *grid = new QGridLayout(this);
    m_lists = new QComboBox(this);
    m_lists->setObjectName(QStringLiteral("lists"));
    // activated comes only from the user's choice, so filling the box in ShowLists does not call
    // back into here.
    connect(m_lists, &QComboBox::activated, this, [this](int i) {
        m_editor.SelectList(i);
        ShowImages();
    });
    m_images = new QListWidget(this);
    m_images->setObjectName(QStringLiteral("images"));
    // Unlike activated, this signal also comes when the program changes the row, which is why
    // ShowImages blocks it while it refills the list.
    connect(m_images, &QListWidget::currentRowChanged, this, [this](int row) {
        m_editor.SelectImage(row);
        UpdateButtons();
    });
    grid->addWidget(new QLabel(QStringLiteral("Image list:"), this), 0, 0);
    grid->addWidget(m_lists, 0, 1, 1, 3);
    grid->addWidget(m_images, 2, 0, 1, 4);
    // The grid has five rows: the list box, its three buttons, the images, their three buttons,
    // and OK with Cancel.
    const struct {
        Command command;
        const char *caption;
        int row, column;
    } buttons[] = {
        {kNewList, "New...", 1, 1},  {kRenameList, "Rename...", 1, 2}, {kDeleteList, "Delete", 1, 3},
        {kAddImage, "Add...", 3, 1}, {kChangeImage, "Change...", 3, 2}, {kRemoveImage, "Remove", 3, 3},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QStringLiteral("ctl%1").arg(b.command));
        // Qt makes push buttons in a dialog auto-default, and Enter could then press one of these
        // instead of OK.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, c = b.command] { Run(c); });
        grid->addWidget(button, b.row, b.column);
        m_buttons[b.command] = button;
    }
    auto *ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ok, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(ok, 4, 0, 1, 4);
    // This must come after the buttons are made, because it ends in UpdateButtons, which uses
    // their pointers unchecked.
    ShowLists();
    if (m_editor.selectedImage() >= 0)
        m_images->setCurrentRow(m_editor.selectedImage());
}

// None means Cancel; an accepted empty text comes back as an empty string, which is a different
// result.
std::optional<std::string> ImageListDialog::Ask(NamePrompt::Kind kind, const std::string &text, int index)
{
    NamePrompt prompt(kind, text, index, this);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.text();
}

// Shows the reason for a refused name and returns true. In Run the change itself is the argument,
// so it has already been tried when this is called, and the lists are refilled only if it was
// accepted.
bool ImageListDialog::Refused(NameCheck check, const std::string &name)
{
    if (check == NameCheck::Ok)
        return false;
    m_shell.Ask(this, NameRefusal(check, name), false);
    return true;
}

void ImageListDialog::Run(Command command)
{
    // Read before any change, since ChangeImage and the refill need not leave the selection as it
    // was.
    const int image = m_editor.selectedImage();
    switch (command) {
    case kNewList: {
        ControlRec list = m_editor.ProposeNewList();
        // The name is copied out, because the record itself is moved into AddList.
        const std::string proposed = list.name;
        if (auto name = Ask(NamePrompt::Kind::NewList, proposed, -1); name && !Refused(m_editor.AddList(std::move(list), *name), *name))
            ShowLists();
        break;
    }
    case kRenameList:
        if (const ControlRec *l = m_editor.list())
            if (auto name = Ask(NamePrompt::Kind::RenameList, l->name, -1); name && !Refused(m_editor.RenameList(*name), *name))
                ShowLists();
        break;
    case kDeleteList:
        // Only Yes deletes; No and Cancel both keep the list.
        if (m_editor.list() && m_shell.Ask(this, m_editor.DeleteQuestion(), true) == Answer::Yes) {
            m_editor.DeleteList();
            ShowLists();
        }
        break;
    case kAddImage:
        if (const ControlRec *l = m_editor.list())
            if (auto file = Ask(NamePrompt::Kind::Image, m_editor.lastFile(), int(l->extra.imageNames.size()));
                file && IsThere(*file)) {
                m_editor.AddImage(*file);
                ShowImages();
            }
        break;
    case kChangeImage:
        // The test on image comes first because the index is used below to read the old file name.
        if (const ControlRec *l = m_editor.list(); l && image >= 0)
            if (auto file = Ask(NamePrompt::Kind::Image, l->extra.imageNames[size_t(image)], image);
                file && IsThere(*file)) {
                m_editor.ChangeImage(*file);
                ShowImages();
                m_images->setCurrentRow(image);
            }
        break;
    case kRemoveImage:
        m_editor.RemoveImage();
        ShowImages();
        break;
    }
}

// A folder does not pass, only a regular file. A relative name is looked up from the program's
// current folder.
bool ImageListDialog::IsThere(const std::string &file)
{
    if (std::filesystem::is_regular_file(file))
        return true;
    m_shell.Ask(this, DesignerStringWith(kStrNoSuchImage, file), false);
    return false;
}

void ImageListDialog::ShowLists()
{
    m_lists->clear();
    for (const ControlRec &l : m_editor.lists())
        m_lists->addItem(QString::fromStdString(l.name));
    m_lists->setCurrentIndex(m_editor.selectedList());
    // The images shown belong to the chosen list, so they are filled again whenever the lists are.
    ShowImages();
}

void ImageListDialog::ShowImages()
{
    // The selection is read before the list is emptied and put back once it is filled.
    const int image = m_editor.selectedImage();
    // Emptying and filling move the current row. Without the block each move would reach
    // SelectImage and overwrite the selection held in m_editor.
    m_images->blockSignals(true);
    m_images->clear();
    // Each image shows its picture; one that cannot be read, the file's sign.
    const QIcon unread = style()->standardIcon(QStyle::SP_FileIcon);
    const std::vector<std::string> texts = m_editor.ImageTexts();
    // Texts and file names run in parallel, one of each per image. The list is touched only inside
    // the loop, so without a chosen list there must be no texts.
    for (size_t i = 0; i < texts.size(); ++i) {
        // A file that is gone or is no picture gives a null pixmap, and the image still gets its
        // row.
        const QPixmap picture(QString::fromStdString(m_editor.list()->extra.imageNames[i]));
        m_images->addItem(new QListWidgetItem(picture.isNull() ? unread : QIcon(picture), QString::fromStdString(texts[i])));
    }
    m_images->setCurrentRow(image);
    m_images->blockSignals(false);
    // The blocked signal would have done this, so it is called by hand.
    UpdateButtons();
}

void ImageListDialog::UpdateButtons()
{
    // Renaming, deleting and adding need a list; changing and removing need a chosen image.
    const bool list = m_editor.list() != nullptr, image = m_editor.selectedImage() >= 0;
    m_buttons[kRenameList]->setEnabled(list);
    m_buttons[kDeleteList]->setEnabled(list);
    m_buttons[kAddImage]->setEnabled(list);
    m_buttons[kChangeImage]->setEnabled(image);
    m_buttons[kRemoveImage]->setEnabled(image);
}

// Writes the edited lists into the form and returns the chosen list and image. This replaces the
// form's control list, so pointers to its controls must be looked up again afterwards.
ImageListEditor::Choice ImageListDialog::Commit() { return m_editor.Commit(m_state); }

} // namespace designer::ui
