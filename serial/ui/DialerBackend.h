// What the dial dialogs need of the modem calls: the modems by name, the dialing locations and
// their dialog, the countries, the number as the chosen modem dials it, the modem's line
// configuration, and the call. The program gives the modem driver's; tests give their own.
#pragma once

#include "serial/phonebook/PhoneBook.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace serial::ui {

struct DialLocation {
    std::string name;
    uint32_t country = 0;
    std::string areaCode;
    std::string callingCard;
    bool operator==(const DialLocation &) const = default;
};

struct Country {
    std::string name;
    uint32_t code = 0;
};

// The progress window of a call, as the call driver sees it.
class DialProgress {
public:
    virtual ~DialProgress() = default;
    virtual void showStatus(unsigned line, const std::string &text) = 0;
    virtual void showError(const std::string &text) = 0;
    virtual bool abortRequested() = 0;
};

class DialerBackend {
public:
    virtual ~DialerBackend() = default;
    virtual std::vector<std::string> deviceNames() = 0;
    virtual DialLocation currentLocation() = 0;
    // The dialing locations by name and the current one; choosing one makes it current.
    virtual std::vector<std::string> locationNames() { return {currentLocation().name}; }
    virtual size_t currentLocationIndex() { return 0; }
    virtual void selectLocation(size_t index) { (void)index; }
    // The dialing-properties dialog, and the line configuration of a modem's device record;
    // false when nothing changed.
    virtual bool editDialingProperties(QWidget *parent) { (void)parent; return false; }
    virtual bool editLineConfiguration(phonebook::DeviceRecord &record, QWidget *parent)
    {
        (void)record, (void)parent;
        return false;
    }
    virtual std::vector<Country> countries() = 0;
    // The address ("+34 (91) 555 0100" or the number as typed) for the device: false when the
    // device cannot dial it.
    virtual bool translate(const std::string &address, const std::string &device, std::string &displayable,
                           std::string &dialable) = 0;
    // Places the call and waits for it, letting the program's events run; true once connected.
    // `device` is the book's record of the entry's modem (null: none): its configuration sets
    // the call up, and a setting the call changes goes back into it.
    virtual bool dial(const phonebook::CDialEntry &entry, phonebook::DeviceRecord *device, DialProgress &progress,
                      const std::string &dialable, const std::string &displayable) = 0;
    // Milliseconds since dialing started.
    virtual uint64_t elapsedMs() = 0;
    // Why the last call did not connect (the modem's answer: busy, no carrier...); empty when
    // not known.
    virtual std::string lastFailure() { return {}; }
};

} // namespace serial::ui
