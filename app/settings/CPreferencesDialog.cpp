// The connection preferences dialog; see CPreferencesDialog.h.
#include "app/settings/CPreferencesDialog.h"

#include "shell/QWSMessageBox.h"
#include "app/base/FrameIds.h"
#include "app/settings/CPWordEdit.h"
#include "app/widgets/CWaitWnd.h"
#include "app/widgets/DialogBanner.h"
#include "app/settings/SettingsStrings.h"
#include "session/profile/ProfileStore.h"

#include "support/LibraryBoxes.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <charconv>

namespace app::ui {

namespace {

// Each pair starts with a control id, here those of the server, account, password and printer
// number fields, and goes to the base class with its help number.
constexpr HelpPair kHelpIds[] = {{20103, 0x30100}, {1004, 0x30101}, {1006, 0x30102}, {1081, 0x30103}};

enum : int {
    kNetwork = 1039, kModem = 1040, kServer = 20103, kAccount = 1004, kPassword = 1006, kPasswordLabel = 1111,
    kLightsCurrent = 1030, kLightsEmulation = 1032, kLightsFixed = 1031, kCaps = 20222, kNum = 20223,
    kAutoDisconnect = 20208, kExitOnDisconnect = 1152, kExitWithout = 1153, kSafeDisconnection = 1238,
    kPrinter = 1081, kAllPrinting = 1161, kWinOnly = 1162, kClass = 1037, kPageLength = 1035, kLineLength = 20119,
    kCurrentPrinter = 1252, kOpenPreferences = 5059, kPhoneBook = 5061, kPrinterSetup = 5060, kTestPrinter = 5062
};

// Shown from the opening of the server list until OnServerCloseUp puts the idle message back.
constexpr unsigned kBrowsingStatus = 4012;

// The values' server fields in the form the base class takes. takeServer copies the same six
// fields back, so the two must be changed together.
connection::FoundServer serverOf(const session::profile::PreferenceValues &v)
{
    connection::FoundServer s;
    s.name = v.server;
    s.address = v.address;
    s.port = v.port;
    s.comPort = v.comPort;
    s.kind = v.serverKind;
    s.mode = v.serverMode;
    return s;
}

// In characters, for the account and the password alike.
constexpr size_t kLoginLimit = 8;

} // namespace

// The base class is built before the members, so it gets its server and account from the
// parameter, not from m_values.
CPreferencesDialog::CPreferencesDialog(const session::profile::PreferenceValues &values, std::string printerName,
                                       std::function<void()> openPreferences, QWidget *parent,
                                       std::function<void(const std::string &printer)> testPrinter,
                                       std::function<std::string()> printerSetup, PickDialEntry pickDialEntry)
    : CServDlg((RegisterSettingsStrings(), tpl::kConnectionPrefs), kServer, serverOf(values), values.account, kHelpIds,
               parent),
      m_values(values), m_printerName(std::move(printerName)), m_openPreferences(std::move(openPreferences)),
      m_testPrinter(std::move(testPrinter)), m_printerSetup(std::move(printerSetup)),
      m_pickDialEntry(std::move(pickDialEntry))
{
    // The helper becomes a child of the field, which therefore also deletes it.
    if (auto *password = item<QLineEdit>(kPassword))
        new CPWordEdit(password);
    if (auto *server = item<QComboBox>(kServer)) {
        // Editable, so that a server outside the list can be typed; NoInsert keeps Enter from
        // adding the typed text to the list.
        server->setEditable(true);
        server->setInsertPolicy(QComboBox::NoInsert);
        // The list's own window shows and hides as the list opens and closes.
        m_serverPopup = server->view()->window();
        m_serverPopup->installEventFilter(this);
    }
    for (int id : {kAccount, kPassword})
        if (auto *edit = item<QLineEdit>(id))
            edit->setMaxLength(int(kLoginLimit));
    if (auto *account = item<QLineEdit>(kAccount)) {
        // textEdited comes only from the user's typing, not from setText, so code that fills the
        // account must call the rule itself.
        connect(account, &QLineEdit::textEdited, this, [this] { applyAccountRule(); });
        account->installEventFilter(this);
    }
    if (auto *printer = item<QLineEdit>(kPrinter))
        connect(printer, &QLineEdit::textEdited, this, [this] { applyPrinterRule(); });
}

// The blanks at both ends are skipped, then the rest must be one whole number. " 42 " gives 42; "4
// 2", "42x", "+5" and a number too large for a long give none, while "-5" gives -5 and is left to
// the range check.
std::optional<long> CPreferencesDialog::FieldNumber(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const size_t last = text.find_last_not_of(" \t");
    long value = 0;
    const char *begin = text.data() + first, *end = text.data() + last + 1;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The conversion stops quietly at the first character that is no digit, so the end position
    // must be compared as well.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

bool CPreferencesDialog::FieldInRange(const std::string &text, long min, long max)
{
    // A blank field passes because these values are optional. With 1 to 64, "64" passes, and "65"
    // and "abc" do not.
    if (text.find_first_not_of(" \t") == std::string::npos)
        return true;
    const std::optional<long> value = FieldNumber(text);
    return value && *value >= min && *value <= max;
}

bool CPreferencesDialog::checked(int id) const
{
    // A missing control counts as not checked; the common button class lets this serve radio
    // buttons and check boxes.
    const auto *button = item<QAbstractButton>(id);
    return button && button->isChecked();
}

void CPreferencesDialog::enable(std::initializer_list<int> controls, bool on)
{
    for (int id : controls)
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(on);
}

// Fills the controls from m_values first and applies the enabling rules after that, because the
// rules read the controls and not the values.
bool CPreferencesDialog::OnInitDialog()
{
    CServDlg::OnInitDialog();
    RefreshList(true);
    session::profile::PreferenceValues &v = m_values;
    // A profile with no server name and COM port 3 shows "COM3" in the server field.
    if (v.server.empty() && v.comPort != 0)
        m_comLine = "COM" + std::to_string(v.comPort);
    if (auto *server = item<QComboBox>(kServer)) {
        // Drops the list's current item first, so that the field shows the profile's own server.
        server->setCurrentIndex(-1);
        server->setEditText(QString::fromStdString(m_comLine.empty() ? v.server : m_comLine));
    }
    // Read back from the field, so that takeServer later compares like with like.
    m_openingServerText = GetDlgItemText(kServer);
    // The two lock states count only with fixed lights (mode 2); in the other modes they start
    // cleared.
    if (v.lightMode != 2)
        v.capsOn = v.numOn = false;
    m_rememberedCaps = v.capsOn;
    m_rememberedNum = v.numOn;
    // A password without an account is dropped here, before it is remembered, so that typing an
    // account cannot bring it back.
    if (v.account.empty())
        v.password.clear();
    m_rememberedPassword = v.password;
    SetDlgItemText(kAccount, v.account);
    SetDlgItemText(kPassword, v.password);
    if (auto *lights = item<QRadioButton>(v.lightMode == 1 ? kLightsEmulation : v.lightMode == 2 ? kLightsFixed
                                                                                             : kLightsCurrent))
        lights->setChecked(true);
    if (auto *caps = item<QCheckBox>(kCaps))
        caps->setChecked(v.capsOn);
    if (auto *num = item<QCheckBox>(kNum))
        num->setChecked(v.numOn);
    for (auto [id, flag] : {std::pair{kAutoDisconnect, v.autoDisconnect},
                            std::pair{kExitOnDisconnect, v.exitOnDisconnect},
                            std::pair{kExitWithout, v.exitWithoutDisconnect},
                            std::pair{kSafeDisconnection, v.safeDisconnection}})
        if (auto *box = item<QCheckBox>(id))
            box->setChecked(flag);
    const bool hasPrinter = !v.printerNumber.empty();
    SetDlgItemText(kPrinter, v.printerNumber);
    // Without a printer, the three fields get the printer number's own text, which is empty then,
    // so they start blank.
    SetDlgItemText(kClass, hasPrinter ? (v.winOnly ? v.winOnlyPrinterClass : v.printerClass) : v.printerNumber);
    SetDlgItemText(kPageLength, hasPrinter ? v.pageLength : v.printerNumber);
    SetDlgItemText(kLineLength, hasPrinter ? v.lineLength : v.printerNumber);
    // Kept apart from the fields, so that the texts can appear once a printer number is typed, and
    // so that OnOK does not store blanks over them.
    m_savedClass = v.printerClass;
    m_savedPageLength = v.pageLength;
    m_savedLineLength = v.lineLength;
    if (auto *choice = item<QRadioButton>(v.winOnly ? kWinOnly : kAllPrinting))
        choice->setChecked(true);
    if (auto *kind = item<QRadioButton>(v.modem ? kModem : kNetwork))
        kind->setChecked(true);
    SetDlgItemText(kCurrentPrinter, m_printerName);
    // A button whose callback was not given stays disabled.
    enable({kPrinterSetup}, bool(m_printerSetup));
    if (QWidget *raw = GetDlgItem(kAllPrinting))
        raw->setToolTip(tr("The host's print data goes to the printer unchanged: the printer must understand "
                           "it, and its queue must take raw jobs. A queue that only takes documents (PDF) "
                           "needs \"Windows only\", which renders the job for it."));
    applyAccountRule();
    applyLightsRule();
    // Set directly, not through applyPrinterRule: that would take fields still enabled without a
    // printer number for a number just deleted, and save their blank texts over the profile's.
    enable({kAllPrinting, kWinOnly, kClass, 1112, kPageLength, 1114, kLineLength, 1115}, hasPrinter);
    enable({kSafeDisconnection}, !checked(kExitWithout));
    applyConnectionKindRule();
    applyPrinterTestRule();
    AttachTopBanner(this, ids::kConnectionTitle, QStyle::SP_DriveNetIcon);
    return true;
}

// Runs at every edit of the account. Emptying the account moves the password aside and clears its
// field; the first character typed again brings it back. Further edits change nothing, because the
// password field is then already in the right state.
void CPreferencesDialog::applyAccountRule()
{
    const bool hasAccount = !GetDlgItemText(kAccount).empty();
    auto *password = item<QLineEdit>(kPassword);
    if (password && !hasAccount && !password->text().isEmpty()) {
        // Must come before the clearing, which would otherwise lose the password.
        m_rememberedPassword = password->text().toStdString();
        password->clear();
    } else if (password && hasAccount && password->text().isEmpty()) {
        password->setText(QString::fromStdString(m_rememberedPassword));
    }
    enable({kPassword, kPasswordLabel}, hasAccount);
}

// The boxes show states only with fixed lights; otherwise they are cleared and their states kept
// in the remembered pair.
void CPreferencesDialog::applyLightsRule()
{
    const bool fixed = checked(kLightsFixed);
    auto *caps = item<QCheckBox>(kCaps);
    auto *num = item<QCheckBox>(kNum);
    if (caps && num) {
        if (fixed) {
            caps->setChecked(m_rememberedCaps);
            num->setChecked(m_rememberedNum);
        } else if (caps->isEnabled()) {
            m_rememberedCaps = caps->isChecked();
            m_rememberedNum = num->isChecked();
            caps->setChecked(false);
            num->setChecked(false);
        }
    }
    // Last, because the test above reads the boxes' enabled state from before the change.
    enable({kCaps, kNum}, fixed);
}

void CPreferencesDialog::applyPrinterRule()
{
    const bool hasPrinter = !GetDlgItemText(kPrinter).empty();
    auto *classField = item<QLineEdit>(kClass);
    // The class field's enabled state tells whether there was a printer number before this edit,
    // so texts are saved or brought back only when the number appears or disappears, not at each
    // digit.
    const bool fieldsOn = classField && classField->isEnabled();
    if (hasPrinter && !fieldsOn) {
        SetDlgItemText(kClass, checked(kWinOnly) ? m_values.winOnlyPrinterClass : m_savedClass);
        SetDlgItemText(kPageLength, m_savedPageLength);
        SetDlgItemText(kLineLength, m_savedLineLength);
    } else if (!hasPrinter && fieldsOn) {
        m_savedPageLength = GetDlgItemText(kPageLength);
        m_savedLineLength = GetDlgItemText(kLineLength);
        // Only the class for unchanged printing is saved here; the Windows-only class has its own
        // value and must not overwrite it.
        if (!checked(kWinOnly))
            m_savedClass = GetDlgItemText(kClass);
        for (int id : {kClass, kPageLength, kLineLength})
            SetDlgItemText(id, "");
    }
    // Changed only at the end, since the next call takes this state as the previous one.
    enable({kAllPrinting, kWinOnly, kClass, 1112, kPageLength, 1114, kLineLength, 1115}, hasPrinter);
}

// The test renders on the printer as Windows-only printing does.
void CPreferencesDialog::applyPrinterTestRule()
{
    enable({kTestPrinter}, m_testPrinter && !m_printerName.empty() && checked(kWinOnly));
}

// Switches the controls between a network server and a modem entry. It reads the radio buttons and
// the dial entry anew, so it can be called after any change to either.
void CPreferencesDialog::applyConnectionKindRule()
{
    const bool network = !checked(kModem);
    enable({kOpenPreferences}, bool(m_openPreferences));
    enable({1193, kServer}, network);
    // The settings of a COM port the server field names, before its line opens.
    enable({kComSettings}, network && (m_namedComPort != 0 || (itemSelected() && m_server.comPort != 0)));
    // A modem entry comes from the phone book; without one, or the book, the choice cannot be made.
    enable({kModem}, m_values.dialEntry.has_value() || m_values.modem || m_pickDialEntry);
    enable({1197, 1198, 1005, 1007}, !network);
    enable({kPhoneBook}, !network && m_pickDialEntry);
    // Without a dial entry, both texts are blank.
    SetDlgItemText(1005, m_values.dialEntry ? m_values.dialEntry->name : "");
    SetDlgItemText(1007, m_values.dialEntry ? m_values.dialEntry->phone : "");
}

void CPreferencesDialog::OnCommand(int id)
{
    switch (id) {
    case kNetwork:
    case kModem:
        applyConnectionKindRule();
        break;
    case kLightsCurrent:
    case kLightsEmulation:
    case kLightsFixed:
        applyLightsRule();
        break;
    case kAllPrinting:
    case kWinOnly:
        // Each printing choice has a class of its own, so the field must follow the choice.
        SetDlgItemText(kClass, checked(kWinOnly) ? m_values.winOnlyPrinterClass : m_savedClass);
        applyPrinterRule();
        applyPrinterTestRule();
        break;
    case kTestPrinter:
        if (m_testPrinter)
            m_testPrinter(m_printerName);
        break;
    case kPrinterSetup:
        if (m_printerSetup) {
            // The test button depends on the printer name, so its rule runs again after the
            // set-up.
            m_printerName = m_printerSetup();
            SetDlgItemText(kCurrentPrinter, m_printerName);
            applyPrinterTestRule();
        }
        break;
    case kExitWithout:
        enable({kSafeDisconnection}, !checked(kExitWithout));
        break;
    case kOpenPreferences:
        if (m_openPreferences)
            m_openPreferences();
        break;
    case kPhoneBook:
        OnPhoneBook();
        break;
    default:
        // Whatever is not handled here belongs to the connect dialog's own controls.
        CServDlg::OnCommand(id);
        break;
    }
}

// Watches the account field and the server list's window. The events are only observed: each still
// goes to the base class, whose answer is returned.
bool CPreferencesDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GetDlgItem(kAccount) && event->type() == QEvent::FocusIn)
        OnAccountFocus();
    else if (watched == m_serverPopup && event->type() == QEvent::Show)
        OnServerDropDown();
    else if (watched == m_serverPopup && event->type() == QEvent::Hide)
        OnServerCloseUp();
    return CServDlg::eventFilter(watched, event);
}

