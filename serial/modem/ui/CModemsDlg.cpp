/*
 * Edits a copy of the modem list, one modem at a time. m_current is the row whose values the
 * fields hold, or -1 for none. takeFields checks the fields and puts them back into m_modems
 * before another row is shown, a modem is added or OK closes the dialog; a refusal stops that
 * action. fillList and show block the list's signals, so that only a selection made by the user
 * runs the row handler.
 */
#include "serial/modem/ui/CModemsDlg.h"

#include "serial/modem/ModemList.h"
#include "serial/modem/ui/ModemDialogs.h"

#include "shell/QWSMessageBox.h"

#include <QComboBox>
#include <QListWidget>

#include <QSignalBlocker>

#include <algorithm>
#include <array>

namespace serial::modem::ui {
namespace {

constexpr app::ui::HelpPair kHelpIds[] = {{CModemsDlg::kList, 0}};
// The drop-down list is filled in this order, so its index is also the index here.
constexpr std::array<unsigned, 6> kSpeeds{9600, 19200, 38400, 57600, 115200, 230400};

QString text(const std::string &s) { return QString::fromStdString(s); }

} // namespace

CModemsDlg::CModemsDlg(std::vector<ModemDevice> modems, QWidget *parent)
    : CGeneralDlg((RegisterModemDialogs(), kTemplate), kHelpIds, parent), m_modems(std::move(modems))
{
}

bool CModemsDlg::OnInitDialog()
{
    if (auto *speeds = item<QComboBox>(kSpeed))
        for (unsigned s : kSpeeds)
            speeds->addItem(QString::number(s));
    fillList();
    if (auto *list = item<QListWidget>(kList))
        QObject::connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
            if (row == m_current)
                return;
            if (!takeFields()) {
                // The modem shown stays until it can be kept.
                const QSignalBlocker quiet(list);
                list->setCurrentRow(m_current);
                return;
            }
            // The name may have been edited, so the rows are built again before the new one is
            // shown.
            fillList();
            show(row);
        });
    show(m_modems.empty() ? -1 : 0);
    return CGeneralDlg::OnInitDialog();
}

void CModemsDlg::fillList()
{
    auto *list = item<QListWidget>(kList);
    if (!list)
        return;
    const QSignalBlocker quiet(list);
    // Read before clear(), which loses the selection.
    const int row = list->currentRow();
    list->clear();
    for (const ModemDevice &m : m_modems)
        list->addItem(text(m.name));
    list->setCurrentRow(row);
}

void CModemsDlg::show(int row)
{
    // A row outside the list becomes -1, which empties and disables the fields.
    m_current = row >= 0 && size_t(row) < m_modems.size() ? row : -1;
    const ModemDevice shown = m_current >= 0 ? m_modems[size_t(m_current)] : ModemDevice{};
    SetDlgItemText(kName, shown.name);
    SetDlgItemText(kDevice, shown.tty);
    SetDlgItemText(kInit, shown.init);
    if (auto *speeds = item<QComboBox>(kSpeed)) {
        const auto at = std::find(kSpeeds.begin(), kSpeeds.end(), shown.speed);
        // Index 4 is 115200. A modem with a speed that is not offered is shown with it, and
        // takeFields then stores it.
        speeds->setCurrentIndex(at == kSpeeds.end() ? 4 : int(at - kSpeeds.begin()));
    }
    for (int id : {kName, kDevice, kInit, kSpeed, kRemove})
        if (QWidget *w = GetDlgItem(id))
            w->setEnabled(m_current >= 0);
    if (auto *list = item<QListWidget>(kList)) {
        const QSignalBlocker quiet(list);
        list->setCurrentRow(m_current);
    }
}

bool CModemsDlg::takeFields()
{
    // With no modem shown there is nothing to check, so Add and OK go ahead.
    if (m_current < 0)
        return true;
    // The changes go into a copy, so a refused edit leaves the list as it was.
    ModemDevice m = m_modems[size_t(m_current)];
    m.name = GetDlgItemText(kName);
    m.tty = GetDlgItemText(kDevice);
    m.init = GetDlgItemText(kInit);
    if (auto *speeds = item<QComboBox>(kSpeed); speeds && speeds->currentIndex() >= 0)
        m.speed = kSpeeds[size_t(speeds->currentIndex())];
    if (const std::string why = CheckModem(m, m_modems, size_t(m_current)); !why.empty()) {
        app::QWSMessageBox("The modem cannot be kept: " + why + ".", msgbox::kOk);
        // The field to focus is picked from the wording: a reason with "named" in it leads to the
        // name, so CheckModem's texts matter here.
        if (QWidget *w = GetDlgItem(m.name.empty() || why.find("named") != std::string::npos ? kName : kDevice))
            w->setFocus();
        return false;
    }
    m_modems[size_t(m_current)] = std::move(m);
    return true;
}

void CModemsDlg::OnCommand(int id)
{
    if (id == kAdd) {
        if (!takeFields() || m_modems.size() >= kMaxModems)
            return;
        ModemDevice fresh;
        // FindDeviceByName gives the list's size for a free name, which ends the loop. With the
        // two modems "Home" and "Modem 3", n starts at 3, "Modem 3" is taken and the new one
        // becomes "Modem 4".
        for (size_t n = m_modems.size() + 1; fresh.name.empty() || FindDeviceByName(m_modems, fresh.name) < std::ptrdiff_t(m_modems.size()); ++n)
            fresh.name = "Modem " + std::to_string(n);
        m_modems.push_back(fresh);
        fillList();
        // show enables the fields, so it has to come before the focus is set; a disabled widget
        // does not take it.
        show(int(m_modems.size() - 1));
        if (QWidget *w = GetDlgItem(kDevice))
            w->setFocus();
        return;
    }
    if (id == kRemove) {
        if (m_current < 0)
            return;
        // The fields are not taken first, so a modem whose fields would be refused can still be
        // removed.
        m_modems.erase(m_modems.begin() + m_current);
        m_current = -1;
        fillList();
        show(m_modems.empty() ? -1 : 0);
        return;
    }
    CGeneralDlg::OnCommand(id);
}

void CModemsDlg::OnOK()
{
    if (takeFields())
        EndDialog(app::ui::IDOK);
}

} // namespace serial::modem::ui
