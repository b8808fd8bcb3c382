// Reading and writing the sections of a profile: one group per pair, the legacy keys of older
// files turned into their present form on reading.
#include "session/profile/CProfile.h"
#include "session/profile/ProfileKeys.h"
#include "session/profile/ProfileShell.h"

#include <cstdio>
#include <functional>

namespace session::profile {

namespace {

using namespace keys;

// A text key as the profile reads it: at most 79 characters; missing or empty is nothing.
std::optional<std::string> readText(const ProfileStore &store, std::string_view section, std::string_view key)
{
    auto v = store.text(section, key);
    if (!v || v->empty())
        return std::nullopt;
    if (v->size() >= CProfile::kTextLimit)
        v->resize(CProfile::kTextLimit - 1);
    return v;
}

void readText(const ProfileStore &store, std::string_view section, std::string_view key, std::string &field)
{
    if (auto v = readText(store, section, key))
        field = *v;
}

bool readOnOff(const ProfileStore &store, std::string_view section, std::string_view key, bool def)
{
    auto v = store.text(section, key);
    return v ? equalsNoCase(*v, "ON") : def;
}

void writeOnOff(ProfileStore &store, std::string_view section, std::string_view key, bool on)
{
    store.write(section, key, on ? "ON" : "OFF");
}

// The leading decimal number of the value; nothing when it is missing or holds no number.
std::optional<uint32_t> readNumber(const ProfileStore &store, std::string_view section, std::string_view key)
{
    auto v = store.text(section, key);
    if (!v)
        return std::nullopt;
    const char *p = v->c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return std::nullopt;
    uint32_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        n = n * 10 + uint32_t(*p - '0');
    return negative ? uint32_t(0u - n) : n;
}

template <typename T>
void readNumber(const ProfileStore &store, std::string_view section, std::string_view key, T &field)
{
    if (auto n = readNumber(store, section, key))
        field = T(*n);
}

// The position of the word in the table, compared in any case; 0 when none matches.
template <size_t N>
int wordIndex(const std::array<std::string_view, N> &words, std::string_view word)
{
    for (size_t i = 0; i < N; ++i)
        if (equalsNoCase(words[i], word))
            return int(i);
    return 0;
}

// Colours are red, green and blue: "0x%02x 0x%02x 0x%02x" in Colors, "%u %u %u" elsewhere.
enum class RgbForm { Hex, Decimal };

bool parseRgb(const std::string &text, RgbForm form, uint32_t &color)
{
    unsigned r = 0, g = 0, b = 0;
    const int n = form == RgbForm::Hex ? std::sscanf(text.c_str(), "%x %x %x", &r, &g, &b)
                                       : std::sscanf(text.c_str(), "%u %u %u", &r, &g, &b);
    if (n != 3)
        return false;
    color = (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
    return true;
}

std::string rgbText(RgbForm form, uint32_t color)
{
    const unsigned r = color & 0xFF, g = color >> 8 & 0xFF, b = color >> 16 & 0xFF;
    char buffer[32];
    if (form == RgbForm::Hex)
        std::snprintf(buffer, sizeof buffer, "0x%02x 0x%02x 0x%02x", r, g, b);
    else
        std::snprintf(buffer, sizeof buffer, "%u %u %u", r, g, b);
    return buffer;
}

void setBits(uint32_t &word, uint32_t bits, bool on) { word = on ? word | bits : word & ~bits; }

bool isTensIn(int value, int tens) { return value / 10 == tens; }

// Runs the body on the store a file name stands for: the settings store for the program's own
// names, else the ".QPF" file, saved once afterwards. The result says why the file was left
// as it was (empty: it was written); a value the file cannot hold, such as a text with a line
// break, leaves the whole file unchanged.
std::string onStore(const std::string &file, const std::function<void(ProfileStore &, bool isSettings)> &body)
{
    ProfileShell &sh = shell();
    if (sh.isSettingsName(file)) {
        body(sh.settingsStore(), true);
        return {};
    }
    try {
        IniProfileStore store(file);
        body(store, false);
        store.commit();
        return {};
    } catch (const std::exception &e) {
        sh.trace("\nprofile " + file + " not written: " + e.what());
        return e.what();
    }
}

} // namespace

// Lock states at the end of a session ---------------------------------------------------------

bool CProfile::KeepsLockStates() const
{
    if (m_strProfileFile.empty())
        return false;
    bool keeps = false;
    onStore(m_strProfileFile, [&](ProfileStore &s, bool) {
        const auto v = s.text(kPreferences, "KEYSTATE");
        keeps = v && equalsNoCase(*v, kKeyStateWords[1]);
    });
    return keeps;
}

void CProfile::WriteLockStates(uint8_t lights)
{
    onStore(m_strProfileFile, [&](ProfileStore &s, bool) {
        writeOnOff(s, kPreferences, "CAPS", lights & kCapsLight);
        writeOnOff(s, kPreferences, "NUM", lights & kNumLight);
        writeOnOff(s, kPreferences, "SCROLL", lights & kScrollLight);
    });
}

// Preferences ---------------------------------------------------------------------------------

void CProfile::ReadPreferences(ProfileStore &store, bool isSettingsFile)
{
    AppValues &app = shell().app;
    m_bLoaded = 1;
    if (!m_bAccountFixed && (!isSettingsFile || (app.genFlags & gen::kAccountAutoSave)))
        readText(store, kPreferences, "ACCOUNT", m_strAccount);
    readText(store, kPreferences, "PASSWORD", m_strPassword);

    m_radiokeys = 0;
    if (auto v = store.text(kPreferences, "KEYSTATE"))
        m_radiokeys = wordIndex(kKeyStateWords, *v);
    if (m_radiokeys != 0) {
        m_bCapsOn = readOnOff(store, kPreferences, "CAPS", false);
        m_bNumOn = readOnOff(store, kPreferences, "NUM", false);
    }

    if (!m_bIsReconnecting) {
        if (auto v = readText(store, kPreferences, "TITLE")) {
            const size_t blank = v->find(' ');
            m_nTitleMode = wordIndex(kTitleWords, std::string_view(*v).substr(0, blank));
            if (m_nTitleMode == kTitleFixed)
                m_strFixedTitle = blank == std::string::npos ? std::string() : v->substr(blank + 1);
        }
    }

    m_bAutoDisconnect = readOnOff(store, kPreferences, "AUTODISCONNECT", false);
    m_bExitOnDiscon = readOnOff(store, kPreferences, "EXIT_ON_DISCON", false);
    m_bWinOnly = readOnOff(store, kPreferences, "WIN_ONLY", false);
    setBits(app.genFlags, gen::kExitWoutDisconnect, readOnOff(store, kPreferences, "Exit_Wout_Disconnect", false));
    app.safeDisconnection = readOnOff(store, kPreferences, "Safe Disconnection", false);
    readNumber(store, kPreferences, "PRTCLASS", m_wPrtClass);
    readNumber(store, kPreferences, "PRTNUM", m_wPrtNum);
    readNumber(store, kPreferences, "PL", m_wPageLen);
    readNumber(store, kPreferences, "LL", m_wLineLen);
    readNumber(store, kPreferences, "WONLY_PRTCLASS", m_wWinOnlyPrtClass);

    // Older files kept the time-out under "TimeOut", where 16 meant what 32 means now.
    int32_t timeOut = m_nTimeOut;
    readNumber(store, kPreferences, "TimeOut", timeOut);
    store.write(kPreferences, "TimeOut", std::nullopt);
    if (timeOut == 16)
        timeOut = 32;
    m_nTimeOut = timeOut;
    readNumber(store, kPreferences, "NewTimeOut", m_nTimeOut);

    // Older files named the class "Emulation Class" and knew only the 90s.
    const auto legacyClass = readNumber(store, kPreferences, "Emulation Class");
    if (legacyClass && *legacyClass != 0) {
        store.write(kPreferences, "Emulation Class", std::nullopt);
        const int value = int(int16_t(*legacyClass));
        m_nTermClass = int16_t(isTensIn(value, 9) ? value : 210);
    } else {
        const int value = int(int16_t(readNumber(store, kPreferences, "Terminal Class").value_or(0)));
        m_nTermClass = int16_t(isTensIn(value, 9) || isTensIn(value, 18) ? value : 210);
    }
}

void CProfile::WritePreferences(ProfileStore &store)
{
    AppValues &app = shell().app;
    if (app.genFlags & gen::kAccountAutoSave)
        m_strAccount = m_strHostAccount;
    store.write(kPreferences, "ACCOUNT", m_strAccount);
    store.write(kPreferences, "PASSWORD", m_strPassword);
    const int title = m_nTitleMode >= 0 && m_nTitleMode <= 3 ? m_nTitleMode : 0;
    store.write(kPreferences, "TITLE",
                title == 3 ? "FIXED " + m_strFixedTitle : std::string(kTitleWords[size_t(title)]));
    store.writeNumber(kPreferences, "PRTCLASS", m_wPrtClass);
    store.writeNumber(kPreferences, "PRTNUM", m_wPrtNum);
    store.writeNumber(kPreferences, "PL", m_wPageLen);
    store.writeNumber(kPreferences, "LL", m_wLineLen);
    const int lights = m_radiokeys >= 0 && m_radiokeys <= 2 ? m_radiokeys : 0;
    store.write(kPreferences, "KEYSTATE", kKeyStateWords[size_t(lights)]);
    // FIXED keeps the lights the user chose; EMULATION keeps those the last session ended
    // with (written at its end, read at the next start); CURRENT keeps none.
    if (lights == 2) {
        writeOnOff(store, kPreferences, "CAPS", m_bCapsOn);
        writeOnOff(store, kPreferences, "NUM", m_bNumOn);
    } else if (lights == 0) {
        store.write(kPreferences, "CAPS", std::nullopt);
        store.write(kPreferences, "NUM", std::nullopt);
    }
    writeOnOff(store, kPreferences, "AUTODISCONNECT", m_bAutoDisconnect);
    writeOnOff(store, kPreferences, "EXIT_ON_DISCON", m_bExitOnDiscon);
    writeOnOff(store, kPreferences, "WIN_ONLY", m_bWinOnly);
    store.writeNumber(kPreferences, "WONLY_PRTCLASS", m_wWinOnlyPrtClass);
    store.writeNumber(kPreferences, "NewTimeOut", uint32_t(m_nTimeOut));
    store.writeNumber(kPreferences, "Terminal Class", uint32_t(uint16_t(m_nTermClass)));
    writeOnOff(store, kPreferences, "Exit_Wout_Disconnect", app.genFlags & gen::kExitWoutDisconnect);
    writeOnOff(store, kPreferences, "Safe Disconnection", app.safeDisconnection);
}

// Special keys --------------------------------------------------------------------------------

void CProfile::ReadSpecialKeys(ProfileStore &store)
{
    m_bAltKey = readOnOff(store, kSpecialKeys, "ALTKEY", false);
    m_bF1Key = readOnOff(store, kSpecialKeys, "F1KEY", false);
    m_bPrtScKey = readOnOff(store, kSpecialKeys, "PRINTSCKEY", false);
    m_bTerminalKeysToHost = readOnOff(store, kSpecialKeys, "TERMINALKEYS", false);
    if (auto v = store.text(kSpecialKeys, "ACCELERATOR")) {
        unsigned key = 0, mod1 = 0, mod2 = 0;
        if (std::sscanf(v->c_str(), "%u %u %u", &key, &mod1, &mod2) == 3) {
            m_AccelKey = uint8_t(key);
            m_AccelMod1 = uint8_t(mod1);
            m_AccelMod2 = uint8_t(mod2);
        }
    }
}

void CProfile::WriteSpecialKeys(ProfileStore &store)
{
    writeOnOff(store, kSpecialKeys, "ALTKEY", m_bAltKey);
    writeOnOff(store, kSpecialKeys, "F1KEY", m_bF1Key);
    writeOnOff(store, kSpecialKeys, "PRINTSCKEY", m_bPrtScKey);
    writeOnOff(store, kSpecialKeys, "TERMINALKEYS", m_bTerminalKeysToHost);
    store.write(kSpecialKeys, "ACCELERATOR",
                std::to_string(m_AccelKey) + ' ' + std::to_string(m_AccelMod1) + ' ' + std::to_string(m_AccelMod2));
}

// Display -------------------------------------------------------------------------------------

bool CProfile::ReadFontSpec(ProfileStore &store)
{
    auto v = store.text(kDisplay, "NEWFONT");
    if (!v)
        return false;
    int h = 0, w = 0, esc = 0, orient = 0, weight = 0;
    unsigned b[8] = {};
    if (std::sscanf(v->c_str(), "%d, %d, %d, %d, %d, %u, %u, %u, %u, %u, %u, %u, %u", &h, &w, &esc, &orient,
                    &weight, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7])
        == 13) {
        m_lfFont.height = h;
        m_lfFont.width = w;
        m_lfFont.escapement = esc;
        m_lfFont.orientation = orient;
        m_lfFont.weight = weight;
        m_lfFont.italic = uint8_t(b[0]);
        m_lfFont.underline = uint8_t(b[1]);
        m_lfFont.strikeOut = uint8_t(b[2]);
        m_lfFont.charSet = uint8_t(b[3]);
        m_lfFont.outPrecision = uint8_t(b[4]);
        m_lfFont.clipPrecision = uint8_t(b[5]);
        m_lfFont.quality = uint8_t(b[6]);
        m_lfFont.pitchAndFamily = uint8_t(b[7]);
    }
    const size_t first = v->find('\''), last = v->rfind('\'');
    if (first != std::string::npos && last > first)
        m_lfFont.faceName = v->substr(first + 1, std::min(last - first - 1, LogFont::kFaceSize - 1));
    return true;
}

void CProfile::WriteFontSpec(ProfileStore &store)
{
    const LogFont &f = m_lfFont;
    std::string text;
    for (int32_t v : {f.height, f.width, f.escapement, f.orientation, f.weight})
        text += std::to_string(v) + ", ";
    for (uint8_t v : {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality,
                      f.pitchAndFamily})
        text += std::to_string(v) + ", ";
    store.write(kDisplay, "NEWFONT", text + "'" + f.faceName + "'");
    store.write(kDisplay, "FONT", std::nullopt);
}

void CProfile::ReadDisplay(ProfileStore &store)
{
    AppValues &app = shell().app;
    if (!ReadFontSpec(store)) {
        // Older files held only height, width, character set and the face name.
        if (auto v = store.text(kDisplay, "FONT")) {
            int h = 0, w = 0, charSet = 0, used = 0;
            if (std::sscanf(v->c_str(), "%d %d %d %n", &h, &w, &charSet, &used) >= 3) {
                m_lfFont = LogFont{};
                m_lfFont.height = h;
                m_lfFont.width = w;
                m_lfFont.charSet = uint8_t(charSet);
                m_lfFont.faceName = v->substr(size_t(used), LogFont::kFaceSize - 1);
                WriteFontSpec(store);
            }
        }
    }
    if (!m_bIsReconnecting) {
        if (auto v = store.text(kDisplay, "SCREEN")) {
            unsigned cols = 0, rows = 0;
            if (std::sscanf(v->c_str(), "%u %u", &cols, &rows) == 2) {
                m_nCols = uint16_t(cols);
                m_nRows = uint16_t(rows);
            }
        }
    }
    m_bHideModeDisplay = !readOnOff(store, kDisplay, "MODEDISPLAY", true);
    m_bBlockMode = readOnOff(store, kDisplay, "BLOCKMODE", false);
    const int coupling = wordIndex(kCouplingWords, store.text(kDisplay, "COUPLING").value_or("NONE"));
    m_bCoupleH = coupling & 1;
    m_bCoupleV = coupling & 2;
    m_bFontAdjust = readOnOff(store, kDisplay, "FONTADJ", false);
    setBits(app.genFlags, gen::kSemiGrMapping, readOnOff(store, kDisplay, "SemiGR Mapping", true));
    setBits(app.genFlags, gen::kControlsMapping, readOnOff(store, kDisplay, "Controls Mapping", true));
    // The font is fitted once the window is open; the main frame turns this back on then.
    if (m_bFontAdjust) {
        m_bFontAdjust = 0;
        m_bFontPending = 1;
    }
}

void CProfile::WriteDisplay(ProfileStore &store)
{
    const AppValues &app = shell().app;
    WriteFontSpec(store);
    const unsigned cols = app.fullScreen ? app.windowModeCols : m_nCols;
    const unsigned rows = app.fullScreen ? app.windowModeRows : m_nRows;
    store.write(kDisplay, "SCREEN", std::to_string(cols) + ' ' + std::to_string(rows));
    writeOnOff(store, kDisplay, "MODEDISPLAY", !m_bHideModeDisplay);
    writeOnOff(store, kDisplay, "BLOCKMODE", m_bBlockMode);
    store.write(kDisplay, "COUPLING", kCouplingWords[(m_bCoupleH ? 1 : 0) | (m_bCoupleV ? 2 : 0)]);
    writeOnOff(store, kDisplay, "FONTADJ", m_bFontAdjust);
    writeOnOff(store, kDisplay, "SemiGR Mapping", app.genFlags & gen::kSemiGrMapping);
    writeOnOff(store, kDisplay, "Controls Mapping", app.genFlags & gen::kControlsMapping);
}

// Colours -------------------------------------------------------------------------------------

void CProfile::ReadColors(ProfileStore &store)
{
    for (size_t i = 0; i < 16; ++i) {
        if (auto v = store.text(kColors, kColorNames[i])) {
            parseRgb(*v, RgbForm::Hex, m_Colors[i]);
        } else if (auto legacy = store.text(kColors, kAttributeNames[i])) {
            // Older files kept the palette under the attribute names, with a lighter grey.
            if (parseRgb(*legacy, RgbForm::Decimal, m_Colors[i]) && i == 8 && m_Colors[i] == 0x808080)
                m_Colors[i] = 0x404040;
        }
        if (auto v = store.text(kAttrFg, kAttributeNames[i]))
            parseRgb(*v, RgbForm::Decimal, m_AttrFg[i]);
        if (auto v = store.text(kAttrBg, kAttributeNames[i]))
            parseRgb(*v, RgbForm::Decimal, m_AttrBg[i]);
    }
}

void CProfile::WriteColors(ProfileStore &store)
{
    for (size_t i = 0; i < 16; ++i) {
        store.write(kColors, kColorNames[i], rgbText(RgbForm::Hex, m_Colors[i]));
        store.write(kColors, kAttributeNames[i], std::nullopt);
        store.write(kAttrFg, kAttributeNames[i], rgbText(RgbForm::Decimal, m_AttrFg[i]));
        store.write(kAttrBg, kAttributeNames[i], rgbText(RgbForm::Decimal, m_AttrBg[i]));
    }
}

// Host ----------------------------------------------------------------------------------------

void CProfile::ReadModem(ProfileStore &store, bool force)
{
    const AppValues &app = shell().app;
    m_bModem = force || readOnOff(store, kHost, "Modem", false);
    if (!app.commandPhoneBook.empty())
        m_strPhoneBook = app.commandPhoneBook;
    else
        readText(store, kHostModem, "PhoneBook", m_strPhoneBook);
    if (!app.commandDialEntry.empty() || !app.commandDialNumber.empty()) {
        m_bModem = 1;
        SetDialEntry(app.commandDialEntry, app.commandDialNumber, {});
    } else if (m_bModem) {
        SetDialEntry(readText(store, kHostModem, "Name").value_or(""),
                     readText(store, kHostModem, "Phone").value_or(""),
                     readText(store, kHostModem, "Device").value_or(""));
    }
}

void CProfile::WriteModem(ProfileStore &store)
{
    const AppValues &app = shell().app;
    if (!app.commandDialEntry.empty() || !app.commandDialNumber.empty())
        return;
    writeOnOff(store, kHost, "Modem", m_bModem);
    store.write(kHostModem, "PhoneBook", m_strPhoneBook);
    if (m_pDialEntry) {
        store.write(kHostModem, "Name", m_pDialEntry->name);
        store.write(kHostModem, "Phone", m_pDialEntry->phone);
        if (!m_pDialEntry->device.empty())
            store.write(kHostModem, "Device", m_pDialEntry->device);
    }
}

void CProfile::ReadHost(ProfileStore &store, bool isProfileFile)
{
    const AppValues &app = shell().app;
    m_szHostURL = readText(store, kHost, "Host_URL").value_or("");
    m_wFileIPPort = uint16_t(readNumber(store, kHost, "IPPORT").value_or(app.classicPort));
    m_wFileComPort = uint16_t(readNumber(store, kHost, "COM").value_or(0));
    if (!isProfileFile && (m_nCom != 0 || !m_server.empty() || !m_ip.empty()))
        return;
    ReadModem(store, false);
    if (auto v = readText(store, kHost, "SERVER"))
        m_profileserver = m_server = *v;
    if (auto v = readText(store, kHost, "IPADDRESS"))
        m_profileip = m_ip = *v;
    if (m_wFileIPPort != 0)
        m_wIPPort = m_wFileIPPort;
    if (m_wFileComPort != 0)
        m_nCom = m_wFileComPort;
}

void CProfile::WriteHost(ProfileStore &store)
{
    const ProfileShell &sh = shell();
    WriteModem(store);
    if (!m_ip.empty()) {
        m_szHostURL = (sh.app.extOptions & ext::kUseDnsProtocol) ? sh.reverseLookup(m_ip) : std::string();
        if (m_szHostURL.size() >= kTextLimit)
            m_szHostURL.resize(kTextLimit - 1);
        store.write(kHost, "Host_URL", m_szHostURL);
    }
    if (!m_bPrefsEdited) {
        if (m_profileserver.empty())
            m_profileserver = m_server;
        if (m_profileip.empty()) {
            m_profileip = m_ip;
            m_wFileIPPort = m_wIPPort;
        }
    }
    store.write(kHost, "SERVER", m_profileserver);
    store.write(kHost, "IPADDRESS", m_profileip);
    store.writeNumber(kHost, "IPPORT", m_wFileIPPort);
    m_wFileComPort = m_nCom;
    store.writeNumber(kHost, "COM", m_wFileComPort);
}

// By file name --------------------------------------------------------------------------------

void CProfile::ReadSections(const std::string &file)
{
    const std::string cfg = shell().app.cfgIniPath;
    onStore(file, [&](ProfileStore &s, bool) {
        ReadPreferences(s, !cfg.empty() && equalsNoCase(file, cfg));
        ReadSpecialKeys(s);
        ReadDisplay(s);
        ReadColors(s);
        ReadHost(s, endsWithNoCase(file, ".QPF"));
    });
}
void CProfile::WriteSections(const std::string &file)
{
    onStore(file, [&](ProfileStore &s, bool) { WriteProfile(s); });
}

void CProfile::ReadPreferences(const std::string &file)
{
    const std::string cfg = shell().app.cfgIniPath;
    onStore(file, [&](ProfileStore &s, bool) { ReadPreferences(s, !cfg.empty() && equalsNoCase(file, cfg)); });
}
void CProfile::WritePreferences(const std::string &file)
{
    onStore(file, [&](ProfileStore &s, bool) { WritePreferences(s); });
}
void CProfile::ReadSpecialKeys(const std::string &file)
{
    onStore(file, [&](ProfileStore &s, bool) { ReadSpecialKeys(s); });
}
void CProfile::WriteSpecialKeys(const std::string &file)
{
    onStore(file, [&](ProfileStore &s, bool) { WriteSpecialKeys(s); });
}
void CProfile::ReadDisplay(const std::string &file)
{
    onStore(file, [&](ProfileStore &s, bool) { ReadDisplay(s); });
}
void CProfile::WriteDisplay(const std::string &file)
{
    onStore(file, [&](ProfileStore &s, bool) { WriteDisplay(s); });
}
void CProfile::ReadHost(const std::string &file)
{
    onStore(file, [&](ProfileStore &s, bool) { ReadHost(s, endsWithNoCase(file, ".QPF")); });
}
std::string CProfile::WriteHost(const std::string &file)
{
    return onStore(file, [&](ProfileStore &s, bool) { WriteHost(s); });
}
void CProfile::ReadModem(const std::string &file, bool force)
{
    onStore(file, [&](ProfileStore &s, bool) { ReadModem(s, force); });
}
void CProfile::WriteModem(const std::string &file)
{
    onStore(file, [&](ProfileStore &s, bool) { WriteModem(s); });
}
void CProfile::ReadColors(const std::string &file)
{
    onStore(file, [&](ProfileStore &s, bool) { ReadColors(s); });
}
void CProfile::WriteColors(const std::string &file)
{
    onStore(file, [&](ProfileStore &s, bool) { WriteColors(s); });
}

} // namespace session::profile