// An empty account offers the one the session logged in with, ready to be typed over.
void CPreferencesDialog::OnAccountFocus()
{
    auto *account = item<QLineEdit>(kAccount);
    if (!account || !account->text().isEmpty() || m_values.loggedInAccount.empty())
        return;
    // Selected whole, so that the first key typed replaces the offer.
    account->setText(QString::fromStdString(m_values.loggedInAccount));
    account->selectAll();
    // setText does not raise textEdited, so the rule is called by hand to enable the password
    // field.
    applyAccountRule();
}

void CPreferencesDialog::OnServerDropDown()
{
    GetSelectedServer(true, false);
    SetStatusTextId(kBrowsingStatus);
    // Polling lasts while the list is open; OnServerCloseUp ends it, and so does OnOK once the
    // printer fields pass.
    poller().PollServers(true);
}

void CPreferencesDialog::OnServerCloseUp()
{
    GetSelectedServer(false, false);
    SetStatusTextId(kIdleMessage);
    poller().StopPolling();
}

void CPreferencesDialog::OnPhoneBook()
{
    if (!m_pickDialEntry)
        return;
    const std::optional<session::profile::DialEntryChoice> chosen =
        m_pickDialEntry(m_values.dialEntry, m_values.phoneBook);
    // When nothing was chosen, the earlier entry and book stay.
    if (chosen) {
        m_values.dialEntry = chosen->entry;
        m_values.phoneBook = chosen->phoneBook;
    }
    applyConnectionKindRule();
}

