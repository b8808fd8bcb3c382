// The server dialogs; see CServDlg.h.
#include "connection/ui/CServDlg.h"

#include "shell/QWSMessageBox.h"
#include "session/SessionTrace.h"
#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"
#include "connection/TypedHost.h"
#include "connection/ui/CMruListDlg.h"
#include "connection/ui/CServerComboBox.h"
#include "connection/ui/CSockDlg.h"
#include "connection/ui/SessionDialogs.h"

#include "platform/resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace connection::ui {

namespace {

// Keeps one current choice of host server in m_server and fills it from a picked list entry, a
// typed text or the recent connections. The poller reports through onBrowse to OnServerBrowse,
// which rebuilds the list and then puts the choice or the typed text back. Picking an entry copies
// its record into m_server, while typed text reaches it through ParseTyped. The connect dialog
// checks the choice in Validate before it closes, and choice() then hands over the recent host or
// m_server. The list object is made in OnInitDialog, so methods that use m_list must not run
// before it.
constexpr app::ui::HelpPair kHelpIds[] = {{1026, 0x20068}};

// fromUtf8 gets only a pointer here and reads up to the terminating zero, so the resource text has
// to end with one.
QString resText(unsigned id) { return QString::fromUtf8(platform::resources::text(id).data()); }


connection::FoundServer serverOf(const session::profile::CProfile &p)
{
    connection::FoundServer s;
    s.name = p.m_server;
    s.address = p.m_ip;
    s.port = p.m_wIPPort;
    s.kind = p.m_bySrvKind;
    s.mode = p.m_bySrvFlags;
    s.comPort = uint16_t(p.m_nCom);
    return s;
}

} // namespace

// The comma expression runs RegisterSessionDialogs() before the template id is passed on; an
// initializer list has no room for a separate statement ahead of the base class.
CServDlg::CServDlg(unsigned templateId, int comboId, const session::profile::CProfile &p, QWidget *parent)
    : CServDlg((RegisterSessionDialogs(), templateId), comboId, serverOf(p), p.m_strAccount, kHelpIds, parent)
{}

CServDlg::CServDlg(unsigned templateId, int comboId, const connection::FoundServer &current, std::string account,
                   std::span<const app::ui::HelpPair> helpIds, QWidget *parent)
    : CGeneralDlg((RegisterSessionDialogs(), templateId), helpIds, parent), m_comboId(comboId), m_server(current),
      m_account(std::move(account)),
      m_poller(std::make_unique<connection::CServers>(nullptr, connection::cycleShell().broadcastInterfaces()))
{
    // The server offered counts as available until a list record replaces it. Without this
    // Validate could refuse it before a browse has reported on it.
    m_server.availability = 1;
    // The option is read once. Later clicks flip only this member, in OnCommand, and do not write
    // the option back.
    m_bAutoBrowse = (connection::cycleShell().extOptions() & kAutoBrowseExt) != 0;
    session::trace("\nCServDlg(): m_bAutoBrowse=%s", m_bAutoBrowse ? "TRUE" : "FALSE");
    // The callback holds a bare pointer to the dialog and ends up using m_list, so events have to
    // arrive after OnInitDialog and before the dialog goes.
    m_poller->onBrowse = [this](int wParam) { OnServerBrowse(wParam); };
}

// The polling ends before any member is destroyed, because its callback works on the list and on
// m_server.
CServDlg::~CServDlg() { m_poller->StopPolling(); }

// The port passed to ParseHostSpec as its default. It is read from the shell at each call, so a
// click on a port radio button counts for the next text parsed.
uint16_t CServDlg::defaultPort() const
{
    const connection::CycleShell &app = connection::cycleShell();
    return app.defaultServerIsHostgate() ? app.classicPort() : app.ndwmPort();
}

