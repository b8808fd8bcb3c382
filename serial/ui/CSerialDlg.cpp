/*
 * Edits a copy of one COM port's DCB, along with the port's device and its disabled flag.
 * OnInitDialog turns the DCB into positions in the controls, and OnOK turns the positions back
 * into DCB values through the same tables. The radio groups pass through DoDataExchange, while the
 * speed list and the device box are read and filled directly. setDevice has to be called before
 * the dialog is initialised, because that is when the box is filled. The disabled flag follows
 * each click; the other values are collected on OK.
 */
#include "serial/ui/CSerialDlg.h"

#include "serial/DcbTexts.h"
#include "serial/ui/SerialDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

namespace serial::ui {
namespace {

// Context help of the controls.
constexpr app::ui::HelpPair kHelpIds[] = {
    {1039, 0x5040F}, {1040, 0x50410}, {1042, 0x50412}, {1043, 0x50413}, {1127, 0x50467},
    {1044, 0x50414}, {1045, 0x50415}, {100, 0x50064},  {101, 0x50065},  {1125, 0x50465},
    {1126, 0x50466}, {1230, 0x504CE}, {1233, 0x504D1}, {1232, 0x504D0}, {1231, 0x50467},
};

// The settings controls the disable box turns off.
constexpr int kSettings[] = {1039, 1040, 1042, 1043, 1125, 1126, 1044, 1045, 100, 101, CSerialDlg::kSpeedList,
                             CSerialDlg::kDevice};

constexpr size_t kDefaultSpeed = 6; // 9600

} // namespace

// The comma expression registers the templates before the base class is constructed with the
// template number.
CSerialDlg::CSerialDlg(const DCB *dcb, unsigned port, QWidget *parent)
    : CGeneralDlg((RegisterSerialDialogs(), kTemplate), kHelpIds, parent), m_nPort(port)
{
    if (dcb)
        m_dcb = *dcb;
    else
        SetDefaultDcb(m_dcb);
}

void CSerialDlg::setDevice(std::string device, std::vector<std::string> choices)
{
    m_device = std::move(device);
    m_devices = std::move(choices);
}

bool CSerialDlg::OnInitDialog()
{
    // Any size other than 7 becomes position 1, which OnOK writes back as 8.
    m_nWordLength = m_dcb.ByteSize == 7 ? 0 : 1;
    m_nParity = ParityText(m_dcb).position;
    int code = FlowControlCode(m_dcb);
    if (code < 0) {
        // An XON/XOFF pair this program does not know: the port runs without it.
        m_dcb.fInX = false;
        code = 0;
    }
    m_nProtocol = int(ProtocolOfCode(code));
    m_nSpeed = SpeedText(m_dcb).position;
    // A speed outside the table falls back to the default in the DCB as well as in the position,
    // so both agree even if no row is read later.
    if (m_nSpeed < 0) {
        m_nSpeed = int(kDefaultSpeed);
        m_dcb.BaudRate = kSpeeds[kDefaultSpeed].baud;
    }
    // Rows follow the order of kSpeeds, and OnOK relies on that when it uses the row as a table
    // index.
    if (auto *list = item<QListWidget>(kSpeedList)) {
        list->clear();
        for (const SpeedEntry &s : kSpeeds)
            list->addItem(QString::fromLatin1(s.text.data(), qsizetype(s.text.size())));
        list->setCurrentRow(m_nSpeed);
        list->scrollToItem(list->item(m_nSpeed), QAbstractItemView::PositionAtTop);
    }
    CGeneralDlg::OnInitDialog();
    // The box's own text is the format of its label.
    if (auto *box = item<QCheckBox>(kDisable)) {
        box->setText(box->text().arg(m_nPort));
        box->setChecked(m_bDisabled);
        QObject::connect(box, &QCheckBox::clicked, this, [this] { OnCommand(kDisable); });
    }
    if (auto *devices = item<QComboBox>(kDevice)) {
        devices->clear();
        for (const std::string &d : m_devices)
            devices->addItem(QString::fromStdString(d));
        // This comes after the items, because adding the first one to an empty box selects it and
        // would replace the text.
        devices->setEditText(QString::fromStdString(m_device));
    }
    enableSettings();
    return true;
}

void CSerialDlg::DoDataExchange(app::ui::DataExchange &dx)
{
    DDX_Radio(dx, kFirstWordLength, m_nWordLength);
    DDX_Radio(dx, kFirstParity, m_nParity);
    DDX_Radio(dx, kFirstProtocol, m_nProtocol);
}

void CSerialDlg::OnCommand(int id)
{
    if (id == kDisable) {
        if (auto *box = item<QCheckBox>(kDisable))
            m_bDisabled = box->isChecked();
        enableSettings();
        return;
    }
    CGeneralDlg::OnCommand(id);
}

// The disable box is not in kSettings, so it stays usable and can turn the settings on again.
void CSerialDlg::enableSettings()
{
    for (const int id : kSettings)
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(!m_bDisabled);
}

// When the exchange fails the dialog stays open and the DCB is untouched.
void CSerialDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    m_dcb.ByteSize = uint8_t(7 + (m_nWordLength == 0 ? 0 : 1));
    // No parity chosen keeps the one the port had.
    if (m_nParity >= 0 && size_t(m_nParity) < kParities.size()) {
        m_dcb.Parity = kParities[size_t(m_nParity)].value;
        m_dcb.fParity = m_dcb.Parity != NOPARITY;
    }
    SetProtocol(m_dcb, m_nProtocol >= 0 && m_nProtocol <= 3 ? Protocol(m_nProtocol) : Protocol::None);
    // Without a selected row the DCB keeps the speed it had.
    if (auto *list = item<QListWidget>(kSpeedList); list && list->count() > 0 && list->currentRow() >= 0)
        m_dcb.BaudRate = kSpeeds[size_t(list->currentRow())].baud;
    if (auto *devices = item<QComboBox>(kDevice))
        m_device = devices->currentText().trimmed().toStdString();
    EndDialog(app::ui::IDOK);
}

} // namespace serial::ui
