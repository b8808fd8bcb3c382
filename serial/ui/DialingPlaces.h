// The places this work station dials from (the dialing locations): each with its country and
// area code, the prefixes that leave the area and the country, what reaches an outside line
// first (a switchboard's "9") for local and for other calls, tone or pulse dialing, and a
// calling card's name. Kept in the user's modem settings, section "Dialing Locations"; the
// single place of the older section "Dialing Location" is read when there is no list yet.
#pragma once

#include "serial/PortSettings.h"
#include "serial/ui/DialerBackend.h"

#include <optional>
#include <string>
#include <vector>

namespace serial::ui {

struct DialingPlace {
    DialLocation location;
    std::string internationalPrefix = "00";
    std::string longDistancePrefix = "0";
    std::string outsideLocal, outsideLongDistance;
    bool pulse = false;
    bool operator==(const DialingPlace &) const = default;
};

struct DialingPlaces {
    std::vector<DialingPlace> places; // never empty
    size_t current = 0;
    const DialingPlace &here() const { return places[current < places.size() ? current : 0]; }
};

DialingPlaces LoadDialingPlaces(SettingsLocation &settings);
void SaveDialingPlaces(SettingsLocation &settings, const DialingPlaces &places);

// The dial string of an address from `place`. "+C (A) N" follows the place's rules: the
// number alone in the same area, the long-distance prefix and area from another area, the
// international prefix, country and area from abroad, each after the place's outside-line
// prefix for that kind of call, and "P" first for pulse dialing. Any other text is dialled as
// typed. nullopt when the modem may not dial it.
std::optional<std::string> TranslateAddress(const std::string &address, const DialingPlace &place,
                                            std::string *why = nullptr);

} // namespace serial::ui