bool CServDlg::OnInitDialog()
{
    CGeneralDlg::OnInitDialog();
    auto *combo = item<QComboBox>(m_comboId);
    if (!combo)
        return true;
    const connection::CycleShell &app = connection::cycleShell();
    // The list object is the combo box's delegate and its child, so Qt deletes it with the box;
    // m_list does not own it.
    m_list = new CServerComboBox(*combo, app.IsOptionOn(kShowAddressOption), app.IsOptionOn(kShowVersionOption));
    combo->clear();
    QFont font = combo->font();
    font.setWeight(QFont::Normal);
    combo->setFont(font);
    combo->installEventFilter(this);
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
    // activated comes only from the user's own pick, so the index changes made while the list is
    // rebuilt do not run GetSelectedServer. editTextChanged also follows text set by the code,
    // which keeps m_namedComPort in step with the field.
    QObject::connect(combo, &QComboBox::activated, this, [this] { GetSelectedServer(false, false); });
    QObject::connect(combo, &QComboBox::editTextChanged, this, [this](const QString &text) { OnTextChanged(text); });
    combo->setFocus();
    SelectCurrentServer(false, false, true);
    // The signal comes only when the text changes, so the first state of the COM settings button
    // is set by hand.
    OnTextChanged(combo->currentText());
    if (auto *check = item<QCheckBox>(kAutoBrowse))
        check->setChecked(m_bAutoBrowse);
    return true;
}

// Only watches the focus: the event still goes on to the base class, whose answer is returned.
bool CServDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        OnServerFocus(event->type() == QEvent::FocusIn);
    return CGeneralDlg::eventFilter(watched, event);
}

// An editable combo box keeps its index while the user edits the text, so the index alone proves
// nothing. With "HOST1" picked and then changed to "HOST12" the index still points to HOST1, but
// the texts differ and the answer is false.
bool CServDlg::itemSelected() const
{
    const QComboBox &c = m_list->combo();
    return c.currentIndex() >= 0 && c.currentText() == c.itemText(c.currentIndex());
}

// Looks for m_server in the list and makes its entry current. When it is not listed, the server's
// own text is written into the field instead, and the result is false even if the first entry was
// selected.
bool CServDlg::SelectCurrentServer(bool bSelectFirst, bool bSearch, bool bWithAccount)
{
    (void)bSearch; // a search by name is the session cycle's, when it connects
    QComboBox &c = m_list->combo();
    for (int i = 0; i < m_list->count(); ++i) {
        const connection::FoundServer r = m_list->record(i);
        if (r.comPort == m_server.comPort && (r.comPort || r.port == m_server.port) &&
            ((!m_server.address.empty() && r.address == m_server.address) || r.name == m_server.name)) {
            c.setCurrentIndex(i);
            // The whole record is taken over, so the choice also gets the availability and version
            // the list knows.
            m_server = r;
            return true;
        }
    }
    // Once GetSelectedServer has taken typed text, the field belongs to the user and is not
    // overwritten with the current server.
    if (!m_typedText.empty())
        return false;
    std::string text;
    if (bWithAccount && !m_account.empty())
        text = m_account + "@";
    if (m_server.comPort)
        text += "COM" + std::to_string(m_server.comPort);
    else if (!m_server.address.empty() || !m_server.name.empty())
        text += (m_server.address.empty() ? m_server.name : m_server.address) + ":" + std::to_string(m_server.port);
    // Index -1 also empties the edit field, so the text has to be set after it. The first entry is
    // chosen only when there is no text to show.
    c.setCurrentIndex(text.empty() && bSelectFirst && c.count() > 0 ? 0 : -1);
    if (!text.empty())
        c.setEditText(QString::fromStdString(text));
    return false;
}

// Brings m_server up to date from the field: a picked entry wins, and text is looked at only with
// bUseText. A false result without bUseText just means that no entry is selected.
bool CServDlg::GetSelectedServer(bool bUseText, bool bSearch)
{
    QComboBox &c = m_list->combo();
    bool found = false;
    if (itemSelected()) {
        m_server = m_list->record(c.currentIndex());
        m_bTyped = false;
        found = true;
    } else if (bUseText) {
        m_typedText = c.currentText().toStdString();
        // Text typed exactly like a listed entry counts as picking it, so the full record is used
        // and nothing has to be parsed.
        const int exact = c.findText(c.currentText(), Qt::MatchExactly);
        if (exact >= 0) {
            c.setCurrentIndex(exact);
            m_server = m_list->record(exact);
            m_bTyped = false;
            found = true;
        } else {
            // A typed server has no list record to say otherwise. The 0 of a disabled entry picked
            // earlier would make Validate refuse it.
            m_server.availability = 1;
            found = ParseTyped(m_typedText, bSearch);
        }
    }
    if (QWidget *com = GetDlgItem(kComSettings))
        com->setEnabled((found && m_server.comPort != 0) || m_namedComPort != 0);
    return found;
}

void CServDlg::RefuseServer(const std::string &typed)
{
    QApplication::beep();
    app::QWSMessageBox(resText(ids::kServerNotFound).arg(QString::fromStdString(typed)).toStdString(), msgbox::kOk);
    m_list->combo().setFocus();
}