bool CPreferencesDialog::takeServer()
{
    session::profile::PreferenceValues &v = m_values;
    const std::string typed = GetDlgItemText(kServer);
    // The server shown at the opening, left as it was, stays what it was: its name need not be
    // one the resolver knows.
    if (!itemSelected() && session::profile::equalsNoCase(typed, m_openingServerText))
        return true;
    if (!GetSelectedServer(true, true)) {
        RefuseServer(typed);
        return false;
    }
    // The values are written only after the server was accepted, so a refused name leaves the
    // earlier server whole.
    const connection::FoundServer &chosen = selected();
    v.server = chosen.name;
    v.address = chosen.address;
    v.port = chosen.port;
    v.comPort = chosen.comPort;
    v.serverKind = chosen.kind;
    v.serverMode = chosen.mode;
    return true;
}

bool CPreferencesDialog::validatePrinterFields()
{
    // The fields are checked in this order, and the first bad one gives its message and takes the
    // focus, so the user sees one message at a time. Blank fields pass.
    const struct {
        int id;
        long min, max;
        unsigned message;
    } rules[] = {{kPrinter, 1, 64, ids::kBadPrinter},
                 {kClass, 0, 255, ids::kBadPrinterClass},
                 {kPageLength, 1, 256, ids::kBadPageLength},
                 {kLineLength, 1, 256, ids::kBadLineLength}};
    for (const auto &rule : rules)
        if (!FieldInRange(GetDlgItemText(rule.id), rule.min, rule.max)) {
            QWSMessageBox(rule.message, msgbox::kOk);
            if (QWidget *w = GetDlgItem(rule.id))
                w->setFocus();
            return false;
        }
    return true;
}

