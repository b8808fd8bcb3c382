/*
 * Edits one phone book entry and places its call. OnInitDialog fills the controls from the
 * constructor's copy of the entry, and a later change of number, area, country or device runs
 * UpdateControls, which rebuilds the dialable number and decides whether OK is enabled. Dial
 * applies the edits, hands that number to a modal CDialing and takes the entry back from it. Of
 * the three copies, m_entry is the working one, m_applied the last one accepted and m_starting the
 * one the dialog opened with.
 */
#include "serial/ui/CDialerDlg.h"

#include "serial/ui/CDialing.h"
#include "serial/ui/DialDialogs.h"

#include "shell/QWSMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace serial::ui {
namespace {

// Enabled only while the number is dialed with its country and area code.
constexpr int kCountryControls[] = {1009, 1003, 1007, 1017, 1016, 1000, 1013, 1006, 1014};

QString qs(const std::string &s) { return QString::fromStdString(s); }

} // namespace

// Select mode overrides both dialing at once and number focus. The comma expression registers the
// templates before the base class receives the template id.
CDialerDlg::CDialerDlg(const phonebook::CDialEntry *entry, bool dial, bool focusNumber, bool selectMode,
                       DialerBackend &backend, DialOptions options, unsigned templateId, QWidget *parent)
    : CTemplateDlg((RegisterDialDialogs(), templateId), parent), m_entry(entry ? *entry : phonebook::CDialEntry{}),
      m_applied(m_entry), m_starting(m_entry), m_backend(backend), m_options(options),
      m_bDialAtOnce(dial && !selectMode), m_bFocusNumber(focusNumber && !selectMode), m_bSelectMode(selectMode)
{
}

CDialerDlg::~CDialerDlg() = default;

// The attribute must be set before the base class shows the window; the modal loop then runs
// unseen, and the timer from OnInitDialog starts the call in it.
int CDialerDlg::DoModal()
{
    // Dialing at once shows only the progress; without a number the dialog asks for one.
    if (m_bDialAtOnce && !m_entry.phone.empty())
        setAttribute(Qt::WA_DontShowOnScreen, true);
    return CTemplateDlg::DoModal();
}