// Runs on each change of the text, so it parses without search and with an empty resolver; no
// look-up dialog can open while the user types. "COM3" sets m_namedComPort to 3, and text that
// does not parse sets it to 0.
void CServDlg::OnTextChanged(const QString &text)
{
    connection::CHostTarget t;
    m_namedComPort = connection::ParseHostSpec(text.toStdString(), t, false, defaultPort(), {}) ? t.comPort : 0;
    if (QWidget *com = GetDlgItem(kComSettings))
        com->setEnabled(m_namedComPort != 0);
}

bool CServDlg::ParseTyped(const std::string &text, bool bSearch)
{
    m_bTyped = !itemSelected();
    connection::CHostTarget t;
    // The resolver passed here opens the resolution dialog, so this call may wait for the network
    // or the user. When it fails, only m_bTyped has changed and m_server still holds the former
    // choice.
    if (!connection::ParseHostSpec(text, t, bSearch, defaultPort(), CSockDlg::Resolver()))
        return false;
    // The text names the current server by its place (as the dialog wrote it): it keeps its name.
    const bool sameServer = !m_server.name.empty() && !t.address.empty() && t.address == m_server.address &&
                            t.port == m_server.port && t.comPort == m_server.comPort;
    // The typed text is the whole choice: its account (none when it names none) and password.
    m_account = t.user;
    m_password = t.password;
    if (!sameServer)
        m_server.name = (t.host.empty() ? text : t.host).substr(0, connection::FoundServer::kTextChars);
    m_server.port = t.port;
    m_server.comPort = t.comPort;
    m_server.address = t.address.substr(0, connection::FoundServer::kTextChars);
    // For a search the port decides the kind: the classic port gives 2, any other port 3. Without
    // a search the former kind stays.
    if (bSearch)
        m_server.kind = t.port != connection::cycleShell().classicPort() ? 3 : 2;
    return true;
}

// Removes the servers, and with bAll the COM ports too, then lists the ports again if none are
// left. Servers are not put back here; OnServerBrowse inserts them afterwards.
void CServDlg::RefreshList(bool bAll)
{
    m_list->RemoveItems(bAll);
    if (!bAll && m_list->count() > 0)
        return; // the COM ports are listed already
    QComboBox &combo = m_list->combo();
    const bool noneChosen = combo.currentIndex() < 0;
    const QString text = combo.currentText();
    for (const connection::CycleShell::ComOffer &com : connection::cycleShell().ComPortsToOffer()) {
        connection::FoundServer port;
        port.name = "COM" + std::to_string(com.port);
        port.comPort = uint16_t(com.port);
        // A port that cannot be used is still listed, drawn grey, and Validate offers a retry for
        // it.
        port.availability = com.usable ? 1 : 0;
        m_list->InsertServer(port);
    }
    // The first entry put into an empty list becomes the current one: the server the dialog
    // offered, or what the user typed, stays the choice.
    if (noneChosen) {
        combo.setCurrentIndex(-1);
        combo.setEditText(text);
    }
}

void CServDlg::OnRefresh()
{
    // With the list empty, the next RefreshList asks the shell for the COM ports again, whatever
    // its argument.
    m_list->RemoveItems(true);
    m_poller->StopPolling();
    m_poller->PollServers(true);
    m_list->combo().setFocus();
    // Without auto-browse a refresh does not leave the polling running.
    if (!m_bAutoBrowse)
        m_poller->StopPolling();
}

// Zero keeps the listed COM ports, any other value rebuilds the whole list, and 1 also takes the
// user's pick into m_server first. That pick must be read before RefreshList, because its record
// is stored in the item about to be removed.
void CServDlg::OnServerBrowse(int wParam)
{
    QComboBox &c = m_list->combo();
    if (wParam == 1)
        GetSelectedServer(false, false);
    // What the user typed stays in the field while the list is rebuilt.
    const bool typing = !itemSelected();
    const QString text = c.currentText();
    RefreshList(wParam != 0);
    if (wParam == 1)
        session::trace("\n\n******** List of Servers discovered by BCast *******");
    for (const connection::FoundServer &s : m_poller->found())
        m_list->InsertServer(s);
    // SelectCurrentServer may have changed the field even when it finds no match, so text being
    // typed is put back last.
    if (!SelectCurrentServer(wParam != 0, false, true) && typing) {
        c.setCurrentIndex(-1);
        c.setEditText(text);
    }
}