// Checks first, then copies the controls into m_values, which the caller reads through values(). A
// bad printer field or a refused server returns early and leaves the dialog open.
void CPreferencesDialog::OnOK()
{
    if (!validatePrinterFields())
        return;
    poller().StopPolling();
    session::profile::PreferenceValues &v = m_values;
    v.modem = checked(kModem);
    // A modem connection skips the server field, so the profile's server values stay as they were.
    if (!v.modem && !takeServer())
        return;
    v.winOnly = checked(kWinOnly);
    v.account = GetDlgItemText(kAccount);
    v.password = GetDlgItemText(kPassword);
    // The reverse of the choice in OnInitDialog: 2 fixed, 1 emulation, 0 current.
    v.lightMode = checked(kLightsFixed) ? 2 : checked(kLightsEmulation) ? 1 : 0;
    v.capsOn = checked(kCaps);
    v.numOn = checked(kNum);
    v.autoDisconnect = checked(kAutoDisconnect);
    v.exitOnDisconnect = checked(kExitOnDisconnect);
    v.exitWithoutDisconnect = checked(kExitWithout);
    v.safeDisconnection = checked(kSafeDisconnection);
    v.printerNumber = GetDlgItemText(kPrinter);
    const std::string classText = GetDlgItemText(kClass);
    if (v.winOnly)
        v.winOnlyPrinterClass = classText;
    else
        v.printerClass = classText.empty() ? m_savedClass : classText;
    const std::string page = GetDlgItemText(kPageLength), line = GetDlgItemText(kLineLength);
    v.pageLength = page.empty() ? m_savedPageLength : page;
    v.lineLength = line.empty() ? m_savedLineLength : line;
    EndDialog(IDOK);
}

} // namespace app::ui
