// The debug and compatibility keys behind the option words: read from and written to the
// program's own settings as a whole, with the command line's forced bits and choices.
#include "shell/CCommandLine.h"
#include "shell/CDebug.h"
#include "shell/CSettingsModel.h"
#include "shell/CSettingsStore.h"
#include "shell/SettingsIo.h"

#include "support/StrPrintf.h"

#include <cstdlib>
#include <ctime>

namespace app {

namespace {

// Carries the keys of the "Debug" and "Frame Info" sections into the option words and fields of
// the settings model, and back out. Loading takes values from the read path, but removes and moves
// old keys at the write path at once, so it changes stored settings too. Loading and saving walk
// the same key tables, so a table entry serves both directions. Command line choices are laid over
// stored ones; m_dwForcedOptions, filled while loading, tells a later save which forced bits to
// keep out of the settings.
constexpr uint32_t kForceable = opt::kExtraInfo | opt::kSocketsDbg;

// "r,g,b" of a colour value 0x00bbggrr; none when the text has no comma.
std::optional<uint32_t> parseColour(const std::string &text)
{
    // Missing parts stay 0, and each part keeps its low eight bits: "255,128,0" gives 0x000080FF
    // and "12," gives 0x0000000C. The plain "0" that SaveDebugSettings writes for no colour has no
    // comma, so it reads back as none.
    unsigned r = 0, g = 0, b = 0;
    if (text.find(',') == std::string::npos || std::sscanf(text.c_str(), "%u,%u,%u", &r, &g, &b) < 1)
        return std::nullopt;
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}

// A feature switch of "Frame Info", from where a setting of the debugging section once held it.
void writeExtOption(SettingsIo &debug, SettingsIo &frame, const ExtOptionKey &k, const COptionWords &o)
{
    // A copy left in "Debug" must go: LoadDebugSettings looks there first for such keys and would
    // take the old value over the one written here.
    if (k.home != ExtKeyHome::FrameInfo)
        debug.remove(k.key);
    frame.writeYesNo(k.key, o.IsExtOptionOn(k.bit));
}

} // namespace

// Writes one switch as it stands in m_options, so the caller changes the bit first. The match is
// by equality; a value that equals no table entry writes nothing.
void CSettingsModel::SaveExtOptionNow(uint32_t bit)
{
    CSettingsStore &s = m_store;
    SettingsIo debug(s, "Debug", s.m_strCfgIniWritePath), frame(s, "Frame Info", s.m_strCfgIniWritePath);
    for (const ExtOptionKey &k : kExtOptionKeys)
        if (k.bit == bit)
            writeExtOption(debug, frame, k, m_options);
}

void CSettingsModel::LoadDebugSettings()
{
    CSettingsStore &s = m_store;
    SettingsIo debug(s, "Debug", s.m_strCfgIniPath), frame(s, "Frame Info", s.m_strCfgIniPath);
    SettingsIo debugOut(s, "Debug", s.m_strCfgIniWritePath), frameOut(s, "Frame Info", s.m_strCfgIniWritePath);
    auto debugYesNo = [&](std::string_view key, bool def) { return s.ReadDebugYesNo(key, def, nullptr, true); };
    auto frameYesNo = [&](std::string_view key, bool def) { return s.ReadYesNo("Frame Info", key, def, nullptr, true); };
    COptionWords &o = m_options;

    // 1. Background, diagnostic level, host-window failures, automatic exit.
    m_nPattern = int(debug.number("Pattern").value_or(5)) + 149;
    m_crPatternColor = parseColour(debug.text("PatternColor", ""));
    if (debugYesNo("Debug", false))
        m_wDebug = 3;
    for (auto [key, field] : {std::pair<std::string_view, uint16_t *>{"WMFail", &m_wWMFail}, {"AutoExit", &m_wAutoExit}}) {
        // Only the low 16 bits are kept, so 65537 becomes 1. When no number is found, the field is
        // 0 and the key is rewritten as "No".
        if (auto n = debug.number(key)) {
            *field = uint16_t(*n);
        } else {
            *field = 0;
            debugOut.write(key, "No");
        }
    }

    // 2. The option word.
    m_dwForcedOptions = m_commandLine ? m_commandLine->m_dwCmdForcedOptions & kForceable : 0;
    for (const OptionKey &k : kDebugOptionKeys) {
        const bool on = debugYesNo(k.key, k.defaultOn);
        o.SetOption(k.bit, on);
        // The bit stays marked as forced only when the stored setting was off. With a stored No
        // the option is on, yet SaveDebugSettings writes No again; with a stored Yes the mark is
        // dropped and Yes is written.
        if (m_dwForcedOptions & k.bit) {
            if (on)
                m_dwForcedOptions &= ~k.bit;
            o.SetOption(k.bit, true);
        }
        if (k.bit == opt::kVersion)
            debugOut.remove(kMisspelledRegistryKey);
        if (k.bit == opt::kEnableTrz && m_debug)
            m_debug->SyncTraceSwitch();
    }
    for (const OptionKey &k : kDebugGenOptionKeys)
        o.SetGenOption(k.bit, debugYesNo(k.key, k.defaultOn));

    // 3. Trace channels, only ever switched on here.
    for (const OptionKey &k : kTraceChannelKeys)
        if (debugYesNo(k.key, false))
            o.m_dwDebugFlags |= k.bit;

    // 4. Feature switches of "Frame Info".
    for (const ExtOptionKey &k : kExtOptionKeys) {
        bool on = k.defaultOn;
        if (k.home == ExtKeyHome::DebugFirst) {
            bool found = false;
            // The found flag tells a stored No from a missing key, which the returned value alone
            // cannot; only a missing key falls through to "Frame Info".
            on = s.ReadDebugYesNo(k.key, k.defaultOn, &found, false);
            if (!found)
                on = frameYesNo(k.key, k.defaultOn);
        } else {
            if (k.home == ExtKeyHome::MovedFromDebug)
                if (auto old = debug.text(k.key)) {
                    // The old text moves unchanged and replaces a "Frame Info" value at the write
                    // path. The move is done before the key is read below.
                    debugOut.remove(k.key);
                    frameOut.write(k.key, *old);
                }
            on = frameYesNo(k.key, k.defaultOn);
        }
        o.SetExtOption(k.bit, on);
        // Read only on meeting the 0x80 entry, so taking that entry out of the table would leave
        // this key unread. Its default is asked of the hook at load time.
        if (k.bit == 0x80)
            o.SetExtOption(ext::kAllowQcom, frameYesNo("Allow QCOM", hooks.allowQcomByDefault()));
    }
    bool found = false;
    bool winsock32 = s.ReadDebugYesNo("Use_WinSock32_DLL", false, &found, false);
    if (!found)
        winsock32 = frameYesNo("Use_WinSock32_DLL", false);
    if (m_commandLine && m_commandLine->m_dwCmdWinsockSet)
        winsock32 = (m_commandLine->m_dwCmdWinsock & gen::kUseWinSock32) != 0;
    o.SetGenOption(gen::kUseWinSock32, winsock32);

    // 5. The trace facility gets the channels of the settings and of the command line.
    if (m_debug) {
        // The command line's channels go to the trace facility but not into m_dwDebugFlags, so
        // SaveDebugSettings does not store them.
        m_debug->SetSwitches(o.m_dwDebugFlags | (m_commandLine ? m_commandLine->m_dwCmdTraceChannels : 0));
        if (!m_strOldSessionsLog.empty())
            CDebug::TrzPrintf(*m_debug, "%s", m_strOldSessionsLog.c_str());
    }
    m_strOldSessionsLog.clear();

    // 6. Time zone: never overrides a TZ the environment already has.
    m_strTimeZone = frame.text("TZ", "GMT-1GDT").substr(0, 80);
    // In POSIX notation the default GMT-1GDT lies one hour east of Greenwich. The hook has to run
    // before setenv, since changing the environment can clash with threads reading it; tzset then
    // makes the C library take up the new zone.
    if (o.IsExtOptionOn(ext::kUseTimeZone) && !equalsNoCase(m_strTimeZone, "NOZONE") && !std::getenv("TZ")) {
        hooks.beforeEnvironmentChange();
        ::setenv("TZ", m_strTimeZone.c_str(), 0);
        ::tzset();
    }

    // 7. Minimum screen and link types.
    m_wMinColumns = uint16_t(frame.number("minColumns").value_or(80));
    m_wMinRows = uint16_t(frame.number("minRows").value_or(0));
    // Both link types start on, and only a key that is present and not Yes clears one: a missing
    // Serial key keeps serial links, Serial=No drops them.
    o.m_wLinkTypes |= link::kSerial | link::kNetwork;
    if (auto serial = frame.text("Serial"); serial && !equalsNoCase(*serial, "Yes"))
        o.m_wLinkTypes &= uint16_t(~link::kSerial);
    if (auto network = frame.text("Network"); network && !equalsNoCase(*network, "Yes"))
        o.m_wLinkTypes &= uint16_t(~link::kNetwork);

    // 8. A key that belongs to the printer section.
    if (auto binary = frame.text("BinaryPrtDriver")) {
        m_bBinaryPrtDriver = equalsNoCase(*binary, "Yes");
        frameOut.remove("BinaryPrtDriver");
    }

    // 9. Compatibility modes, some moved from "Frame Info" to "Debug".
    frameOut.remove("OldFullScrMode");
    // The "Frame Info" copy is deleted unread and the value comes from "Debug" alone; OldPrtMode
    // and OldRefreshMode below work the same way.
    o.SetGenOption(gen::kOldFullScrMode, debug.yes("OldFullScrMode", false));
    o.SetGenOption(gen::kMonochromeMode, frameYesNo("MonochromeMode", false));
    o.SetGenOption(gen::kAttrMappingMode, frameYesNo("AttrMappingMode", false));
    o.SetGenOption(gen::kAttrMappingMode, o.IsGenOptionOn(gen::kMonochromeMode));
    frameOut.remove("OldPrtMode");
    o.SetGenOption(gen::kOldPrtMode, debug.yes("OldPrtMode", false));
    frameOut.remove("AutoSaveAccount");
    frameOut.remove("OldRefreshMode");
    o.SetGenOption(gen::kOldRefreshMode, debug.yes("OldRefreshMode", false));
    frameOut.remove("OldSemiGr");
    o.SetGenOption(gen::kNotWait4FdClose, frame.yes("NotWait4FD_CLOSE", false));
    o.SetGenOption(gen::kTotalFullScr, frame.yes("TotalFullScr", false));

    // 10. The last feature switches.
    if (m_commandLine && m_commandLine->m_bSetReconnectOff)
        frameOut.writeYesNo("Reconnection Disabled", true);
    for (const OptionKey &k : kLateExtOptionKeys)
        o.SetExtOption(k.bit, frameYesNo(k.key, k.defaultOn));
    // Set last, after both tables, so no key read above can leave it off.
    o.SetExtOption(ext::kDwmSupport, true);
}

void CSettingsModel::SaveDebugSettings()
{
    CSettingsStore &s = m_store;
    SettingsIo debug(s, "Debug", s.m_strCfgIniWritePath), frame(s, "Frame Info", s.m_strCfgIniWritePath);
    const COptionWords &o = m_options;

    // Takes off the 149 that loading added: a missing key loads as 154 and is saved as 5. A field
    // still at 0 is written as 0, since the subtraction would go below zero.
    debug.writeNumber("Pattern", m_nPattern ? uint32_t(m_nPattern - 149) : 0);
    debug.write("PatternColor",
                m_crPatternColor ? StrPrintf("%u,%u,%u", *m_crPatternColor & 0xFF, (*m_crPatternColor >> 8) & 0xFF,
                                             (*m_crPatternColor >> 16) & 0xFF)
                                 : std::string("0"));
    // The level itself is not kept: 1 is saved as Yes and loads as 3.
    debug.writeYesNo("Debug", m_wDebug != 0);
    debug.writeNumber("WMFail", m_wWMFail);
    debug.writeNumber("AutoExit", m_wAutoExit);
    for (const OptionKey &k : kDebugOptionKeys)
        debug.writeYesNo(k.key, o.IsOptionOn(k.bit) && !(m_dwForcedOptions & k.bit));
    for (const OptionKey &k : kTraceChannelKeys)
        debug.writeYesNo(k.key, o.m_dwDebugFlags & k.bit);
    for (const OptionKey &k : kDebugGenOptionKeys)
        debug.writeYesNo(k.key, o.IsGenOptionOn(k.bit));
    debug.writeYesNo("OldRefreshMode", o.IsGenOptionOn(gen::kOldRefreshMode));
    debug.writeYesNo("OldFullScrMode", o.IsGenOptionOn(gen::kOldFullScrMode));
    debug.writeYesNo("OldPrtMode", o.IsGenOptionOn(gen::kOldPrtMode));

    for (const ExtOptionKey &k : kExtOptionKeys)
        writeExtOption(debug, frame, k, o);
    frame.writeYesNo("Allow QCOM", o.IsExtOptionOn(ext::kAllowQcom));
    for (const OptionKey &k : kLateExtOptionKeys)
        frame.writeYesNo(k.key, o.IsExtOptionOn(k.bit));
    // Loading prefers "Debug", so a copy left there would hide the value in "Frame Info".
    debug.remove("Use_WinSock32_DLL");
    if (!(m_commandLine && m_commandLine->m_dwCmdWinsockSet))
        frame.writeYesNo("Use_WinSock32_DLL", o.IsGenOptionOn(gen::kUseWinSock32));
    frame.writeYesNo("NotWait4FD_CLOSE", o.IsGenOptionOn(gen::kNotWait4FdClose));
    frame.write("TZ", m_strTimeZone);
    frame.writeNumber("minColumns", m_wMinColumns);
    frame.writeNumber("minRows", m_wMinRows);
    frame.writeYesNo("Serial", o.m_wLinkTypes & link::kSerial);
    frame.writeYesNo("Network", o.m_wLinkTypes & link::kNetwork);
    frame.writeYesNo("MonochromeMode", o.IsGenOptionOn(gen::kMonochromeMode));
    frame.writeYesNo("AttrMappingMode", o.IsGenOptionOn(gen::kAttrMappingMode));
    frame.writeYesNo("TotalFullScr", o.IsGenOptionOn(gen::kTotalFullScr));
    frame.writeYesNo("Printer_ALL_Access", o.IsGenOptionOn(gen::kPrinterAllAccess));
    frame.writeYesNo("Copy_Trailing_Blanks", o.IsGenOptionOn(gen::kCopyTrailingBlanks));
}

} // namespace app
