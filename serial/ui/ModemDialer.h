// The dial dialogs' calls on the modem driver: the user's modems, the dialing locations of the
// user's modem settings (edited in the dialing-properties dialog and saved there), a table of
// countries, the number as the modem dials it from the current place, the line configuration
// of an entry's modem (the program's dialog), and the call itself. The connection stays here
// until the line that uses it takes it.
#pragma once

#include "serial/PortSettings.h"
#include "serial/modem/CTapiConnection.h"
#include "serial/ui/DialerBackend.h"
#include "serial/ui/DialingPlaces.h"

#include <functional>

#include <memory>
#include <vector>

namespace serial::ui {

class ModemDialer final : public DialerBackend {
public:
    // settings: where the dialing locations are saved (none: they are not saved).
    ModemDialer(std::vector<modem::ModemDevice> modems, DialingPlaces places, platform::TargetId lossTarget,
                SettingsLocation *settings = nullptr);

    std::vector<std::string> deviceNames() override;
    DialLocation currentLocation() override { return m_places.here().location; }
    std::vector<std::string> locationNames() override;
    size_t currentLocationIndex() override { return m_places.current; }
    void selectLocation(size_t index) override;
    bool editDialingProperties(QWidget *parent) override;
    bool editLineConfiguration(phonebook::DeviceRecord &record, QWidget *parent) override;
    std::vector<Country> countries() override;
    bool translate(const std::string &address, const std::string &device, std::string &displayable,
                   std::string &dialable) override;
    bool dial(const phonebook::CDialEntry &entry, phonebook::DeviceRecord *device, DialProgress &progress,
              const std::string &dialable, const std::string &displayable) override;
    uint64_t elapsedMs() override { return m_call ? m_call->GetElapsed() : 0; }
    std::string lastFailure() override { return m_lastFailure; }

    // The connected call, for the line; null when none connected.
    std::unique_ptr<modem::CTapiConnection> TakeConnection();
    const DialingPlaces &places() const { return m_places; }

    // The line configuration dialog of a device record; false when nothing changed.
    std::function<bool(phonebook::DeviceRecord &record, QWidget *parent)> lineConfiguration;

private:
    std::vector<modem::ModemDevice> m_modems;
    DialingPlaces m_places;
    platform::TargetId m_lossTarget;
    SettingsLocation *m_settings;
    std::unique_ptr<modem::CTapiConnection> m_call;
    std::string m_lastFailure;
};

} // namespace serial::ui