void CServDlg::OnCommand(int id)
{
    switch (id) {
    case kRefresh:
        OnRefresh();
        break;
    case kComSettings:
        // A port named in the field goes before the chosen server's port, so a line can be set up
        // before it is accepted as the choice.
        if (const uint16_t port = m_namedComPort ? m_namedComPort : m_server.comPort; port != 0)
            connection::cycleShell().ConfigureComPort(port);
        // Back to the host field, however the settings closed: a typed address goes there, and
        // Enter connects to what it names, not to the port.
        m_list->combo().setFocus();
        break;
    case kAutoBrowse:
        // This flips the member without reading the check box, so it must run once for each click.
        // The connect dialog calls it from the box's clicked signal and drops the same id in its
        // own OnCommand; handling both would undo the change.
        m_bAutoBrowse = !m_bAutoBrowse;
        if (m_bAutoBrowse)
            OnRefresh();
        else
            m_poller->StopPolling();
        break;
    default:
        CGeneralDlg::OnCommand(id);
    }
}

// A host of the recent connections as the cycle takes a picked host record.
connection::ConnectChoice CConnectDialog::recentChoice(const CHostEntry &host)
{
    connection::ConnectChoice c;
    c.picked = true;
    c.modem = host.m_bModem != 0;
    c.server = host.m_strName;
    c.address = host.m_strAddress;
    c.account = host.m_strAcc;
    c.port = host.m_wPort;
    c.comPort = host.m_wComPort;
    c.phoneBook = host.m_strPhBook;
    // Name and address are handed over twice, as server and address and as phone book entry and
    // number, with the modem flag beside them.
    c.entryName = host.m_strName;
    c.number = host.m_strAddress;
    c.search = true;
    c.version = host.m_wVer;
    return c;
}

CConnectDialog::CConnectDialog(const session::profile::CProfile &profile, QWidget *parent)
    : CServDlg(kTemplate, kServerCombo, profile, parent)
{}

bool CConnectDialog::OnInitDialog()
{
    // The base class has to run first, since it creates the list that RefreshList fills at the
    // end.
    CServDlg::OnInitDialog();
    connection::CycleShell &app = connection::cycleShell();
    // The recent connections are offered once one of them can be read back.
    const bool recentUsable = session::profile::CMruList().CountValid() > 0;
    const bool showRecent = app.extOptions() & connection::ext::kShowRecentConnections;
    for (const int id : {kShowRecent, kRecent})
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(recentUsable);
    // The recent list names serial lines too: with serial links switched off it is not offered.
    if (!(app.linkBits() & session::kLinkSerial))
        if (QWidget *w = GetDlgItem(kRecent))
            w->setEnabled(false);
    if (auto *check = item<QCheckBox>(kShowRecent)) {
        // Setting the stored state emits no clicked signal, so the recent list is not opened by
        // it.
        check->setChecked(showRecent);
        QObject::connect(check, &QCheckBox::clicked, this, [this](bool on) {
            connection::CycleShell &shell = connection::cycleShell();
            shell.setExtOptions(on ? shell.extOptions() | connection::ext::kShowRecentConnections
                                   : shell.extOptions() & ~connection::ext::kShowRecentConnections);
            if (on)
                OnRecent();
        });
    }
    // OnRecent runs a modal dialog and may end this one, so it waits for the event loop instead of
    // running inside the initialization.
    if (showRecent && recentUsable)
        QTimer::singleShot(0, this, [this] { OnRecent(); });
    if (auto *r = item<QRadioButton>(kClassicPort))
        r->setText(resText(ids::kClassicPortChoice).arg(app.classicPort()));
    if (auto *r = item<QRadioButton>(kQWindowsPort))
        r->setText(resText(ids::kQWindowsPortChoice).arg(app.ndwmPort()));
    if (auto *r = item<QRadioButton>(app.defaultServerIsHostgate() ? kClassicPort : kQWindowsPort))
        r->setChecked(true);
    if (auto *check = item<QCheckBox>(kAutoBrowse))
        QObject::connect(check, &QCheckBox::clicked, this, [this] { CServDlg::OnCommand(kAutoBrowse); });
    // A click changes the shell's setting at once, not on OK, so defaultPort() follows it
    // directly.
    for (const int id : {kClassicPort, kQWindowsPort})
        if (auto *r = item<QRadioButton>(id))
            QObject::connect(r, &QRadioButton::clicked, this,
                             [id] { connection::cycleShell().setDefaultServerIsHostgate(id == kClassicPort); });
    RefreshList(true);
    return true;
}

