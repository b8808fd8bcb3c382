#include "serial/ui/ModemDialer.h"

#include "serial/modem/DialNumber.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace serial::ui {
namespace {

constexpr const char *kSection = "Dialing Location";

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

std::string digitsOf(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (std::isdigit(uint8_t(c)))
            out += c;
    return out;
}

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

DialingPlace LoadDialingPlace(SettingsLocation &settings)
{
    DialingPlace place;
    place.location.name = "This work station";
    place.location.country = uint32_t(std::strtoul(settings.read(kSection, "Country").c_str(), nullptr, 10));
    place.location.areaCode = digitsOf(settings.read(kSection, "Area Code"));
    if (const std::string p = settings.read(kSection, "International Prefix"); !p.empty())
        place.internationalPrefix = digitsOf(p);
    if (const std::string p = settings.read(kSection, "Long Distance Prefix"); !p.empty())
        place.longDistancePrefix = digitsOf(p);
    return place;
}

std::optional<std::string> TranslateAddress(const std::string &address, const DialingPlace &place, std::string *why)
{
    std::string dial = address;
    if (!address.empty() && address.front() == '+') {
        // "+C (A) N": the country, the area in parentheses, the number.
        const size_t open = address.find('('), close = address.find(')');
        const bool hasArea = open != std::string::npos && close != std::string::npos && open < close;
        const std::string country = digitsOf(address.substr(1, hasArea ? open - 1 : address.find(' ', 1)));
        const std::string area = hasArea ? digitsOf(address.substr(open + 1, close - open - 1)) : std::string();
        const std::string number =
            address.substr(hasArea ? close + 1 : std::min(address.size(), address.find(' ', 1)));
        if (!country.empty() && std::to_string(place.location.country) == country)
            dial = (area.empty() || area == place.location.areaCode ? "" : place.longDistancePrefix + area) + number;
        else
            dial = place.internationalPrefix + country + area + number;
    }
    return modem::DialableNumber(dial, why);
}

ModemDialer::ModemDialer(std::vector<modem::ModemDevice> modems, DialingPlace place, platform::TargetId lossTarget)
    : m_modems(std::move(modems)), m_place(std::move(place)), m_lossTarget(lossTarget)
{
}

std::vector<std::string> ModemDialer::deviceNames()
{
    std::vector<std::string> names;
    for (const modem::ModemDevice &m : m_modems)
        names.push_back(m.name);
    return names;
}

std::vector<Country> ModemDialer::countries() { return {std::begin(kCountries), std::end(kCountries)}; }

bool ModemDialer::translate(const std::string &address, const std::string &device, std::string &displayable,
                            std::string &dialable)
{
    const bool known = std::any_of(m_modems.begin(), m_modems.end(),
                                   [&](const modem::ModemDevice &m) { return m.name == device; });
    const auto dial = known ? TranslateAddress(address, m_place) : std::nullopt;
    if (!dial)
        return false;
    displayable = address;
    dialable = *dial;
    return true;
}

bool ModemDialer::dial(const phonebook::CDialEntry &entry, DialProgress &progress, const std::string &dialable,
                       const std::string &displayable)
{
    m_call = std::make_unique<modem::CTapiConnection>(m_modems, &entry);
    m_call->setLossTarget(m_lossTarget);
    OwnerOfProgress owner(progress);
    if (m_call->DialCall(&entry, &owner, dialable, displayable))
        return true;
    m_call.reset();
    return false;
}

std::unique_ptr<modem::CTapiConnection> ModemDialer::TakeConnection()
{
    if (m_call && !m_call->IsConnected())
        m_call.reset();
    return std::move(m_call);
}

} // namespace serial::ui
