/*
 * Runs the phone book dialog: it lists a book's entries, edits, imports and deletes them, and
 * either dials one or, in select mode, hands back the chosen one. m_book is the copy in memory of
 * m_file, and changes reach the disk through SaveAgenda, chiefly when another book is taken or the
 * dialog is destroyed. Edits and dials from the list go through ApplyNewDev, which puts the
 * dialer's result back into the book; RefreshList then rebuilds the rows and settles the
 * selection. m_current holds the entry being worked on, and m_bNotLoaded bars saving after a
 * failed load.
 */
#include "serial/ui/CDialAgenda.h"

#include "serial/phonebook/TextBook.h"
#include "serial/qcom/LocalPhone.h"
#include "serial/ui/DialDialogs.h"

#include "shell/QWSMessageBox.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>


namespace serial::ui {
namespace {

namespace pb = serial::phonebook;

QString qs(const std::string &s) { return QString::fromStdString(s); }

bool sameName(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares lengths, so "a.dat" and "a.da" differ. The uint8_t
    // casts matter because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

bool yes(unsigned id, std::initializer_list<std::string_view> args, unsigned type = msgbox::kYesNo | msgbox::kIconQuestion)
{
    // Any result but Yes counts as no, including whatever closing the box returns.
    return app::QWSMessageBox(DialText(id, args), type) == msgbox::kIdYes;
}

// The book's questions and notices as message boxes.
class BoxQuestions final : public pb::ImportHost {
public:
    bool ask(const std::string &text) override
    {
        return app::QWSMessageBox(text, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes;
    }
    void tell(const std::string &text) override { app::QWSMessageBox(text, msgbox::kOk); }
    // The user agreed to the import as a whole: every entry is taken as read.
    pb::ImportChoice confirm(pb::CDialEntry &) override { return pb::ImportChoice::Accept; }
};

// The controls that move up when the QCOM group is left out.
constexpr int kBelowQcom[] = {1252, 1213, 1000, 1057, 1015, 1016, 1242, 1244, 5058, 1241, 1243, 1, 2};

} // namespace

// The comma expression registers the dialog templates before the base class is given kTemplate.
// Select mode overrides dial, so nothing is dialled at start there. The given entry is copied and
// need not outlive the call.
CDialAgenda::CDialAgenda(std::filesystem::path file, const pb::CDialEntry *entry, bool dial, bool selectMode,
                         bool quiet, DialerBackend &backend, AgendaOptions options, QWidget *parent)
    : CTemplateDlg((RegisterDialDialogs(), kTemplate), parent),
      m_file(file.empty() ? pb::defaultPhoneBook() : std::move(file)), m_backend(backend),
      m_options(std::move(options)), m_bSelectMode(selectMode), m_bDialAtStart(dial && !selectMode), m_bQuiet(quiet)
{
    if (entry)
        m_current = *entry;
    // Replaces any callback the caller supplied, because the record has to live in this dialog's
    // book. An unknown device gets an empty record on the spot. The returned pointer holds only
    // until the device list next changes or another book is loaded.
    m_options.dial.deviceRecord = [this](const std::string &name) -> pb::DeviceRecord * {
        if (pb::DeviceRecord *found = pb::FindDevice(m_book, name))
            return found;
        return &m_book.devices.emplace_back(pb::DeviceRecord{name, {}});
    };
    if (!m_options.chooseBook)
        m_options.chooseBook = [this](const AgendaOptions::BookChoice &c) -> std::optional<std::filesystem::path> {
            const QString chosen =
                QFileDialog::getOpenFileName(this, qs(c.title), qs(c.start.string()),
                                             qs(DialText(kMsgOpenFilter, {c.pattern})) + " (" + qs(c.pattern) + ")");
            if (chosen.isEmpty())
                return std::nullopt;
            return std::filesystem::path(chosen.toStdString());
        };
    LoadAgenda();
}

// Saves however the dialog was left, so a cancelled dialog keeps its book changes too. Column
// widths are included only if EndAgenda ran before.
CDialAgenda::~CDialAgenda()
{
    SaveAgenda();
    if (m_options.dial.allowQcom && GetDlgItem(kLocalPhone))
        qcom::SetLocalPhone(GetDlgItemText(kLocalPhone));
}

// Leaves m_book usable in either case: the file's content on success, an empty book after a
// failure. Both handlers report the reason and fall through to the lines that empty the book and
// bar saving.
bool CDialAgenda::LoadAgenda()
{
    m_bNotLoaded = m_bNewer = false;
    try {
        m_book = pb::loadPhoneBook(m_file);
        return true;
    } catch (const pb::NewerPhoneBookError &e) {
        m_bNewer = true;
        app::QWSMessageBox(e.what(), msgbox::kOk | msgbox::kIconExclamation);
    } catch (const pb::PhoneBookError &e) {
        app::QWSMessageBox(e.what(), msgbox::kOk | msgbox::kIconExclamation);
    }
    // A book that could not be read is never written over.
    m_book = pb::PhoneBook{};
    m_bNotLoaded = true;
    return false;
}

// Failures end in a message box and false instead of an exception, which the destructor relies on,
// since it calls this too. The callback offers a backup path beside the book: "work.dat" gives
// "work.bak".
bool CDialAgenda::SaveAgenda()
{
    if (m_bNotLoaded)
        return false;
    try {
        std::filesystem::create_directories(m_file.parent_path());
        BoxQuestions q;
        return pb::SaveAgenda(m_file, m_book, q, [this] {
            return std::optional<std::filesystem::path>(std::filesystem::path(m_file).replace_extension(".bak"));
        });
    } catch (const std::exception &e) {
        app::QWSMessageBox(e.what(), msgbox::kOk | msgbox::kIconExclamation);
        return false;
    }
}

QTreeWidget *CDialAgenda::list() const { return item<QTreeWidget>(kList); }

bool CDialAgenda::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    for (int id : {kManual, kDial, kClose})
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(!m_bSelectMode);
    for (int id : {kDial, kClose})
        if (QWidget *w = GetDlgItem(id))
            w->setVisible(!m_bSelectMode);
    for (int id : {app::ui::IDOK, app::ui::IDCANCEL})
        if (QWidget *w = GetDlgItem(id))
            w->setVisible(m_bSelectMode);
    // Select mode has just disabled kDial, so there the Enter key goes to the OK button instead.
    if (auto *dial = item<QPushButton>(kDial); dial && dial->isEnabled())
        dial->setDefault(true);
    else if (auto *ok = item<QPushButton>(app::ui::IDOK))
        ok->setDefault(true);

    // Runs before the list is filled because it may switch m_file and m_book to another book.
    FillBookCombo();
    if (auto *books = item<QComboBox>(kBooks))
        QObject::connect(books, &QComboBox::currentIndexChanged, this, [this] { OnSelectBook(); });

    const bool qcomShown = m_options.dial.allowQcom;
    for (int id = 16001; id <= 16005; ++id)
        if (QWidget *w = GetDlgItem(id)) {
            w->setVisible(qcomShown);
            w->setEnabled(qcomShown);
        }
    if (qcomShown) {
        SetDlgItemText(kLocalPhone, qcom::GetLocalPhone());
        SetDlgItemText(kClientId, m_options.clientIdText);
    } else {
        HideQcomGroup();
    }
    if (auto *l = list()) {
        l->setHeaderHidden(false);
        l->setRootIsDecorated(false);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setAllColumnsShowFocus(true);
        QObject::connect(l, &QTreeWidget::itemDoubleClicked, this, [this] {
            if (m_bSelectMode)
                OnOK();
            else
                EditOrDialSelected(true);
        });
        QObject::connect(l, &QTreeWidget::currentItemChanged, this, [this] {
            if (auto *t = list(); t && t->currentItem())
                m_nSelected = t->indexOfTopLevelItem(t->currentItem());
        });
    }
    // Tested only after FillBookCombo, which can clear the failed state by loading another book or
    // starting an empty one. The timer lets this function finish before the file dialog opens.
    if (m_bNotLoaded)
        QTimer::singleShot(0, this, [this] { OnOpenBook(); });
    SetupColumns();
    // Passing the entry makes RefreshList offer to add it when the book lacks it. When dialling at
    // start nothing is passed, because OnDialCurrent asks that question itself and the user would
    // be asked twice.
    RefreshList(m_bDialAtStart ? nullptr : (m_current ? &*m_current : nullptr));
    QTimer::singleShot(0, this, [this] {
        if (QWidget *l = list())
            l->setFocus();
    });
    // Deferred because OnDialCurrent runs modal dialogs and may end this one, which must not
    // happen in the middle of its own initialization.
    if (m_current && m_bDialAtStart)
        QTimer::singleShot(0, this, [this] { OnDialCurrent(); });
    return true;
}

void CDialAgenda::HideQcomGroup()
{
    // Closes the gap the hidden group leaves: with a group 60 high, each control in kBelowQcom
    // moves up by 60 and the window gets 60 shorter. The move is relative, so a second call would
    // shift everything again.
    const QWidget *group = GetDlgItem(kQcomGroup);
    if (!group)
        return;
    const int h = group->geometry().height();
    for (int id : kBelowQcom)
        if (QWidget *w = GetDlgItem(id))
            w->move(w->x(), w->y() - h);
    resize(width(), height() - h);
}

// Lists the ".dat" files of the current book's folder and makes sure m_file is one of them. If it
// is not, the first name in sorted order is loaded in its place; if the folder has none, an empty
// book is saved under the current name.
void CDialAgenda::FillBookCombo()
{
    auto *books = item<QComboBox>(kBooks);
    const std::filesystem::path folder = m_file.parent_path();
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &f : std::filesystem::directory_iterator(folder, ec))
        if (f.is_regular_file(ec) && sameName(f.path().extension().string(), ".dat"))
            names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::string current = m_file.filename().string();
    auto at = std::find_if(names.begin(), names.end(), [&](const std::string &n) { return sameName(n, current); });
    if (at == names.end()) {
        if (!names.empty()) {
            m_file = folder / names.front();
            LoadAgenda();
        } else {
            m_book = pb::PhoneBook{};
            // SaveAgenda refuses to write while this is set, so it has to be cleared before the
            // new book is saved.
            m_bNotLoaded = false;
            SaveAgenda();
            names.push_back(current);
        }
        // Looked up again because m_file may have changed and push_back may have invalidated the
        // iterator.
        at = std::find(names.begin(), names.end(), m_file.filename().string());
    }
    if (!books)
        return;
    // Without the blocker, refilling the box would fire currentIndexChanged and run OnSelectBook
    // on a half-filled list.
    const QSignalBlocker quiet(books);
    books->clear();
    for (const std::string &n : names)
        books->addItem(qs(n));
    books->setCurrentIndex(int(at - names.begin()));
}

void CDialAgenda::OnSelectBook()
{
    const auto *books = item<QComboBox>(kBooks);
    if (!books || books->currentIndex() < 0)
        return;
    const std::filesystem::path chosen = m_file.parent_path() / books->currentText().toStdString();
    if (!sameName(chosen.string(), m_file.string())) {
        // The old book must be saved before m_file changes, since SaveAgenda writes m_book to
        // whatever m_file names. Resetting m_nSelected lets the new book's own stored current
        // entry decide the selection.
        SaveAgenda();
        m_file = chosen;
        LoadAgenda();
        m_nSelected = -1;
    }
    RefreshList();
}

void CDialAgenda::OnOpenBook()
{
    // Repeats until a book loads, the user cancels the choice, or the user agrees to go back to
    // the previous file, which is then read again. Answering no to that question opens the file
    // choice once more.
    for (;;) {
        const auto chosen = m_options.chooseBook({DialText(kMsgOpenTitle), m_file.parent_path(), "*.dat"});
        if (!chosen)
            break;
        SaveAgenda();
        const std::filesystem::path old = m_file;
        m_file = *chosen;
        if (LoadAgenda())
            break;
        if (yes(kMsgBookNotLoaded, {m_file.string(), old.string()})) {
            m_file = old;
            LoadAgenda();
            break;
        }
    }
    m_nSelected = -1;
    FillBookCombo();
    RefreshList();
}

void CDialAgenda::SetupColumns()
{
    auto *l = list();
    if (!l)
        return;
    const int n = columns();
    l->setColumnCount(n);
    QStringList titles;
    for (int i = 0; i < n; ++i)
        titles << qs(DialText(kColumnTitles + unsigned(i)));
    l->setHeaderLabels(titles);
    // A stored width of 0 means none. In a list 600 wide with three columns, stored widths {0,
    // 150, 90} give 200, 150 and 90. If fewer widths than columns are stored, all columns get the
    // fallback.
    const int fallback = l->width() / n;
    const auto &widths = m_book.header.widths;
    for (int i = 0; i < n; ++i) {
        const int stored = widths.size() >= size_t(n) ? int(widths[size_t(i)]) : 0;
        l->setColumnWidth(i, stored > 0 ? stored : fallback);
    }
}

// Turns the pointer found into an index, which is good only until entries are next added or
// erased. In quiet mode no question host is passed to the search.
std::optional<size_t> CDialAgenda::FindBookEntry(const pb::CDialEntry &entry) const
{
    BoxQuestions q;
    const pb::CDialEntry *found =
        pb::FindEntry(m_book, entry.name, entry.phone, {}, m_file.string(), m_bQuiet ? nullptr : &q);
    if (!found)
        return std::nullopt;
    return size_t(found - m_book.entries.data());
}

// Rebuilds the rows and picks one to select. A non-null entry is looked for and, outside select
// mode, offered for adding when missing; with null, m_current is looked for and nothing is
// offered.
void CDialAgenda::RefreshList(const pb::CDialEntry *entry)
{
    auto *l = list();
    const pb::CDialEntry *look = entry ? entry : (m_current ? &*m_current : nullptr);
    const std::optional<size_t> found = look ? FindBookEntry(*look) : std::nullopt;
    if (found && m_current)
        m_current->phone = m_book.entries[*found].phone;
    int selected = -1;
    if (found) {
        selected = int(*found);
        m_book.header.currentEntry = uint32_t(*found);
    } else if (m_nSelected < 0 && m_book.header.currentEntry < m_book.entries.size()) {
        selected = int(m_book.header.currentEntry);
    }
    // Last resort: the old row if it still exists, else the first. After deleting row 2 of 5 the
    // selection stays at 2, now the following entry; after deleting row 4 it goes to 0.
    if (selected < 0)
        selected = m_nSelected >= 0 && size_t(m_nSelected) < m_book.entries.size() ? m_nSelected : 0;
    if (l) {
        // Keeps the currentItemChanged handler from overwriting m_nSelected while the rows are
        // cleared and rebuilt.
        const QSignalBlocker quiet(l);
        l->clear();
        for (const pb::CDialEntry &e : m_book.entries) {
            auto *row = new QTreeWidgetItem(l);
            row->setText(0, qs(e.name));
            row->setText(1, qs(e.phone));
            if (columns() == 3)
                row->setText(2, qs(DialText(e.qcom ? kTextQcomYes : kTextQcomNo)));
        }
        if (QTreeWidgetItem *row = l->topLevelItem(selected)) {
            l->setCurrentItem(row);
            l->scrollToItem(row);
        }
    }
    // In an empty book selected is 0 but no row exists, so -1 is stored.
    m_nSelected = selected < int(m_book.entries.size()) ? selected : -1;
    if (entry && !found && !m_bSelectMode && (!entry->name.empty() || !entry->phone.empty()) &&
        yes(kMsgAddNotInBook, {entry->name, entry->phone, m_file.string()})) {
        // entry may point at m_current, whose phone the nested call rewrites; the copy stays
        // unchanged. The nested call is there to select the entry just added.
        const pb::CDialEntry copy = *entry;
        if (AddEntry(copy))
            RefreshList(&copy);
    }
}

// Finds the entry by the row's name and phone, not by its position. As a side effect a hit becomes
// m_current, which later refreshes look for.
std::optional<pb::CDialEntry> CDialAgenda::GetSelectedEntry()
{
    auto *l = list();
    if (!l || !l->currentItem())
        return std::nullopt;
    pb::CDialEntry key;
    key.name = l->currentItem()->text(0).toStdString();
    key.phone = l->currentItem()->text(1).toStdString();
    const auto found = FindBookEntry(key);
    if (!found)
        return std::nullopt;
    m_current = m_book.entries[*found];
    return m_current;
}

// Prefers the modem the book's header points at; an index out of range falls back to the first
// name from the backend, or to empty text.
std::string CDialAgenda::CurrentDevice() const
{
    const auto &devices = m_book.devices;
    if (m_book.header.currentDevice < devices.size())
        return devices[m_book.header.currentDevice].name;
    const std::vector<std::string> names = m_backend.deviceNames();
    return names.empty() ? std::string() : names.front();
}

bool CDialAgenda::AddEntry(const pb::CDialEntry &entry)
{
    BoxQuestions q;
    if (!pb::AddEntry(m_book, entry, false, m_file.string(), q))
        return false;
    m_book.header.currentEntry = 0;
    return true;
}

// Runs the dialer on the entry and, if it was applied, replaces the old entry in the book by the
// changed one. The result tells only whether a connection stands, not whether anything changed.
// entry must be the caller's own copy: a reference into m_book.entries would not survive the erase
// below.
bool CDialAgenda::ApplyNewDev(pb::CDialEntry &entry, bool dial, bool ask, unsigned templateId)
{
    CDialerDlg dlg(&entry, dial, ask, m_bSelectMode, m_backend, m_options.dial, templateId, this);
    dlg.DoModal();
    const bool connected = dlg.IsConnected();
    pb::CDialEntry changed = dlg.CopyEntry();
    // With ask set, an entry without a name is dropped, and a named one is taken unless the answer
    // is No.
    if (dlg.IsEntryApplied() && (!ask || (!changed.name.empty() && app::QWSMessageBox(
                                              DialText(kMsgAddChanged, {changed.name, changed.phone}),
                                              msgbox::kYesNo) != msgbox::kIdNo))) {
        // Declining the question restores the old number. Accepting it leaves the phone empty, and
        // the entry then leaves the book, because it is erased below and only added again with a
        // number.
        if (changed.phone.empty() && !entry.phone.empty() && !yes(kMsgNumberLost, {entry.name, entry.phone}))
            changed.phone = entry.phone;
        // Searched with the old values, so a renamed entry replaces its former self instead of
        // standing beside it.
        if (const auto old = FindBookEntry(entry))
            m_book.entries.erase(m_book.entries.begin() + ptrdiff_t(*old));
        if (!entry.deviceName.empty() && !changed.deviceName.empty() && entry.deviceName != changed.deviceName &&
            yes(kMsgDeviceChanged, {entry.deviceName, changed.deviceName}))
            pb::ApplyDeviceToEntries(m_book, entry.deviceName, changed.deviceName);
        if (!changed.phone.empty())
            AddEntry(changed);
        if (!changed.deviceName.empty()) {
            // The entry's modem leads the book's modem records from now on.
            auto &devices = m_book.devices;
            auto at = std::find_if(devices.begin(), devices.end(),
                                   [&](const pb::DeviceRecord &d) { return d.name == changed.deviceName; });
            pb::DeviceRecord record{changed.deviceName, {}};
            if (at != devices.end()) {
                // Copied before the erase, which invalidates the iterator. With devices A, B, C
                // and C chosen the order becomes C, A, B, and index 0 then makes CurrentDevice
                // return C.
                record = *at;
                devices.erase(at);
            }
            devices.insert(devices.begin(), record);
            m_book.header.currentDevice = 0;
        }
        m_current = changed;
        entry = changed;
    }
    RefreshList();
    return connected;
}

void CDialAgenda::EditOrDialSelected(bool dial)
{
    auto selected = GetSelectedEntry();
    if (!selected)
        return;
    if (ApplyNewDev(*selected, dial, false)) {
        m_bConnected = true;
        EndAgenda(1);
    }
}

void CDialAgenda::OnNewEntry()
{
    pb::CDialEntry entry;
    entry.deviceName = CurrentDevice();
    entry.countryCode = -1;
    entry.useCountryCode = 1;
    ApplyNewDev(entry, false, false);
}

void CDialAgenda::OnManualDial()
{
    pb::CDialEntry entry;
    entry.deviceName = CurrentDevice();
    entry.countryCode = -1;
    entry.useCountryCode = 1;
    CDialerDlg dlg(&entry, false, true, m_bSelectMode, m_backend, m_options.dial, CDialerDlg::kManualTemplate, this);
    const int rc = dlg.DoModal();
    if (rc != app::ui::IDCANCEL) {
        const pb::CDialEntry taken = dlg.CopyEntry();
        // The checks run in order, so the question appears only for a named entry the book does
        // not have yet.
        if (!taken.name.empty() && !FindBookEntry(taken) && yes(kMsgAddChanged, {taken.name, taken.phone}) &&
            AddEntry(taken))
            RefreshList(&taken);
        m_current = taken;
    }
    if (rc == 1) {
        m_bConnected = true;
        EndAgenda(1);
    }
}

// A named entry found in the book is dialled with the book's data. Otherwise it gets a default
// modem, and a named one with a number is first offered for adding; declining that ends the
// attempt without dialling.
void CDialAgenda::OnDialCurrent()
{
    if (!m_current)
        return;
    if (const auto found = !m_current->name.empty() ? FindBookEntry(*m_current) : std::nullopt) {
        m_current = m_book.entries[*found];
    } else {
        if (m_current->deviceName.empty())
            m_current->deviceName = CurrentDevice();
        if (m_current->phone.empty()) {
            app::QWSMessageBox(DialText(kMsgNoNumber, {m_current->name, m_current->phone, m_file.string()}),
                               msgbox::kOk);
        } else if (!m_current->name.empty()) {
            if (!yes(kMsgAddGiven, {m_current->name, m_current->phone, m_file.string()}))
                return;
            if (AddEntry(*m_current)) {
                // Starts over so that the entry is now found and its version from the book is
                // used. If adding failed, dialling goes on with the given data.
                OnDialCurrent();
                return;
            }
        }
    }
    pb::CDialEntry entry = *m_current;
    // An entry without a name was not offered for adding above, so ApplyNewDev is told to ask.
    const bool connected = ApplyNewDev(entry, true, entry.name.empty());
    RefreshList();
    if (connected) {
        m_bConnected = true;
        EndAgenda(1);
    } else {
        // Dialled again when asked: the reason (a busy line) is said with the question.
        std::string text = DialText(kMsgRetryDial, {entry.name, entry.phone});
        if (const std::string why = m_backend.lastFailure(); !why.empty())
            text += "\n" + why;
        // Retrying through the timer lets this call return first, so repeated attempts do not
        // nest. The next attempt starts from m_current, including changes applied in the dialer.
        if (app::QWSMessageBox(text, msgbox::kRetryCancel) == msgbox::kIdRetry)
            QTimer::singleShot(0, this, [this] { OnDialCurrent(); });
    }
}

void CDialAgenda::OnDeleteEntry()
{
    const auto selected = GetSelectedEntry();
    if (!selected || !yes(kMsgDeleteEntry, {selected->name, selected->phone}))
        return;
    if (const auto at = FindBookEntry(*selected))
        m_book.entries.erase(m_book.entries.begin() + ptrdiff_t(*at));
    // GetSelectedEntry made the deleted entry m_current; without the reset, RefreshList would
    // search for it again.
    m_current.reset();
    RefreshList();
}

// Does nothing outside select mode, so OK cannot close the dialog there. In select mode it ends
// with 1 even without a selected row, leaving m_current as it was.
void CDialAgenda::OnOK()
{
    if (m_bSelectMode) {
        if (auto selected = GetSelectedEntry())
            m_current = selected;
        EndAgenda(1);
    }
}

void CDialAgenda::OnCommand(int id)
{
    switch (id) {
    case kNew: OnNewEntry(); break;
    case kEdit: EditOrDialSelected(false); break;
    case kDial: EditOrDialSelected(true); break;
    case kDelete: OnDeleteEntry(); break;
    case kManual: OnManualDial(); break;
    case kOpenBook: OnOpenBook(); break;
    case kClose: EndAgenda(2); break;
    case kImport: OnImport(); break;
    default: CTemplateDlg::OnCommand(id); break;
    }
}

void CDialAgenda::OnImport()
{
    if (!yes(kMsgImport, {m_file.string()}))
        return;
    if (!m_importFile)
        m_importFile = pb::FindOldTextBook();
    // The older programs kept their books as text files named ".cfg".
    const auto chosen = m_options.chooseBook({DialText(kMsgImportTitle), m_importFile.value_or(m_file.parent_path()), "*.cfg"});
    if (!chosen)
        return;
    // Remembered so that the next import starts from this file.
    m_importFile = *chosen;
    BoxQuestions q;
    pb::ImportTextBook(m_book, *chosen, m_file.string(), q);
    RefreshList();
}

void CDialAgenda::EndAgenda(int code)
{
    if (auto *l = list()) {
        auto &widths = m_book.header.widths;
        // Only grows the list, so a width stored for a column not shown this time is kept. The
        // widths reach the disk with the destructor's save.
        if (widths.size() < size_t(columns()))
            widths.resize(size_t(columns()), 0);
        for (int i = 0; i < columns(); ++i)
            widths[size_t(i)] = uint32_t(std::max(0, l->columnWidth(i)));
    }
    EndDialog(code);
}

} // namespace serial::ui
