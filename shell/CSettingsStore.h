// The settings store: every setting is read and written by section, key and a settings-file
// argument. The program's two own settings names stand for the registry
// (HKEY_CURRENT_USER "Software\QSC\<application>\<section>"); any other name is an INI file,
// which is how a connection profile carries application sections too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace app {

// The key of the program's own settings and of its machine-wide values.
inline constexpr std::string_view kAppName = "OrvexWS";

class CSettingsStore {
public:
    // What the main frame's session profile tells about its file, when there is one.
    struct SessionProfileFile {
        bool openFailed = false;  // the profile's file could not be opened when it was loaded
        std::string fileName;     // empty when the profile has none
    };
    using SessionProfileQuery = std::function<std::optional<SessionProfileFile>()>;

    explicit CSettingsStore(std::string appName = std::string(kAppName));

    // The registry key of a section of the program's own settings.
    std::string registryKey(std::string_view section) const;
    // True when the file argument names the registry: one of the two settings names, or empty.
    bool isRegistry(std::string_view file) const;

    // Number of characters stored in out (at most size - 1); 0 counts as missing, so an empty
    // stored value and an absent one behave the same.
    size_t GetProfileStringEx(std::string_view section, std::string_view key, std::string_view def,
                              std::string &out, size_t size, std::string_view file) const;
    // Registry: a number value, or the leading decimal number of a text value; INI: as the
    // profile functions read integers.
    int GetProfileIntEx(std::string_view section, std::string_view key, int def, std::string_view file) const;
    // No value deletes the key. False when the store could not be written.
    bool WriteProfileStringEx(std::string_view section, std::string_view key,
                              std::optional<std::string_view> value, std::string_view file);
    // Registry only: a number value.
    bool WriteProfileIntEx(std::string_view section, std::string_view key, uint32_t value);
    // Runs body, whose settings calls on the registry then share one transaction of the user's
    // store instead of one each: a start reads some four hundred values. A store that cannot
    // begin one leaves each call to its own.
    void InOneTransaction(const std::function<void()> &body) const;

    // Works out the folders and the two settings names from the current folder.
    void LocateSettings();

    bool ReadYesNo(std::string_view section, std::string_view key, bool def, bool *found, bool writeIfMissing);
    bool ReadFrameInfoYesNo(std::string_view key, bool def) { return ReadYesNo("Frame Info", key, def, nullptr, false); }
    void WriteFrameInfoYesNo(std::string_view key, bool flag);
    bool ReadDebugYesNo(std::string_view key, bool def, bool *found, bool writeIfMissing)
    {
        return ReadYesNo("Debug", key, def, found, writeIfMissing);
    }

    // Section "Menu": "ON"/"OFF" per item, the item name cut at its accelerator text.
    void SetMenuItemState(std::string_view name, bool on);
    bool IsMenuItemOn(std::string_view name) const;
    // The section read at once, for a walk that asks for every item of the menus: one read of
    // the section where a read of each key was a query of the store's own.
    class MenuSwitches {
    public:
        // What IsMenuItemOn answers for the name at the time of the read.
        bool IsOn(std::string_view name) const;

    private:
        friend class CSettingsStore;
        std::set<std::string> m_offNames; // upper case, as the store compares names
    };
    MenuSwitches ReadMenuSwitches() const;

    // The profile file that settings of the current profile go to.
    void GetProfileFile(std::string &out) const;
    // True when the file holds the section (the registry always counts as holding it).
    bool HasSection(std::string_view section, std::string_view file) const;

    // One text value of the machine-wide "Frame InFo" key; failures are ignored.
    void WriteMachineFrameInfo(std::string_view valueName, std::string_view text);

    // Single values in the program's On/Off and number forms.
    bool WriteProfileOnOff(std::string_view section, std::string_view key, bool flag, std::string_view file);
    // How a number is written into a settings file ("%d", "%u" or "0x%x" of the printf formats).
    enum class NumberForm { Signed, Unsigned, Hex };
    // No form deletes the key; the registry keeps the number as a number value.
    bool WriteProfileNumber(std::string_view section, std::string_view key, std::optional<NumberForm> form,
                            int64_t number, std::string_view file);

    const std::string &appName() const { return m_appName; }

    std::string m_strCfgIniPath;
    std::string m_strCfgIniWritePath;
    std::string m_strWorkPath;  // ends with '/'
    std::string m_strQpfPath;
    std::string m_strScrPath;
    // "/O=" of the command line.
    std::string m_strProfileFileArg;
    // Set by the main frame once it has a session profile.
    SessionProfileQuery m_sessionProfile;

private:
    std::string m_appName;
};

// ASCII upper case, the form in which names of switches and extensions are compared.
std::string upperAscii(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace app