bool CDialerDlg::OnInitDialog()
{
    CTemplateDlg::OnInitDialog();
    const DialLocation location = m_backend.currentLocation();
    m_countries = m_backend.countries();
    // A country code of -1 stands for none chosen and is replaced by the current location's.
    if (m_entry.countryCode == -1)
        m_entry.countryCode = int32_t(location.country);
    FillLocations();
    if (auto *c = item<QComboBox>(kLocation))
        QObject::connect(c, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index < 0 || m_bFillingLocations)
                return;
            m_backend.selectLocation(size_t(index));
            SetDlgItemText(kCard, m_backend.currentLocation().callingCard);
            UpdateControls();
        });
    if (auto *c = item<QComboBox>(kCountry)) {
        int selected = 0;
        for (size_t i = 0; i < m_countries.size(); ++i) {
            c->addItem(QStringLiteral("%1 (%2)").arg(qs(m_countries[i].name)).arg(m_countries[i].code));
            if (int32_t(m_countries[i].code) == m_entry.countryCode)
                selected = int(i);
        }
        c->setCurrentIndex(selected);
        QObject::connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    }
    if (auto *c = item<QComboBox>(kDevice)) {
        int selected = 0;
        const std::vector<std::string> devices = m_backend.deviceNames();
        for (size_t i = 0; i < devices.size(); ++i) {
            c->addItem(qs(devices[i]));
            if (devices[i] == m_entry.deviceName)
                selected = int(i);
        }
        c->setCurrentIndex(selected);
        if (m_entry.deviceName.empty() && !devices.empty())
            m_entry.deviceName = devices.front();
        QObject::connect(c, &QComboBox::currentIndexChanged, this, [this] { OnDeviceChanged(); });
    }
    if (m_entry.areaCode.empty())
        m_entry.areaCode = location.areaCode;
    SetDlgItemText(kName, m_entry.name);
    SetDlgItemText(kNumber, m_entry.phone);
    SetDlgItemText(kArea, m_entry.areaCode);
    if (auto *b = item<QCheckBox>(kUseCountry)) {
        b->setChecked(m_entry.useCountryCode != 0);
        QObject::connect(b, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    }
    if (auto *b = item<QCheckBox>(kQcom)) {
        b->setChecked(m_entry.qcom != 0);
        b->setVisible(m_options.allowQcom);
        b->setEnabled(m_options.allowQcom);
    }
    // Connected after the texts are set, so filling the fields does not run UpdateControls each
    // time.
    for (int id : {kNumber, kArea})
        if (auto *e = item<QLineEdit>(id))
            QObject::connect(e, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // Taken after the defaults above, so a country, area code or modem filled in here does not
    // make IsEntryApplied report an edit.
    m_applied = m_starting = m_entry;
    UpdateControls();
    if (m_bDialAtOnce)
        QTimer::singleShot(0, this, [this] { OnDeferredDial(); });
    if (m_bFocusNumber)
        QTimer::singleShot(0, this, [this] {
            if (QWidget *w = GetDlgItem(kNumber))
                w->setFocus();
        });
    if (auto *nested = dynamic_cast<CDialerDlg *>(parentWidget()))
        nested->hide();
    return true;
}

// The check box decides where the template has one; otherwise the entry's own flag does.
bool CDialerDlg::useCountry() const
{
    const auto *b = item<QCheckBox>(kUseCountry);
    return b ? b->isChecked() : m_entry.useCountryCode != 0;
}

void CDialerDlg::UpdateControls()
{
    for (int id = kFirstKey; id <= kLastKey; ++id)
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(!m_bDialing);
    for (int id : {kApply, kLineConfig})
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(!m_bDialing);
    for (int id : kCountryControls)
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(useCountry());
    UpdateOkButton();
    // OK is the button that dials, so select mode keeps it off and moves the default, which Enter
    // presses, to Cancel.
    if (m_bSelectMode) {
        if (auto *ok = item<QPushButton>(app::ui::IDOK)) {
            ok->setEnabled(false);
            ok->setDefault(false);
        }
        if (auto *cancel = item<QPushButton>(app::ui::IDCANCEL))
            cancel->setDefault(true);
    }
}

// Builds the address and has the backend translate it for the chosen modem. With the country in
// use, code 49, area 30 and number 5551234 give "+49 (30) 5551234", or "+49 5551234" when the area
// is empty; otherwise the number goes in as typed. m_dialable is cleared first, so an empty
// number, an empty country list, a missing modem or a failed translation leaves nothing to dial
// and OK disabled.
void CDialerDlg::UpdateNumberPreview()
{
    m_dialable.clear();
    const std::string number = GetDlgItemText(kNumber);
    if (number.empty()) {
        SetDlgItemText(kDisplay, "");
        return;
    }
    std::string address = number;
    if (useCountry()) {
        const auto *c = item<QComboBox>(kCountry);
        if (!c || c->count() == 0)
            return;
        address = '+';
        if (c->currentIndex() >= 0 && size_t(c->currentIndex()) < m_countries.size())
            address += std::to_string(m_countries[size_t(c->currentIndex())].code);
        if (const std::string area = GetDlgItemText(kArea); !area.empty())
            address += " (" + area + ")";
        address += " " + number;
    }
    std::string displayable, dialable;
    const auto *device = item<QComboBox>(kDevice);
    const std::string deviceName = device ? device->currentText().toStdString() : m_entry.deviceName;
    if (!deviceName.empty() && m_backend.translate(address, deviceName, displayable, dialable)) {
        SetDlgItemText(kDisplay, displayable);
        m_dialable = dialable;
    } else {
        SetDlgItemText(kDisplay, "");
    }
}

// A template without the preview field gets no translation: the typed number itself is what will
// be dialed. Dial relies on m_dialable being current, so whatever affects the number has to come
// through here.
void CDialerDlg::UpdateOkButton()
{
    const bool preview = GetDlgItem(kDisplay) != nullptr;
    if (preview)
        UpdateNumberPreview();
    else
        m_dialable = GetDlgItemText(kNumber);
    if (QWidget *ok = GetDlgItem(app::ui::IDOK))
        ok->setEnabled(!m_bDialing && !m_bSelectMode && !m_dialable.empty() &&
                       !GetDlgItemText(preview ? kDisplay : kNumber).empty());
}

// Fields whose control the template lacks keep the value already in the entry, so the same code
// serves both templates.
void CDialerDlg::ControlsToEntry(phonebook::CDialEntry &entry) const
{
    if (const auto *c = item<QComboBox>(kCountry); c && c->currentIndex() >= 0 &&
                                                   size_t(c->currentIndex()) < m_countries.size())
        entry.countryCode = int32_t(m_countries[size_t(c->currentIndex())].code);
    if (GetDlgItem(kName))
        entry.name = GetDlgItemText(kName);
    if (GetDlgItem(kNumber))
        entry.phone = GetDlgItemText(kNumber);
    if (GetDlgItem(kArea))
        entry.areaCode = GetDlgItemText(kArea);
    if (GetDlgItem(kUseCountry))
        entry.useCountryCode = useCountry() ? 1 : 0;
    if (const auto *b = item<QCheckBox>(kQcom))
        entry.qcom = b->isChecked() ? 1 : 0;
    if (const auto *c = item<QComboBox>(kDevice); c && c->count() > 0)
        entry.deviceName = c->currentText().toStdString();
}

void CDialerDlg::OnApply()
{
    ControlsToEntry(m_entry);
    m_applied = m_entry;
}

void CDialerDlg::OnDeviceChanged()
{
    if (const auto *c = item<QComboBox>(kDevice))
        m_entry.deviceName = c->currentText().toStdString();
    UpdateControls();
}

phonebook::DeviceRecord *CDialerDlg::deviceRecord()
{
    return m_options.deviceRecord && !m_entry.deviceName.empty() ? m_options.deviceRecord(m_entry.deviceName) : nullptr;
}

// Inserts the first character of the key's label, so a label "2 ABC" types 2. It goes in at the
// cursor, replacing a selection, and the text change refreshes the preview.
void CDialerDlg::OnKeypad(int id)
{
    const auto *key = item<QPushButton>(id);
    auto *number = item<QLineEdit>(kNumber);
    if (!key || !number || key->text().isEmpty())
        return;
    number->insert(key->text().left(1));
    number->setFocus();
}

void CDialerDlg::OnCommand(int id)
{
    if (id == kApply) {
        OnApply();
    } else if (id == kLineConfig) {
        if (!m_bDialing) {
            // The record is looked up by m_entry's device name, so the controls are read first.
            ControlsToEntry(m_entry);
            if (phonebook::DeviceRecord *record = deviceRecord())
                m_backend.editLineConfiguration(*record, this);
        }
        UpdateControls();
    } else if (id == kProperties) {
        if (!m_bDialing && m_backend.editDialingProperties(this))
            FillLocations();
        // Runs even without a change of location, so that the preview is translated again.
        UpdateControls();
    } else if (id >= kFirstKey && id <= kLastKey) {
        OnKeypad(id);
    } else {
        CTemplateDlg::OnCommand(id);
    }
}

void CDialerDlg::FillLocations()
{
    if (auto *c = item<QComboBox>(kLocation)) {
        // Adding the first item to an empty combo makes it current, which signals index 0. Without
        // this flag the handler would select that location in the backend, and the current index
        // read below would no longer be the user's.
        m_bFillingLocations = true;
        c->clear();
        for (const std::string &name : m_backend.locationNames())
            c->addItem(qs(name));
        c->setCurrentIndex(int(m_backend.currentLocationIndex()));
        m_bFillingLocations = false;
    }
    SetDlgItemText(kCard, m_backend.currentLocation().callingCard);
}

void CDialerDlg::OnDeferredDial()
{
    if (!m_bDialAtOnce)
        return;
    if (!m_entry.phone.empty()) {
        if (QWidget *ok = GetDlgItem(app::ui::IDOK))
            ok->setFocus();
        Dial(true);
    } else if (QWidget *w = GetDlgItem(kNumber)) {
        w->setFocus();
    }
}

// Makes one call attempt from the current controls. The edits are applied first, so they are kept
// even if the call fails. With nothing dialable no attempt is made, and the code falls through to
// the same ending as a failed call.
void CDialerDlg::Dial(bool hidden)
{
    OnApply();
    std::string displayable = GetDlgItem(kDisplay) ? GetDlgItemText(kDisplay) : m_entry.phone;
    m_bAborted = false;
    if (!m_dialable.empty() && !displayable.empty()) {
        CDialing dialing(m_entry, deviceRecord(), displayable, m_dialable, m_backend, false, this);
        // Points to a local object and is valid only during DoModal; OnCancel uses it to reach the
        // running call.
        m_pDialing = &dialing;
        m_bDialing = true;
        UpdateControls();
        if (hidden)
            hide();
        const int rc = dialing.DoModal();
        m_pDialing = nullptr;
        m_bDialing = false;
        m_bAborted = dialing.IsAborted();
        m_entry = m_applied = dialing.CopyEntry();
        if (rc == 1) {
            m_bConnected = true;
            EndDialog(1);
            return;
        }
    }
    // A dialog that dialed at once has nothing to return to, and one cancelled during the call was
    // asked to close; otherwise it stays open for another try.
    if (hidden || m_bCancelAfterDialing)
        EndDialog(2);
    else
        UpdateControls();
}

// During a call a confirmed cancel only raises the abort. The dialog cannot close yet, because
// Dial is still waiting for CDialing; m_bCancelAfterDialing makes Dial end it afterwards.
void CDialerDlg::OnCancel()
{
    if (m_bDialing) {
        if (app::QWSMessageBox(DialText(kMsgCancelDialing), msgbox::kYesNo | msgbox::kDefButton2) == msgbox::kIdYes) {
            m_bAborted = m_bCancelAfterDialing = true;
            if (m_pDialing)
                m_pDialing->OnAbort();
        }
        return;
    }
    phonebook::CDialEntry scratch = m_entry;
    ControlsToEntry(scratch);
    if (!phonebook::IsEqual(scratch, m_applied)) {
        // Skips the question when there is nothing worth keeping: no name if the dialog was opened
        // with number focus, otherwise no number either now or in the applied entry. Erasing an
        // applied 5551234 therefore still asks.
        const bool empty = m_bFocusNumber ? scratch.name.empty() : scratch.phone.empty() && m_applied.phone.empty();
        if (!empty && app::QWSMessageBox(DialText(kMsgKeepChanges), msgbox::kYesNo) == msgbox::kIdYes)
            m_entry = m_applied = scratch;
    }
    EndDialog(app::ui::IDCANCEL);
}

} // namespace serial::ui
