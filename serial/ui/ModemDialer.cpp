/*
 * Turns an address into a dial string under the current dialing place's rules, and places the call
 * through the modem driver. Choosing or editing a place changes the same stored places that
 * translation reads, so the next number translated follows the new rules, and the change is saved
 * when settings were given. A dial that connects leaves its connection held here until it is
 * taken; one that fails leaves only its message.
 */
#include "serial/ui/ModemDialer.h"

#include "serial/modem/ModemList.h"
#include "serial/ui/CDialingPropsDlg.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace serial::ui {
namespace {

// The countries offered, by name and calling code.
const Country kCountries[] = {
    {"Argentina", 54},     {"Australia", 61},      {"Austria", 43},       {"Belgium", 32},
    {"Brazil", 55},        {"Canada", 1},          {"Chile", 56},         {"China", 86},
    {"Colombia", 57},      {"Denmark", 45},        {"Finland", 358},      {"France", 33},
    {"Germany", 49},       {"Greece", 30},         {"India", 91},         {"Ireland", 353},
    {"Italy", 39},         {"Japan", 81},          {"Mexico", 52},        {"Netherlands", 31},
    {"New Zealand", 64},   {"Norway", 47},         {"Poland", 48},        {"Portugal", 351},
    {"South Africa", 27},  {"Spain", 34},          {"Sweden", 46},        {"Switzerland", 41},
    {"United Kingdom", 44}, {"United States", 1},  {"Uruguay", 598},      {"Venezuela", 58},
};

// Passes the driver's status, errors and abort question on to the dialog's progress object. It
// holds only a reference, so that object must outlive it.
class OwnerOfProgress final : public modem::CallOwner {
public:
    explicit OwnerOfProgress(DialProgress &progress) : m_progress(progress) {}
    void showStatus(unsigned line, const std::string &text) override { m_progress.showStatus(line, text); }
    void showError(const std::string &text) override { m_progress.showError(text); }
    bool abortRequested() override { return m_progress.abortRequested(); }

private:
    DialProgress &m_progress;
};

} // namespace

ModemDialer::ModemDialer(std::vector<modem::ModemDevice> modems, DialingPlaces places, platform::TargetId lossTarget,
                         SettingsLocation *settings)
    : m_modems(std::move(modems)), m_places(std::move(places)), m_lossTarget(lossTarget), m_settings(settings)
{
}

std::vector<std::string> ModemDialer::locationNames()
{
    std::vector<std::string> names;
    for (const DialingPlace &p : m_places.places)
        names.push_back(p.location.name);
    return names;
}

void ModemDialer::selectLocation(size_t index)
{
    // With three places, index 3 is refused and the current place stays. Choosing the place
    // already current returns here too, so nothing is written to the settings.
    if (index >= m_places.places.size() || index == m_places.current)
        return;
    m_places.current = index;
    if (m_settings)
        SaveDialingPlaces(*m_settings, m_places);
}

bool ModemDialer::editDialingProperties(QWidget *parent)
{
    CDialingPropsDlg dialog(m_places, countries(), parent);
    // Both the list and the current index are compared, so merely picking another place counts as
    // a change. Accepting the dialog with nothing altered returns false and saves nothing.
    if (dialog.exec() != QDialog::Accepted ||
        (dialog.places().places == m_places.places && dialog.places().current == m_places.current))
        return false;
    m_places = dialog.places();
    if (m_settings)
        SaveDialingPlaces(*m_settings, m_places);
    return true;
}

bool ModemDialer::editLineConfiguration(phonebook::DeviceRecord &record, QWidget *parent)
{
    // An unset callback gives false, the same result as a dialog that changed nothing.
    return lineConfiguration && lineConfiguration(record, parent);
}

std::vector<std::string> ModemDialer::deviceNames() { return modem::ListDevices(m_modems); }

// Canada and the United States share code 1, so a calling code alone does not identify an entry.
std::vector<Country> ModemDialer::countries() { return {std::begin(kCountries), std::end(kCountries)}; }

bool ModemDialer::translate(const std::string &address, const std::string &device, std::string &displayable,
                            std::string &dialable)
{
    // A device name that matches none of the user's modems fails the translation before the
    // address is looked at. On failure both output strings keep what they held.
    const bool known = std::any_of(m_modems.begin(), m_modems.end(),
                                   [&](const modem::ModemDevice &m) { return m.name == device; });
    const auto dial = known ? TranslateAddress(address, m_places.here()) : std::nullopt;
    if (!dial)
        return false;
    displayable = address;
    dialable = *dial;
    return true;
}

bool ModemDialer::dial(const phonebook::CDialEntry &entry, phonebook::DeviceRecord *device, DialProgress &progress,
                       const std::string &dialable, const std::string &displayable)
{
    // Replaces whatever call was still held from an earlier dial.
    m_call = std::make_unique<modem::CTapiConnection>(m_modems, &entry);
    m_call->setLossTarget(m_lossTarget);
    if (device)
        m_call->setDeviceRecord(*device);
    OwnerOfProgress owner(progress);
    m_lastFailure.clear();
    const bool connected = m_call->DialCall(&entry, &owner, dialable, displayable);
    // The record is copied back whether or not the call connected, so the caller's copy also
    // reflects a failed attempt.
    if (device)
        *device = m_call->deviceRecord();
    if (connected)
        return true;
    // The message must be fetched before the reset, which destroys the connection it comes from.
    m_lastFailure = m_call->lastMessage();
    m_call.reset();
    return false;
}

std::unique_ptr<modem::CTapiConnection> ModemDialer::TakeConnection()
{
    // A call that has dropped since it connected is destroyed here, so the caller gets null
    // instead of a dead connection. After a successful take the member is null, and elapsedMs then
    // reports 0.
    if (m_call && !m_call->IsConnected())
        m_call.reset();
    return std::move(m_call);
}

} // namespace serial::ui
