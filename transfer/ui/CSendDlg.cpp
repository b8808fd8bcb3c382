/*
 * Runs a two-pane dialog that copies files between a PC, or a Windows network share, and a host.
 * Opening a folder on either side stores the path and refills that pane's folder list and then its
 * file list; the transfer button follows from what is selected. A button press, double click or
 * drop gathers entries into a TransferList, asks the transfer query, runs the list and reads both
 * panes again. Masks, capitals, translation and target options live in m_record and change as the
 * user works, while accept() writes the folders to it. A canceled host request closes the dialog,
 * so code that asks the host checks hostGaveNoAnswer() before going on.
 */
#include "transfer/ui/CSendDlg.h"

#include "transfer/FtxStrings.h"
#include "transfer/PaneModel.h"
#include "transfer/ReplaceRule.h"
#include "transfer/ui/CTxQueryDlg.h"
#include "transfer/ui/ElidedPathLabel.h"

#include "platform/codepage.h"
#include "session/SessionShell.h"
#include "support/AuxPaths.h"
#include "shell/ui/CWinDirDlg.h"
#include "support/CMsgDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <filesystem>

namespace transfer {

namespace {

// Folder rows carry their kind, which decides how a row is turned back into a path. File rows
// carry their size, which goes into the transfer list.
constexpr int kKindRole = Qt::UserRole, kLevelRole = Qt::UserRole + 1, kSizeRole = Qt::UserRole + 2;

// Paths are built from this role and not from the row's text: folder rows are indented, host names
// are re-encoded for display and file names may show with other capitals.
constexpr int kNameRole = Qt::UserRole + 3;

// Selects the drive entry of the mount that holds the folder (the entries name mount points
// without their final '/').
void selectDriveOf(QComboBox &drives, const std::string &folder)
{
    // Setting the index from code does not emit QComboBox::activated, so this never opens a folder
    // again. If no entry has the mount's name, the box keeps the entry it had.
    std::string mount = GetDrive(folder);
    // The root mount "/" is one character long and keeps its slash; stripped, it would be empty
    // and match no entry.
    if (mount.size() > 1)
        EndingBSlash(mount, false);
    if (const int drive = drives.findText(QString::fromStdString(mount)); drive >= 0)
        drives.setCurrentIndex(drive);
}

// The support library's message box with a Cancel button.
constexpr unsigned kTreeBoxTemplate = 158;

// Names on the host side are in the PC's ANSI set, as the file requests take them; the PC's
// own are UTF-8. Items keep the name's bytes as they came and show it as text.
QString shownName(const std::string &name, bool host)
{
    return QString::fromStdString(host ? platform::codepage::ansiToUtf8(name) : name);
}

// The picture of a host drive's kind (HostDriveKind).
QIcon driveIcon(int kind)
{
    // Kinds other than 2 and 5 get the hard disk picture, so an unknown kind still has an icon.
    const QStyle::StandardPixmap picture = kind == 2   ? QStyle::SP_DriveFDIcon
                                           : kind == 5 ? QStyle::SP_DriveCDIcon
                                                       : QStyle::SP_DriveHDIcon;
    return QApplication::style()->standardIcon(picture);
}

void setName(QListWidgetItem *item, const std::string &name) { item->setData(kNameRole, QByteArray::fromStdString(name)); }

// The rows must come in path order, from the root down to the current folder, with the subfolders
// after it. localFolderOf() and hostFolderOf() rebuild a path by joining the rows from the top, so
// sorting or filtering here would give wrong paths.
void fillFolderList(QListWidget *list, const std::vector<FolderItem> &items, bool host)
{
    list->clear();
    int current = 0;
    for (const FolderItem &f : items) {
        // The indent is only for show, two spaces a level: a folder at level 3 starts after six
        // spaces.
        auto *item = new QListWidgetItem(QString(f.level * 2, QLatin1Char(' ')) + shownName(f.text, host), list);
        item->setData(kKindRole, f.kind);
        item->setData(kLevelRole, f.level);
        setName(item, f.text);
        if (f.kind == folderkind::kCurrent || f.kind == folderkind::kCurrentLibrary)
            current = list->count() - 1;
    }
    list->setCurrentRow(current);
    // A deep folder shows from the item above it, so its subfolders are in view.
    if (current > 0)
        list->scrollToItem(list->item(current - 1), QAbstractItemView::PositionAtTop);
}

std::string itemName(const QListWidgetItem *item) { return item->data(kNameRole).toByteArray().toStdString(); }

// Gives the widget an object name made from its number, such as "ctl20274", by which it can be
// looked up, and hands the same pointer back so the call can wrap the creation.
template <class T> T *named(T *w, int id)
{
    w->setObjectName(QStringLiteral("ctl%1").arg(id));
    return w;
}

} // namespace

PaneFileList::PaneFileList(CSendDlg &dialog, bool hostSide, QWidget *parent)
    : QListWidget(parent), m_dialog(dialog), m_hostSide(hostSide)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    // A drop goes to the folder the pane shows, whichever row is under the pointer, so no position
    // is marked.
    setDropIndicatorShown(false);
}

