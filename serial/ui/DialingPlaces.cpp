// The dialing locations and the rules of the dial string; see DialingPlaces.h.
#include "serial/ui/DialingPlaces.h"

#include "serial/modem/DialNumber.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace serial::ui {

namespace {

// The old section holds a single place. It is read only when the list gives none, and saving
// writes just the new section.
constexpr const char *kSection = "Dialing Locations", *kOldSection = "Dialing Location";

// Drops everything but digits, so "91-55" becomes "9155". The cast matters because isdigit is
// undefined for negative char values.
std::string digitsOf(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (std::isdigit(uint8_t(c)))
            out += c;
    return out;
}

// A prefix keeps what a modem dials besides digits (the pause ',', '*', '#'), nothing else.
std::string prefixOf(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (std::isdigit(uint8_t(c)) || c == ',' || c == '*' || c == '#')
            out += c;
    return out;
}

// Keys count from 1: key(0, "Name") is "Location1 Name". With an empty name the result is
// "Location1 ", whose trailing space lets readPlace append the field name.
std::string key(size_t index, const char *name) { return "Location" + std::to_string(index + 1) + " " + name; }

// Reads everything except the name, which the caller sets. An empty prefix reads the bare field
// names of the old section. A missing country becomes 0, and an empty international or long
// distance prefix leaves the default of DialingPlace.
DialingPlace readPlace(SettingsLocation &s, std::string_view section, const std::string &prefix)
{
    DialingPlace place;
    auto read = [&](const char *name) { return s.read(section, prefix + name); };
    place.location.country = uint32_t(std::strtoul(read("Country").c_str(), nullptr, 10));
    place.location.areaCode = digitsOf(read("Area Code"));
    if (const std::string p = read("International Prefix"); !p.empty())
        place.internationalPrefix = digitsOf(p);
    if (const std::string p = read("Long Distance Prefix"); !p.empty())
        place.longDistancePrefix = digitsOf(p);
    place.outsideLocal = prefixOf(read("Outside Line Local"));
    place.outsideLongDistance = prefixOf(read("Outside Line Long Distance"));
    place.pulse = read("Pulse") == "Yes";
    place.location.callingCard = read("Calling Card");
    return place;
}

} // namespace

// The result has at least one place and a current index within the list, whatever the settings
// contain.
DialingPlaces LoadDialingPlaces(SettingsLocation &settings)
{
    DialingPlaces result;
    // Text that is not a number gives 0, which leads to the old section below. A count of 150
    // reads 100 places.
    const unsigned long count = std::strtoul(settings.read(kSection, "Count").c_str(), nullptr, 10);
    // A list of places, capped: the settings are the user's, but a count is still a count.
    for (size_t i = 0; i < std::min<unsigned long>(count, 100); ++i) {
        const std::string prefix = key(i, "");
        DialingPlace place = readPlace(settings, kSection, prefix);
        place.location.name = settings.read(kSection, prefix + "Name");
        if (place.location.name.empty())
            place.location.name = "Location " + std::to_string(i + 1);
        result.places.push_back(std::move(place));
    }
    // This also covers settings with nothing stored at all: the one place then has the defaults.
    if (result.places.empty()) {
        DialingPlace place = readPlace(settings, kOldSection, "");
        place.location.name = "This work station";
        result.places.push_back(std::move(place));
    }
    result.current = std::strtoul(settings.read(kSection, "Current").c_str(), nullptr, 10);
    if (result.current >= result.places.size())
        result.current = 0;
    return result;
}

// Entries beyond the new count are not erased. After going from three places to two, the Location3
// keys remain, but loading stops at Count.
void SaveDialingPlaces(SettingsLocation &settings, const DialingPlaces &places)
{
    settings.write(kSection, "Count", std::to_string(places.places.size()));
    settings.write(kSection, "Current", std::to_string(places.current));
    for (size_t i = 0; i < places.places.size(); ++i) {
        const DialingPlace &p = places.places[i];
        settings.write(kSection, key(i, "Name"), p.location.name);
        settings.write(kSection, key(i, "Country"), std::to_string(p.location.country));
        settings.write(kSection, key(i, "Area Code"), p.location.areaCode);
        settings.write(kSection, key(i, "International Prefix"), p.internationalPrefix);
        settings.write(kSection, key(i, "Long Distance Prefix"), p.longDistancePrefix);
        settings.write(kSection, key(i, "Outside Line Local"), p.outsideLocal);
        settings.write(kSection, key(i, "Outside Line Long Distance"), p.outsideLongDistance);
        settings.write(kSection, key(i, "Pulse"), p.pulse ? "Yes" : "No");
        settings.write(kSection, key(i, "Calling Card"), p.location.callingCard);
    }
}

// Only an address starting with '+' is fitted to the place; any other goes on as typed, without
// outside line or pulse mark. Take "+34 (91) 555 0100": from country 34, area 91, the number alone
// is dialled; from area 93 with long distance prefix "0" it becomes "091 555 0100"; from another
// country with prefix "00" it becomes "003491 555 0100".
std::optional<std::string> TranslateAddress(const std::string &address, const DialingPlace &place, std::string *why)
{
    std::string dial = address;
    if (!address.empty() && address.front() == '+') {
        // "+C (A) N": the country, the area in parentheses, the number.
        const size_t open = address.find('('), close = address.find(')');
        const bool hasArea = open != std::string::npos && close != std::string::npos && open < close;
        // Without an area the country ends at the first space. With no space either, all the
        // digits count as the country and the number is empty, so the international branch still
        // dials every digit.
        const std::string country = digitsOf(address.substr(1, hasArea ? open - 1 : address.find(' ', 1)));
        const std::string area = hasArea ? digitsOf(address.substr(open + 1, close - open - 1)) : std::string();
        const std::string number =
            address.substr(hasArea ? close + 1 : std::min(address.size(), address.find(' ', 1)));
        const bool sameCountry = !country.empty() && std::to_string(place.location.country) == country;
        // An address in the same country that names no area counts as local.
        const bool local = sameCountry && (area.empty() || area == place.location.areaCode);
        // An empty long distance outside line means the local one serves for both.
        const std::string &outside =
            local || place.outsideLongDistance.empty() ? place.outsideLocal : place.outsideLongDistance;
        if (local)
            dial = number;
        else if (sameCountry)
            dial = place.longDistancePrefix + area + number;
        else
            dial = place.internationalPrefix + country + area + number;
        // The pulse mark comes first, then the outside line. With "9," and pulse, the long
        // distance example becomes "P9,091 555 0100".
        dial = (place.pulse ? "P" : "") + outside + dial;
    }
    return modem::DialableNumber(dial, why);
}

} // namespace serial::ui
