// The dial dialogs' calls on the modem driver: the user's modems, the one dialing location of
// this system (the settings of section "Dialing Location"), a table of countries, the number
// as the modem dials it from there, and the call itself. The connection stays here until the
// line that uses it takes it.
#pragma once

#include "serial/PortSettings.h"
#include "serial/modem/CTapiConnection.h"
#include "serial/ui/DialerBackend.h"

#include <memory>
#include <vector>

namespace serial::ui {

// Where this system dials from: country and area code, the prefixes that leave them.
struct DialingPlace {
    DialLocation location;
    std::string internationalPrefix = "00";
    std::string longDistancePrefix = "0";
};

// Section "Dialing Location": "Country", "Area Code", "International Prefix", "Long Distance
// Prefix"; a missing country is 0 (numbers with a country code always dial as international).
DialingPlace LoadDialingPlace(SettingsLocation &settings);

// The dial string of an address from `place`: "+C (A) N" as a local, long-distance or
// international number, any other text as typed; nullopt when the modem may not dial it.
std::optional<std::string> TranslateAddress(const std::string &address, const DialingPlace &place,
                                            std::string *why = nullptr);

class ModemDialer final : public DialerBackend {
public:
    ModemDialer(std::vector<modem::ModemDevice> modems, DialingPlace place, platform::TargetId lossTarget);

    std::vector<std::string> deviceNames() override;
    DialLocation currentLocation() override { return m_place.location; }
    std::vector<Country> countries() override;
    bool translate(const std::string &address, const std::string &device, std::string &displayable,
                   std::string &dialable) override;
    bool dial(const phonebook::CDialEntry &entry, DialProgress &progress, const std::string &dialable,
              const std::string &displayable) override;
    uint64_t elapsedMs() override { return m_call ? m_call->GetElapsed() : 0; }

    // The connected call, for the line; null when none connected.
    std::unique_ptr<modem::CTapiConnection> TakeConnection();

private:
    std::vector<modem::ModemDevice> m_modems;
    DialingPlace m_place;
    platform::TargetId m_lossTarget;
    std::unique_ptr<modem::CTapiConnection> m_call;
};

} // namespace serial::ui