// The drag carries just the name of its side. The files are not in it: the drop makes the dialog
// read the selection of the source list, so that selection has to stand until then.
void PaneFileList::startDrag(Qt::DropActions)
{
    if (selectedItems().isEmpty())
        return;
    auto *mime = new QMimeData;
    mime->setData(kTransferMimeType, m_hostSide ? "host" : "pc");
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

// A pane takes only what comes from the opposite side. The host pane accepts "pc", and "pc-folder"
// if the folder's path is there too; "host" or data from elsewhere is turned down.
bool PaneFileList::fromOtherSide(const QMimeData *mime) const
{
    if (!mime || !mime->hasFormat(kTransferMimeType))
        return false;
    const QByteArray side = mime->data(kTransferMimeType);
    const QByteArray other = m_hostSide ? QByteArray("pc") : QByteArray("host");
    return side == other || (side == other + "-folder" && mime->hasFormat(kTransferFolderMimeType));
}

void PaneFileList::dragEnterEvent(QDragEnterEvent *event)
{
    // The argument is the direction of the transfer: a drop on the PC pane comes from the host,
    // hence the negation. mayDrop() also writes the reason for a refusal to the status line, so it
    // is asked once on entry and not again for each move.
    if (fromOtherSide(event->mimeData()) && m_dialog.mayDrop(!m_hostSide))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PaneFileList::dragMoveEvent(QDragMoveEvent *event)
{
    if (fromOtherSide(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PaneFileList::dropEvent(QDropEvent *event)
{
    if (!fromOtherSide(event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    // Finish the drag first: the transfer runs its own dialog.
    const bool fromHost = !m_hostSide;
    // The mime data belongs to the drag and is not to be used once this handler has returned. The
    // folder is therefore copied into a string that the queued call keeps. With the dialog as the
    // context object, the call is dropped if the dialog is destroyed first.
    const QMimeData *mime = event->mimeData();
    if (mime->data(kTransferMimeType).endsWith("-folder")) {
        const std::string folder = QString::fromUtf8(mime->data(kTransferFolderMimeType)).toStdString();
        QMetaObject::invokeMethod(
            &m_dialog, [d = &m_dialog, fromHost, folder] { d->transferFolder(fromHost, folder); },
            Qt::QueuedConnection);
        return;
    }
    // Only the direction is passed on; transferSelection() reads the selection when the queued
    // call runs.
    QMetaObject::invokeMethod(
        &m_dialog, [d = &m_dialog, fromHost] { d->transferSelection(fromHost); }, Qt::QueuedConnection);
}

PaneFolderList::PaneFolderList(CSendDlg &dialog, bool hostSide, QWidget *parent)
    : QListWidget(parent), m_dialog(dialog), m_hostSide(hostSide)
{
    setDragEnabled(true);
    // Folders can be dragged out of this list, but drops are left to the file lists.
    setDragDropMode(QAbstractItemView::DragOnly);
}

void PaneFolderList::startDrag(Qt::DropActions)
{
    // An empty path means that the current row may not be dragged, and no drag starts.
    const std::string folder = m_dialog.draggedFolder(m_hostSide, currentItem());
    if (folder.empty())
        return;
    auto *mime = new QMimeData;
    mime->setData(kTransferMimeType, m_hostSide ? "host-folder" : "pc-folder");
    mime->setData(kTransferFolderMimeType, QString::fromStdString(folder).toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

// m_dir is built from m_session and m_record, so both must be declared before it in the class. The
// body has an order too: the callables come first because opening a folder may already report an
// error through them, then the widgets, the PC pane, the host drives and last the host folder.
// When the host gives no answer, the rest is left out, as the dialog is about to close.
CSendDlg::CSendDlg(SendDlgRecord record, TransferSession session, TransferPrompts &prompts, NameRules rules,
                   bool maySend, bool mayReceive, SuperFtxHost runner, QWidget *parent)
    : QDialog(parent), m_record(std::move(record)), m_session(std::move(session)), m_prompts(prompts), m_rules(rules),
      m_bMaySend(maySend), m_bMayReceive(mayReceive), m_runner(std::move(runner)),
      m_dir(m_session.link, *this, m_record.showHidden)
{
    // The masks are settled before buildPanes() copies them into the edits. "*.*" is also the
    // value that transferFolder() takes as no restriction, so it asks no question for it.
    if (m_record.localMask.empty())
        m_record.localMask = "*.*";
    if (m_record.hostMask.empty())
        m_record.hostMask = "*.*";
    runQuery = [](CTxQueryDlg &query) { return query.exec() == QDialog::Accepted; };
    message = [this](const std::string &text) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(text));
    };
    // Gives the mask to use for a whole folder: the pane's own, "*.*" for all files, or no value
    // when the user cancels. The buttons belong to the box, so the clicked one is compared while
    // the box still exists.
    chooseFolderMask = [this](const std::string &mask) -> std::optional<std::string> {
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        tr("The folder goes with everything below it. Only the files that match %1, or all files?")
                            .arg(QString::fromStdString(mask)),
                        QMessageBox::Cancel, this);
        QPushButton *matching = box.addButton(tr("Only &%1").arg(QString::fromStdString(mask)), QMessageBox::AcceptRole);
        QPushButton *all = box.addButton(tr("&All files"), QMessageBox::AcceptRole);
        box.exec();
        if (box.clickedButton() == matching)
            return mask;
        if (box.clickedButton() == all)
            return std::string("*.*");
        return std::nullopt;
    };
    // The chooser starts at the network folder now shown, or at none when the pane shows a PC
    // folder. Its answer counts only if the path it leaves is a network address.
    askNetworkFolder = [this](const app::WinNetBrowser &browse) -> std::optional<std::string> {
        std::string path = IsNetworkFolder(m_localFolder) ? m_localFolder : std::string();
        if (!app::ui::ChooseNetworkFolder(m_record.localCapitals ? 1 : 0, path, &m_record.winWorkgroup,
                                          &m_record.winServer, browse, this) ||
            !IsNetworkFolder(path))
            return std::nullopt;
        return path;
    };
    askNetworkLogin = [this](const std::string &server, const std::string &share) {
        return AskNetworkLoginBox(this, server, share);
    };
    networkError = [this](const std::string &text) { showMessage(text); };
    buildPanes();
    std::error_code ec;
    // With the error code, current_path() gives an empty path on failure and does not throw; the
    // next line then falls through to "/".
    const std::string programFolder = std::filesystem::current_path(ec).string();
    openLocalFolder(!m_record.localFolder.empty() ? m_record.localFolder : !programFolder.empty() ? programFolder : "/");
    // A cancel of earlier work is not the user's answer to this dialog's listings.
    session::packetcanceled = false;
    const bool byFind = m_session.link.sessionLevel < kListingLevel;
    // An older server opens at the session's current folder when no folder is remembered.
    std::string opening = m_record.hostFolder;
    if (byFind && opening.empty())
        if (const std::optional<std::string> current = m_dir.CurrentFolder())
            opening = *current;
    // This has to come before the suffix is looked at: without a drive in the opening folder,
    // m_hostDrive is set here from the selected entry. A drive named in the folder replaces it
    // just below.
    fillHostDrives(opening);
    if (hostGaveNoAnswer())
        return;
    // For example "/DOCS/:C" gives the path "/DOCS/" and the drive ":C".
    auto [path, drive] = SplitDriveSuffix(opening);
    if (!drive.empty())
        m_hostDrive = drive;
    // A path that ends in '.' names a library, one that ends in '/' an ordinary folder. This is
    // the form accept() stores, so a folder remembered there needs no question to the host.
    bool library = !path.empty() && path.back() == '.';
    // A folder named without its closing '/' or '.': the host says whether it is a library.
    if (!path.empty() && path.back() != '/' && path.back() != '.') {
        // Below the listing level the kind is found with a search, above it with a direct
        // question. If the direct question brings no value, the folder opens as an ordinary one.
        if (byFind)
            m_dir.FindEntryOfKind(dirmask::kFolders, path + m_hostDrive, &library);
        else if (const std::optional<uint8_t> found = m_dir.FolderKind(path + m_hostDrive))
            library = *found == kind::kLibrary;
        if (hostGaveNoAnswer())
            return;
    }
    openHostFolder(path.empty() ? "/" : path, m_hostDrive, library);
    updateTransferButton();
}

CSendDlg::~CSendDlg() = default;

// Widgets get their first values before the signals are connected at the end. Connected earlier,
// setting the capitals box could call refresh() before any folder has been opened.
void CSendDlg::buildPanes()
{
    setWindowTitle(QString::fromStdString(FtxText(txt::kBannerTitle)));
    auto *outer = new QVBoxLayout(this);
    auto *panes = new QHBoxLayout;
    // Builds one pane for either side; the control numbers differ by side. The order of the
    // returned tuple must match both std::tie calls below.
    auto pane = [&](const QString &title, bool host) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QVBoxLayout(box);
        auto *drives = named(new QComboBox(box), host ? 20267 : 20258);
        // A long mount point must not widen the pane either.
        drives->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        drives->setMinimumContentsLength(12);
        auto *text = named(new ElidedPathLabel(box), host ? 20262 : 20252);
        auto *folders = named(new PaneFolderList(*this, host, box), host ? 20263 : 20253);
        auto *files = named(new PaneFileList(*this, host, box), host ? 20264 : 20254);
        auto *mask = named(new QLineEdit(QString::fromStdString(host ? m_record.hostMask : m_record.localMask), box),
                           host ? 20268 : 20259);
        grid->addWidget(drives);
        grid->addWidget(text);
        grid->addWidget(folders, 1);
        grid->addWidget(files, 2);
        grid->addWidget(mask);
        // The two panes share the width alike, whatever they show.
        panes->addWidget(box, 1);
        return std::make_tuple(drives, text, folders, files, mask);
    };
    std::tie(m_localDrives, m_localFolderText, m_localFolders, m_localFiles, m_localMaskEdit) = pane(tr("PC"), false);
    m_transfer = named(new QPushButton(tr("&Transfer"), this), 20274);
    // Only the PC pane is in the layout at this point, so index 1 is its end; the host pane is
    // added after it, which leaves the button in the middle.
    panes->insertWidget(1, m_transfer);
    std::tie(m_hostDriveCombo, m_hostFolderText, m_hostFolders, m_hostFiles, m_hostMaskEdit) = pane(tr("Host"), true);
    outer->addLayout(panes, 1);

    auto *translationBox = new QGroupBox(tr("Text translation"), this);
    auto *tl = new QHBoxLayout(translationBox);
    m_translation = new QButtonGroup(this);
    // A button's id is the translation number kept in the record, 0 to 2. With another number in
    // the record no button is checked and checkedId() gives -1, which is why its readers take the
    // larger of it and 0.
    for (int i = 0; i < 3; ++i) {
        auto *b = named(new QRadioButton(QString::fromStdString(FtxText(txt::kTranslationBase + i)), translationBox),
                        20168 + i);
        m_translation->addButton(b, i);
        tl->addWidget(b);
        b->setChecked(i == m_record.translation);
    }
    outer->addWidget(translationBox);
    m_status = named(new QLabel(this), 20260);
    outer->addWidget(m_status);
    auto *buttons = new QHBoxLayout;
    auto *refreshButton = named(new QPushButton(tr("&Refresh"), this), 20275);
    auto *ok = named(new QPushButton(tr("OK"), this), 1);
    auto *cancel = named(new QPushButton(tr("Close"), this), 2);
    buttons->addWidget(refreshButton);
    // Checked: names as the systems give them; else a name all in capitals shows with only its
    // first letter so. Short names are shown in lower case, so it has nothing to say there.
    auto *capitals = named(new QCheckBox(tr("Keep &capitals"), this), 1099);
    // One box stands for both sides: it starts checked only if both keep their capitals, and from
    // then on a change sets both alike.
    capitals->setChecked(m_record.localCapitals && m_record.hostCapitals);
    capitals->setVisible(!m_rules.shortNames);
    buttons->addWidget(capitals);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    for (const MountPoint &m : ReadMountPoints())
        m_localDrives->addItem(QString::fromStdString(m.path));
    // The network entry, last, on hosts whose server is 3.00 or later.
    if (Passes(m_session.link.serverIs300))
        m_localDrives->addItem(tr("Network folder..."), -1);
    // The mounts carry no item data, which reads as 0, so -1 marks the network entry alone.
    // activated comes from the user's choice only, not from setCurrentIndex().
    connect(m_localDrives, &QComboBox::activated, this, [this](int i) {
        if (m_localDrives->itemData(i).toInt() == -1)
            chooseNetworkFolder();
        else
            openLocalFolder(m_localDrives->itemText(i).toStdString());
    });
    // Another drive opens at its root; the folder shown on the old drive is not looked for there.
    connect(m_hostDriveCombo, &QComboBox::activated, this, [this](int i) {
        openHostFolder("/", m_hostDriveCombo->itemData(i).toString().toStdString());
    });
    connect(m_localFolders, &QListWidget::itemActivated, this, &CSendDlg::localFolderActivated);
    connect(m_hostFolders, &QListWidget::itemActivated, this, &CSendDlg::hostFolderActivated);
    connect(m_localFiles, &QListWidget::itemSelectionChanged, this, [this] { selectionChanged(false); });
    connect(m_hostFiles, &QListWidget::itemSelectionChanged, this, [this] { selectionChanged(true); });
    // A double click (or Enter) on a file moves the selection, as the transfer button does.
    connect(m_localFiles, &QListWidget::itemActivated, this, [this] { transferSelection(false); });
    connect(m_hostFiles, &QListWidget::itemActivated, this, [this] { transferSelection(true); });
    // A mask applies with Enter and as the edit loses the focus.
    connect(m_localMaskEdit, &QLineEdit::editingFinished, this, [this] {
        // SetMaskFromName() may change what was typed, so its result is put back into the edit.
        // setText() does not emit editingFinished, so this does not run again.
        m_record.localMask = SetMaskFromName(m_localMaskEdit->text().toStdString(), false);
        m_localMaskEdit->setText(QString::fromStdString(m_record.localMask));
        fillLocalFiles();
    });
    connect(m_hostMaskEdit, &QLineEdit::editingFinished, this, [this] {
        m_record.hostMask = SetMaskFromName(m_hostMaskEdit->text().toStdString(), true);
        m_hostMaskEdit->setText(QString::fromStdString(m_record.hostMask));
        fillHostFiles();
    });
    // The direction follows from the selection: selectionChanged() keeps one side empty, so a
    // selection on the host side means receiving.
    connect(m_transfer, &QPushButton::clicked, this,
            [this] { transferSelection(!m_hostFiles->selectedItems().isEmpty()); });
    connect(refreshButton, &QPushButton::clicked, this, &CSendDlg::refresh);
    connect(capitals, &QCheckBox::toggled, this, [this](bool on) {
        m_record.localCapitals = m_record.hostCapitals = on;
        refresh();
    });
    connect(ok, &QPushButton::clicked, this, &CSendDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSendDlg::reject);
    resize(760, 520);
}

// A network address that cannot be opened leaves the folder as it is and only reads the files
// again. For a PC folder the closing slashes go: "/home/docs//" becomes "/home/docs", while "/"
// stays.
void CSendDlg::openLocalFolder(const std::string &folderIn)
{
    if (IsNetworkFolder(folderIn) && openNetworkFolder(folderIn))
        return;
    if (IsNetworkFolder(folderIn))
        return fillLocalFiles(); // the folder shown stays
    // A set m_network means that the pane shows a network folder. fillLocalFiles() and the
    // transfers go by it, so it must be gone before the files are read.
    m_network.reset();
    // Works on a copy, since refresh() passes m_localFolder itself, which is assigned below.
    std::string folder = folderIn.empty() ? "/" : folderIn;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // m_lastPcFolder changes only here, so it still holds the last PC folder while a network
    // folder is shown, and accept() stores that one.
    m_localFolder = m_lastPcFolder = folder;
    m_localFolderText->setPath(QString::fromStdString(folder));
    fillFolderList(m_localFolders, LocalFolderItems(folder), false);
    selectDriveOf(*m_localDrives, folder);
    fillLocalFiles();
}

// Returns false after telling the user why. The pane's members change only once the client has
// opened the address, so a failure leaves the old folder in place.
bool CSendDlg::openNetworkFolder(const std::string &url)
{
    NetworkFolder &network = networkClient();
    std::string error;
    if (!network.open(url, error)) {
        if (IsNetworkServer(url))
            networkError("The Windows network could not be browsed.\n" + error);
        else
            showMessage(error);
        // The client may have been made just for this attempt. If the pane still shows a PC
        // folder, it has to go, or the files would be read from the network.
        if (!IsNetworkFolder(m_localFolder))
            m_network.reset();
        return false;
    }
    if (m_network->atServer())
        m_record.winServer = m_network->url();
    // The address is taken from the client and not from the argument, so the pane names what was
    // really opened.
    m_localFolder = m_network->url();
    m_localFolderText->setPath(QString::fromStdString(m_localFolder));
    fillFolderList(m_localFolders, m_network->folderItems(), false);
    // The entry is missing when the host's server is too old for it; the drive box is then left
    // alone.
    if (const int entry = m_localDrives->findData(-1); entry >= 0)
        m_localDrives->setCurrentIndex(entry);
    fillLocalFiles();
    return true;
}

// Makes the client at first use and keeps it until m_network is reset, which ends the reference
// returned here. The login question looks up askNetworkLogin when it is needed, so a later change
// to that callable takes effect.
NetworkFolder &CSendDlg::networkClient()
{
    if (!m_network)
        m_network = std::make_unique<NetworkFolder>(
            [this](const std::string &server, const std::string &share) { return askNetworkLogin(server, share); });
    return *m_network;
}

void CSendDlg::chooseNetworkFolder()
{
    // The chooser browses with the pane's network client, so one login serves both.
    const auto url = askNetworkFolder(
        NetworkBrowser(networkClient().share(), [this](const std::string &text) { networkError(text); }));
    if (url)
        openLocalFolder(*url);
    // Cancelled or refused: the drive list names what the pane shows.
    if (!IsNetworkFolder(m_localFolder)) {
        // networkClient() above has set m_network even if nothing was chosen, so it is cleared
        // again to match the PC folder in the pane.
        m_network.reset();
        selectDriveOf(*m_localDrives, m_localFolder);
    }
}

// Refilling drops the selection, so the transfer button is brought up to date at the end. The
// shown name may differ in capitals; the real one is kept with setName() for building paths.
void CSendDlg::fillLocalFiles()
{
    m_localFiles->clear();
    for (const LocalFileItem &f : m_network ? m_network->files(m_record.localMask)
                                            : LocalFileItems(m_localFolder, m_record.localMask, m_record.showHidden)) {
        auto *item = new QListWidgetItem(QString::fromStdString(ShownName(f.name, m_record.localCapitals)), m_localFiles);
        item->setData(kSizeRole, QVariant::fromValue<qulonglong>(f.size));
        setName(item, f.name);
    }
    updateTransferButton();
}

// Once true, it stays true for the life of the dialog, and callers must stop at once. The reject
// is queued and sent only once: the constructor may get here before the dialog's event loop runs,
// when closing it directly would have no effect on a later exec().
bool CSendDlg::hostGaveNoAnswer()
{
    // Every request clears the mark; it stands only when the last one was canceled.
    if (!m_gaveUp && session::packetcanceled) {
        m_gaveUp = true;
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    return m_gaveUp;
}

// Newer sessions read the drives with one listing, in which a record marks the current one; older
// ones find them by search, which sets the selected index itself. With no drives the box stays
// empty and m_hostDrive is unchanged.
void CSendDlg::fillHostDrives(const std::string &opening)
{
    m_hostDriveCombo->clear();
    std::vector<DriveRecord> drives;
    size_t selected = 0;
    if (m_session.link.sessionLevel >= kListingLevel) {
        if (auto items = m_dir.ReadByListing(dirmask::kDrives, "", false, false)) {
            drives = items->drives;
            for (size_t i = 0; i < drives.size(); ++i)
                if (drives[i].current)
                    selected = i;
        }
    } else if (auto found = m_dir.DrivesByFind(GetDriveLetter(opening, false), &selected)) {
        drives = *found;
    }
    // The item data is the drive as paths end with it, such as ":C", ready to be appended.
    for (const DriveRecord &d : drives)
        m_hostDriveCombo->addItem(driveIcon(HostDriveKind(d.type)), shownName(HostDriveText(d), true),
                                  QString(":") + QChar(QLatin1Char(d.letter)));
    if (!drives.empty()) {
        m_hostDriveCombo->setCurrentIndex(int(selected));
        // Only an opening folder without a drive takes the selected one; a named drive is set by
        // the constructor.
        if (SplitDriveSuffix(opening).second.empty())
            m_hostDrive = m_hostDriveCombo->currentData().toString().toStdString();
    }
}

// Shows the rows from the root to the folder, then its subfolders and its files. When the host
// does not list the subfolders, the fallback folder is tried; failing that, the pane shows the
// path rows alone and still asks for the files.
void CSendDlg::openHostFolder(const std::string &pathIn, const std::string &drive, bool library)
{
    std::string path = pathIn.empty() ? "/" : pathIn;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Set before the host is asked, because openHostFallback() and fillHostFiles() read these
    // members.
    m_hostPath = path, m_hostDrive = drive, m_bHostLibStyle = library;
    const HostFolderList list = FillHostFolderList(path, drive, library);
    std::vector<FolderItem> items = list.items;
    // Counted before the subfolders are added, so that they all sit one step below the folder
    // shown: with three rows from the root down, they get level 3.
    const int level = int(items.size());
    const auto folders = m_dir.Read(dirmask::kFolders, list.pattern, true, false);
    // The cancel is tested first, so no fallback is tried on a host that does not answer. If the
    // fallback has opened, its own call has filled the pane and this one must not overwrite it.
    if (hostGaveNoAnswer() || (!folders && openHostFallback()))
        return;
    if (folders) {
        // Names that start with '.' are left out, which covers "." and "..", and so are names with
        // a '/', which would not form a single step of a path.
        for (const HostItem &f : folders->items)
            if (!f.name.empty() && f.name[0] != '.' && f.name.find('/') == std::string::npos)
                items.push_back({f.name, folderkind::kSub, level});
        for (const HostItem &f : folders->libraries)
            if (!f.name.empty() && f.name[0] != '.' && f.name.find('/') == std::string::npos)
                items.push_back({f.name, folderkind::kSubLibrary, level});
    }
    fillFolderList(m_hostFolders, items, true);
    std::string shown = path;
    while (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    m_hostFolderText->setPath(shownName(shown + drive, true));
    fillHostFiles();
}

// Opens the folder that m_dir names in place of one that could not be listed. True means that the
// pane has been filled by the inner openHostFolder() call; false leaves the caller to carry on
// with its own folder.
bool CSendDlg::openHostFallback()
{
    const std::optional<std::string> named = m_dir.fallbackFolder();
    // m_fallingBack is set during the inner call, so a fallback that cannot be listed either does
    // not lead to another and the two methods cannot call each other without end.
    if (!named || m_fallingBack)
        return false;
    auto [path, drive] = SplitDriveSuffix(*named);
    if (drive.empty())
        drive = m_hostDrive;
    // The closing '/' makes the name comparable with the remembered folder, which accept() writes
    // in the same form. If both are the same, there is nothing else to try.
    if (path.empty() || (path.back() != '/' && path.back() != '.'))
        path += '/';
    if (path + drive == m_record.hostFolder)
        return false;
    m_record.hostFolder = path + drive;
    m_fallingBack = true;
    openHostFolder(path, drive, path.back() == '.');
    m_fallingBack = false;
    return true;
}

void CSendDlg::fillHostFiles()
{
    m_hostFiles->clear();
    m_hostFileItems.clear();
    std::string base = m_hostPath;
    if (base.empty() || (base.back() != '/' && base.back() != '.'))
        base += m_bHostLibStyle ? "." : "/";
    const auto files = m_dir.Read(dirmask::kFindFiles, base + m_record.hostMask + m_hostDrive, false, false);
    if (hostGaveNoAnswer())
        return;
    if (files)
        for (const HostItem &f : files->items) {
            auto *item = new QListWidgetItem(shownName(ShownName(f.name, m_record.hostCapitals), true), m_hostFiles);
            item->setData(kSizeRole, QVariant::fromValue<qulonglong>(f.size));
            setName(item, f.name);
        }
    updateTransferButton();
}

// A subfolder is joined to the folder shown. For a row of the path itself, the names from row 1
// down to it are joined: under the root "/", the rows "home" and "docs" give "/home/docs". Row 0
// alone gives the root.
std::string CSendDlg::localFolderOf(const QListWidgetItem *item) const
{
    const int kind = item->data(kKindRole).toInt(), row = m_localFolders->row(item);
    if (kind == folderkind::kSub)
        return (m_localFolder == "/" ? "" : m_localFolder) + "/" + itemName(item);
    // The root item is "/", or "smb://server" for a network folder.
    const std::string root = itemName(m_localFolders->item(0));
    std::string path = root == "/" ? "" : root;
    for (int i = 1; i <= row; ++i)
        path += "/" + itemName(m_localFolders->item(i));
    return path.empty() ? "/" : path;
}

// Returns the path and whether it is a library. The base loses its closing '/' or '.' first, so a
// sublibrary LIB of "/DOCS" gives "/DOCS/LIB." and true. Among the path rows only the current one
// can be a library; those above it open as ordinary folders.
std::pair<std::string, bool> CSendDlg::hostFolderOf(const QListWidgetItem *item) const
{
    const int kind = item->data(kKindRole).toInt(), row = m_hostFolders->row(item);
    std::string base = m_hostPath;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '.'))
        base.pop_back();
    if (kind == folderkind::kSub || kind == folderkind::kSubLibrary) {
        const bool library = kind == folderkind::kSubLibrary;
        return {(base == "/" ? "" : base) + "/" + itemName(item) + (library ? "." : ""), library};
    }
    std::string path;
    for (int i = 1; i <= row; ++i)
        path += "/" + itemName(m_hostFolders->item(i));
    return {path.empty() ? "/" : path, kind == folderkind::kCurrentLibrary};
}

// The path is worked out as a string before the folder list is cleared, which deletes the item.
void CSendDlg::localFolderActivated(QListWidgetItem *item) { openLocalFolder(localFolderOf(item)); }

void CSendDlg::hostFolderActivated(QListWidgetItem *item)
{
    const auto [path, library] = hostFolderOf(item);
    openHostFolder(path, m_hostDrive, library);
}

// A PC folder comes back without a closing slash, a host folder in full form: "/DOCS/SUB/:C", or
// "/DOCS/LIB.:C" for a library. An empty result means that there is nothing to drag.
std::string CSendDlg::draggedFolder(bool hostSide, const QListWidgetItem *item) const
{
    // Only a subfolder: dragging the folder shown or one above it would move the pane itself.
    const int kind = item ? item->data(kKindRole).toInt() : -1;
    if (kind != folderkind::kSub && (!hostSide || kind != folderkind::kSubLibrary))
        return {};
    if (!hostSide)
        return localFolderOf(item);
    const auto [path, library] = hostFolderOf(item);
    return path + (library ? "" : "/") + m_hostDrive;
}

void CSendDlg::selectionChanged(bool hostSide)
{
    // Only one side is ever selected.
    QListWidget *other = hostSide ? static_cast<QListWidget *>(m_localFiles) : m_hostFiles;
    QListWidget *self = hostSide ? static_cast<QListWidget *>(m_hostFiles) : m_localFiles;
    if (!self->selectedItems().isEmpty() && !other->selectedItems().isEmpty()) {
        // Without the blocker, clearing the other list would call this method again for that side.
        const QSignalBlocker block(other);
        other->clearSelection();
    }
    updateTransferButton();
}

// A selection enables the button only if its direction is allowed. The transfer methods test this
// again, as a double click does not go through the button.
void CSendDlg::updateTransferButton()
{
    m_transfer->setEnabled((!m_localFiles->selectedItems().isEmpty() && m_bMaySend) ||
                           (!m_hostFiles->selectedItems().isEmpty() && m_bMayReceive));
}

// Both panes are read anew, so selections are lost. It passes the members themselves, which is why
// the open methods copy the paths before they assign to them.
void CSendDlg::refresh()
{
    openLocalFolder(m_localFolder);
    openHostFolder(m_hostPath, m_hostDrive, m_bHostLibStyle);
}

// The host folder in the form to which a name can be added directly: "/DOCS" becomes "/DOCS/", or
// "/DOCS." when it is a library.
std::string CSendDlg::hostTargetFolder() const
{
    std::string hostFolder = m_hostPath;
    if (hostFolder.empty() || (hostFolder.back() != '/' && hostFolder.back() != '.'))
        hostFolder += m_bHostLibStyle ? "." : "/";
    return hostFolder;
}

// At server level the network pane lists shares, which leaves no folder to receive into. A PC
// folder never leads to a refusal.
bool CSendDlg::refuseServerTarget()
{
    if (!m_network || !m_network->atServer())
        return false;
    showMessage(tr("Files from the host go into a shared folder: open one of the server's shares first.").toStdString());
    return true;
}

bool CSendDlg::mayDrop(bool fromHost)
{
    if (fromHost ? m_bMayReceive : m_bMaySend)
        return true;
    status(FtxText(fromHost ? txt::kMayNotReceive : txt::kMayNotSend));
    return false;
}

// Returns the runner's result, or no value when nothing was run: not allowed, nothing selected,
// copying from the network failed or the query was declined.
std::optional<uint16_t> CSendDlg::transferSelection(bool fromHost)
{
    if ((fromHost ? !m_bMayReceive : !m_bMaySend) || (fromHost && refuseServerTarget()))
        return std::nullopt;
    TreeWalk walk{m_session.link, m_rules, *this, m_question};
    TransferList list;
    const std::string hostFolder = hostTargetFolder();
    QListWidget *files = fromHost ? static_cast<QListWidget *>(m_hostFiles) : m_localFiles;
    std::string localFolder;
    if (!m_network || fromHost) {
        localFolder = localTransferFolder();
    } else {
        // The network files go to the host from copies on the PC.
        std::vector<std::string> names;
        for (QListWidgetItem *item : files->selectedItems())
            names.push_back(itemName(item));
        std::string error;
        // The host transfer reads PC files, so the selected network files are first copied to a
        // folder on the PC and sent from there.
        const auto stage = m_network->stageFiles(names, error);
        if (!stage) {
            showMessage(error);
            return std::nullopt;
        }
        localFolder = *stage + "/";
    }
    for (QListWidgetItem *item : files->selectedItems()) {
        const std::string name = itemName(item);
        // Sizes are kept in 32 bits in the transfer list: a larger file, say of 5 GB, is entered
        // as 4294967295 and does not wrap round to a small number.
        const uint32_t size = uint32_t(std::min<qulonglong>(item->data(kSizeRole).toULongLong(), UINT32_MAX));
        const ListResult r =
            fromHost ? AddTransferEntry(list, hostFolder + name + m_hostDrive, size, localFolder, CTransferFile::kReceive, walk)
                     : AddTransferEntry(list, localFolder + name, size,
                                        hostFolder + (m_bHostLibStyle ? "=" : "=.=") + m_hostDrive, CTransferFile::kSend,
                                        walk);
        // The loop ends at the first name that is refused, but the files entered before it still
        // go on to the query.
        if (r == ListResult::Refused) {
            showMessage(HostNameRefusedText(walk.refusedName));
            break;
        }
        if (r != ListResult::Done)
            break;
    }
    if (list.empty())
        return std::nullopt;
    // The query names the network folder the user sees, not the folder of copies that stands in
    // for it.
    const std::string pcSide = m_network ? m_localFolder : localFolder;
    return queryAndRun(list, fromHost ? hostFolder + m_hostDrive : pcSide, fromHost ? pcSide : hostFolder + m_hostDrive,
                       fromHost);
}

// Ends in '/', so that a name can be added directly. With a network folder this calls the client's
// emptyStage(), so it is more than a getter: take the result once per transfer and keep it.
std::string CSendDlg::localTransferFolder()
{
    if (m_network)
        return m_network->emptyStage() + "/";
    return m_localFolder == "/" ? "/" : m_localFolder + "/";
}

// The second half of receiving into a network folder: what the host sent to the PC's stage folder
// is put into the share.
void CSendDlg::putStagedFiles()
{
    if (!m_network)
        return;
    std::string error;
    // The callable answers true to replace an existing file. With the query option the user
    // decides for each; otherwise the skip option keeps the existing file, and without either it
    // is replaced.
    const bool put = m_network->putStaged(
        [this](const SmbEntry &staged, const SmbEntry &existing) {
            if (m_record.targetOption & opt::kQuery)
                return m_prompts.askReplace({staged.name, staged.size, staged.mtime},
                                            {m_localFolder + "/" + existing.name, existing.size, existing.mtime},
                                            false) == confirm::kReplace;
            return (m_record.targetOption & opt::kSkip) == 0;
        },
        error);
    if (!put)
        showMessage(error);
}

// Lists the whole tree below the folder before anything is moved. A tree that was canceled can go
// on with what was found if the user agrees, and one stopped by a refused name goes on after the
// message; other failures end it.
std::optional<uint16_t> CSendDlg::transferFolder(bool fromHost, const std::string &folder)
{
    if (folder.empty() || (fromHost ? !m_bMayReceive : !m_bMaySend) || (fromHost && refuseServerTarget()))
        return std::nullopt;
    std::string mask = fromHost ? m_record.hostMask : m_record.localMask;
    if (mask != "*.*") {
        const auto chosen = chooseFolderMask(mask);
        if (!chosen)
            return std::nullopt;
        mask = *chosen;
    }
    TreeWalk walk{m_session.link, m_rules, *this, m_question};
    m_question.reset();
    TransferList list;
    // A network folder's tree comes from a copy on the PC.
    const std::string localFolder = fromHost || !m_network ? localTransferFolder() : std::string();
    const std::string hostFolder = hostTargetFolder();
    // From here on source is where the files are read and folder is what the user sees; they
    // differ only for a network folder sent from its copy.
    std::string source = folder;
    if (m_network && !fromHost) {
        std::string error;
        const auto stage = m_network->stageTree(folder.substr(folder.rfind('/') + 1), error);
        if (!stage) {
            showMessage(error);
            return std::nullopt;
        }
        source = *stage;
    }
    // The box must be open before the listing starts, as showProgress() writes into it, and it is
    // closed before any question or message follows.
    openTreeBox(folder, mask);
    // A PC mask "*.*" means every file, dotted or not.
    const ListResult r = fromHost ? AddHostFolderTree(list, m_dir, folder, mask, localFolder, walk)
                                  : AddLocalFolderTree(list, source, mask == "*.*" ? "*" : mask, hostFolder,
                                                       m_hostDrive, walk);
    m_treeBox.reset();
    if (r == ListResult::Canceled && !goOnAfterCanceledTree(list))
        return std::nullopt;
    if (fromHost) {
        // The files of the tree's subfolders arrive into folders made for them first.
        for (const TransferEntry &e : list.entries()) {
            // The target up to its last '/': "/home/docs/sub/a.txt" gives "/home/docs/sub/". Files
            // directly in the receiving folder need nothing made. If a folder cannot be made, the
            // transfer ends before a file has moved; folders made by then stay.
            const std::string folderOfFile = e.target.substr(0, e.target.rfind('/') + 1);
            if (folderOfFile != localFolder && !MakeLocalFolders(localFolder, folderOfFile)) {
                showMessage(FtxFormat(txt::kFolderNotMade, {"WINDOWS", folderOfFile}));
                return std::nullopt;
            }
        }
    }
    if (r == ListResult::Refused)
        showMessage(HostNameRefusedText(walk.refusedName));
    if (r != ListResult::Done && r != ListResult::Refused && r != ListResult::Canceled)
        return std::nullopt;
    if (list.empty()) {
        showMessage(FtxFormat(txt::kFolderHoldsNoFiles, {folder, mask}));
        return std::nullopt;
    }
    return queryAndRun(list, folder, fromHost ? (m_network ? m_localFolder : localFolder) : hostFolder + m_hostDrive,
                       fromHost);
}

// The three texts are the folder, the mask and the count, which starts at "0"; the null pointer
// ends them. showProgress() later replaces the first and the third by their index.
void CSendDlg::openTreeBox(const std::string &folder, const std::string &mask)
{
    const char *texts[] = {folder.c_str(), mask.c_str(), "0", nullptr};
    m_treeBox = std::make_unique<CMsgDlg>(kTreeBoxTemplate, FtxText(txt::kListingTree).c_str(), texts, true, true, 0,
                                          &m_treeCanceled, nullptr, this, nullptr, true, false, 0, 0);
    // Nothing to go on with: the listing ends by itself or by Cancel.
    if (QWidget *button = m_treeBox->Control(CMsgDlg::kContinueButton))
        button->hide();
}

void CSendDlg::showProgress(const std::string &path, size_t count)
{
    // Only transferFolder() opens the box, so walks for selected or dropped files report nothing.
    if (!m_treeBox)
        return;
    m_treeBox->DispMsg(path, 0);
    m_treeBox->DispMsg(std::to_string(count), 2);
}

// With nothing listed there is nothing to offer, so the text is only a message. Otherwise the same
// text, with a second line, becomes the question whether to transfer what was listed.
bool CSendDlg::goOnAfterCanceledTree(const TransferList &list)
{
    std::string text = FtxFormat(txt::kTreeCanceled, {std::to_string(list.size())});
    if (list.empty()) {
        showMessage(text);
        return false;
    }
    return m_prompts.askForAll(text.append("\n").append(FtxText(txt::kTransferListed)));
}

// Received files are put into the network folder whatever result the run gave, and before the
// refresh, so that the pane shows them.
std::optional<uint16_t> CSendDlg::queryAndRun(TransferList &list, const std::string &from, const std::string &to,
                                              bool fromHost)
{
    if (!queryTransfer(list, from, to))
        return std::nullopt;
    const auto result = runList(list);
    if (fromHost)
        putStagedFiles();
    refresh();
    return result;
}

// Opens with the values of the record and writes the user's choices back only if the query is
// accepted. The radio buttons then follow, so both places show the same translation.
bool CSendDlg::queryTransfer(const TransferList &list, const std::string &from, const std::string &to)
{
    m_record.translation = std::max(0, m_translation->checkedId());
    CTxQueryDlg query(unsigned(list.size()), list.totalSize(), from, to, m_record.translation, m_record.targetOption,
                      m_session.storedRate ? *m_session.storedRate : 0, this);
    if (!runQuery(query))
        return false;
    m_record.translation = query.translation();
    m_record.targetOption = query.GetTargetFlags();
    if (auto *b = m_translation->button(m_record.translation))
        b->setChecked(true);
    return true;
}

std::optional<uint16_t> CSendDlg::runList(TransferList &list)
{
    // The callable may be unset, which counts as no Zmodem; calling it untested would throw.
    const bool zmodem = m_runner.useZmodem && m_runner.useZmodem();
    CSuperFtx runner(list, TranslateMode(m_record.translation), m_record.targetOption, CTransferDlg::Normal,
                     list.totalSize(), false, m_session, m_prompts, m_runner, zmodem, this);
    return runner.DoTransfer();
}

// Works without the panes: the target is the remembered host folder, or the root of ":S" when
// there is none. The list must hold at least one file, since the first one names the source in the
// query and in the message. True is returned only when the run ends with 0; a declined query gives
// false.
bool CSendDlg::SendDroppedFiles(const std::vector<std::string> &files)
{
    auto [folder, drive] = SplitDriveSuffix(m_record.hostFolder.empty() ? "/:S" : m_record.hostFolder);
    if (drive.empty())
        drive = ":S";
    // Adds the name pattern that fits the folder: "/DOCS/" and "/DOCS" both give "/DOCS/=.=", the
    // library "/LIB." gives "/LIB.=", each followed by the drive.
    const std::string tmpl = folder + (!folder.empty() && folder.back() == '.' ? "="
                                       : !folder.empty() && folder.back() == '/' ? "=.="
                                                                                   : "/=.=") + drive;
    TreeWalk walk{m_session.link, m_rules, *this, m_question};
    m_question.reset();
    TransferList list;
    const ListResult r = ListDroppedFiles(list, files, tmpl, walk);
    if (r == ListResult::Refused)
        showMessage(HostNameRefusedText(walk.refusedName));
    // Unlike a selection or a folder, a drop with a refused name is not sent in part.
    if (r != ListResult::Done)
        return false;
    if (list.empty()) {
        showMessage(files.front() + "\n" + FtxText(txt::kNothingDropped));
        return false;
    }
    if (!queryTransfer(list, files.front(), tmpl))
        return false;
    return runList(list) == 0;
}

// Stores the folders for the next opening. The host folder always gets its closing '/' or '.', by
// which the constructor can later tell a library from a folder without asking the host.
void CSendDlg::accept()
{
    m_record.translation = std::max(0, m_translation->checkedId());
    m_record.localFolder = m_lastPcFolder;
    std::string host = m_hostPath;
    if (host.empty() || (host.back() != '/' && host.back() != '.'))
        host += m_bHostLibStyle ? "." : "/";
    m_record.hostFolder = host + m_hostDrive;
    QDialog::accept();
}

void CSendDlg::showMessage(const std::string &text) { message(text); }

// Lets painting and a press of Cancel through while long work holds the event loop. Other events
// are handled too, so the dialog's own slots may run in the middle of that work.
void CSendDlg::pump() { QApplication::processEvents(); }

void CSendDlg::status(const std::string &text) { m_status->setText(QString::fromStdString(text)); }

// Writes false to settle at every call, so the pointer must not be null.
bool CSendDlg::askCreateFolders(const std::string &text, bool *settle)
{
    *settle = false;
    return m_prompts.askForAll(text);
}

} // namespace transfer