// With auto-browse the focus starts the polling; losing the focus stops it in either mode.
void CConnectDialog::OnServerFocus(bool in)
{
    if (in && m_bAutoBrowse)
        m_poller->PollServers(true);
    else if (!in)
        m_poller->StopPolling();
}

void CConnectDialog::OnCommand(int id)
{
    // The check boxes run through their own clicks above, the radios too.
    if (id == kAutoBrowse || id == kShowRecent)
        return;
    if (id == kRecent) {
        OnRecent();
        return;
    }
    CServDlg::OnCommand(id);
}

void CConnectDialog::OnRecent()
{
    m_poller->StopPolling();
    CMruListDlg recent(this);
    const bool picked = recent.DoModal() == app::ui::IDOK;
    const CHostEntry &host = recent.chosen();
    // A record with no name, address or COM port leads nowhere and is treated like a cancel.
    // Clearing m_recent makes choice() use m_server again.
    if (!picked || (host.m_strName.empty() && host.m_strAddress.empty() && host.m_wComPort == 0)) {
        m_recent.reset();
        m_list->combo().setFocus();
        return;
    }
    // The host picked is connected to as a typed one would be: searched for, taking sessions.
    m_recent = host;
    m_bTyped = true;
    // Ends the dialog without OnOK or Validate, so m_server is not checked; choice() returns the
    // copy in m_recent.
    EndDialog(app::ui::IDOK);
}

bool CConnectDialog::Validate()
{
    // Kept from before the checks, since selecting an entry can change the field and the refusal
    // should name what the user typed.
    const std::string text = m_list->combo().currentText().toStdString();
    if (!itemSelected()) {
        m_bTyped = true;
        if (!ParseTyped(text, true)) {
            RefuseServer(text);
            return false;
        }
    }
    // If the field gives no server, the list is searched once more for the one already in
    // m_server. Only when both fail is the text refused.
    if (!GetSelectedServer(true, true) && !SelectCurrentServer(false, true, true)) {
        RefuseServer(text);
        return false;
    }
    if (m_server.availability == 0) {
        QApplication::beep();
        if (m_server.comPort == 0) {
            app::QWSMessageBox(connection::msg::format(connection::msg::kServerUnavailable, m_server.name, m_server.address),
                               msgbox::kOk);
            return false;
        }
        // A disabled port: on Retry it is probed again as the list is rebuilt.
        if (app::QWSMessageBox(connection::msg::format(connection::msg::kComUnavailable, m_server.name),
                               msgbox::kRetryCancel | msgbox::kIconExclamation) == msgbox::kIdRetry) {
            connection::cycleShell().ResetComStatus(m_server.comPort);
            RefreshList(true);
        }
        // Retry also returns false: the dialog stays open with the rebuilt list, and the user has
        // to press OK again.
        return false;
    }
    return true;
}

void CConnectDialog::OnOK()
{
    for (const connection::FoundServer &s : m_poller->found())
        session::trace("\n%s [%s:%u]", s.name.c_str(), s.address.c_str(), unsigned(s.port));
    // Must come before Validate, because defaultPort() reads this setting when the typed text
    // names no port.
    if (auto *r = item<QRadioButton>(kClassicPort))
        connection::cycleShell().setDefaultServerIsHostgate(r->isChecked());
    if (!Validate())
        return;
    // Reached only with an accepted choice; after a refusal the polling goes on and the list stays
    // fresh.
    m_poller->StopPolling();
    CServDlg::OnOK();
}

connection::ConnectChoice CConnectDialog::choice() const
{
    // A host from the recent list goes before anything in m_server, which OnRecent leaves as it
    // was.
    if (m_recent)
        return recentChoice(*m_recent);
    connection::ConnectChoice c;
    c.picked = !m_bTyped;
    c.server = m_server.name;
    c.address = m_server.address;
    // Only an account the user typed goes with the choice; a listed server takes the profile's
    // account only when it is the profile's own server.
    c.account = m_bTyped ? m_account : std::string();
    c.password = m_password;
    c.port = m_server.port;
    c.comPort = m_server.comPort;
    c.serverKind = m_server.kind;
    c.serverMode = m_server.mode;
    c.search = m_bTyped;
    c.available = m_server.availability != 0;
    c.version = m_server.version;
    return c;
}

} // namespace connection::ui
