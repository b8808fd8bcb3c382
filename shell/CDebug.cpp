// The trace facility: channel files, stamping, value traces and switches; see CDebug.h. The
// character dump of the channels is in CharDump.cpp.
#include "shell/CDebug.h"

#include "shell/COptionWords.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "shell/TraceFormat.h"

#include "platform/resources.h"
#include "support/AuxPaths.h"
#include "support/CWork4WTS.h"
#include "support/DbgDump.h"
#include "support/MachineId.h"
#include "support/StrPrintf.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

CDebug theDebug;

namespace {

constexpr size_t kTempPathMax = 4096;

// Opens a trace file private to this user: created 0600, never through a symbolic link.
FILE *openPrivate(const std::string &path, bool truncate)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (truncate ? O_TRUNC : O_APPEND),
                          0600);
    if (fd < 0)
        return nullptr;
    FILE *f = ::fdopen(fd, truncate ? "w" : "a");
    if (!f)
        ::close(fd);
    return f;
}

std::string visibleChars(uint64_t value, int bytes)
{
    std::string s;
    for (int i = bytes - 1; i >= 0; --i) {
        const uint8_t b = uint8_t(value >> (8 * i));
        s += b < 0x20 ? '.' : char(b);
    }
    return s;
}

} // namespace

CDebug::CDebug() = default;

CDebug::~CDebug()
{
    for (FILE *f : m_File)
        if (f)
            std::fclose(f);
}

uint32_t CDebug::options() const
{
    return m_options ? m_options->m_dwOptions : m_ownOptions;
}

void CDebug::setOption(uint32_t bits, bool on)
{
    COptionWords::setBits(m_options ? m_options->m_dwOptions : m_ownOptions, bits, on);
}

uint64_t CDebug::now() const
{
    if (m_clock)
        return m_clock();
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CDebug::DbgPrintf(CDebug &d, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    d.PrintV(0, format, args);
    va_end(args);
}

void CDebug::TrzPrintf(CDebug &d, const char *format, ...)
{
    if (!d.m_bTrace && !(d.options() & opt::kEnableTrz))
        return;
    va_list args;
    va_start(args, format);
    d.PrintV(1, format, args);
    va_end(args);
}

void CDebug::ForceTrzPrintf(CDebug &d, const char *format, ...)
{
    const bool raised = !d.m_bTrace && !(d.options() & opt::kEnableTrz);
    if (raised)
        d.setOption(opt::kEnableTrz, true);
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    d.PrintV(1, format, args);
    if (d.m_bUdpDbg)
        d.PrintV(0, format, copy);
    va_end(copy);
    va_end(args);
    if (raised)
        d.setOption(opt::kEnableTrz, false);
}

void CDebug::PrintV(int channel, const char *format, va_list args)
{
    channel &= 1;
    if (m_pOutWnd) {
        m_pOutWnd(m_nOutX, m_nOutY, StrVPrintf(format, args));
        m_nOutY += 20;
        return;
    }
    FILE *f = OpenChannelFile(channel);
    if (!f && !m_bDumpOpen[size_t(channel)])
        return;
    const std::string line = StrVPrintf(format, args);
    const std::string stamped = WriteStamped(line, true, false, channel, false);
    if (f) {
        std::fwrite(stamped.data(), 1, stamped.size(), f);
        std::fflush(f);
        std::fclose(f);
    } else {
        WriteText(stamped, channel);
    }
}

FILE *CDebug::OpenChannelFile(int channel)
{
    channel &= 1;
    const std::string &name = m_pszFile[size_t(channel)];
    if (!(options() & opt::kEnableTrz) || name.empty())
        return nullptr;
    if (m_bDumpOpen[size_t(channel)])
        CloseCharDump(channel);
    const bool truncate = !m_bFirstOpenDone && ConfirmOverwriteFile(name);
    FILE *f = openPrivate(name, truncate);
    if (!f)
        return nullptr;
    if (!m_bFirstOpenDone) {
        m_bFirstOpenDone = 1;
        std::fseek(f, 0, SEEK_END);
        writeRunHeader(f);
    }
    return f;
}

void CDebug::writeRunHeader(FILE *f)
{
    std::string machine;
    GetMachineInfo(machine);
    std::string h = "\n**********************************\n";
    h += "Comienzo volcado ---->:" + FormatTraceDate(std::time(nullptr));
    h += "\n-------------------";
    h += "\nQWS Version: " + m_strVersion;
    h += "\nCmdLine = '" + m_strCmdLine + "'";
    h += "\n-------------------";
    h += StrPrintf("\nm_nwin=%u", m_nwin);
    h += "\n\nMachine Information ******************" + machine;
    h += "\nClient_serial=";
    for (uint8_t b : m_clientSerial)
        h += StrPrintf("%02x ", b);
    h += "\n**************************************\n\n";
    h += "\n**********************************\n";
    std::fwrite(h.data(), 1, h.size(), f);
}

const std::string &CDebug::WriteStamped(std::string_view text, bool resetMark, bool write, int channel,
                                        bool forceTiming)
{
    m_strStamp.clear();
    const bool timing = forceTiming || ((options() & opt::kEnableTiming) && m_bTiming);
    std::string result(text);
    if (timing) {
        const uint64_t t = now() + 1;
        if (m_dwMark == 0)
            m_dwMark = t;
        const uint64_t elapsed = t - m_dwMark;
        if (elapsed != 0) {
            std::string stamp = StrPrintf("[_Elapsed = %llu msec]", static_cast<unsigned long long>(elapsed));
            if (elapsed > m_wSlowMs)
                stamp += " <<<<<< TIME <<<<<<<<<<<<<<";
            if (!text.empty() && text.front() == '\n')
                result = "\n[" + FormatTraceDate(std::time(nullptr)) + "]:" + stamp + "-----------"
                         + std::string(text) + "\n--------------------------------";
            else
                result = std::string(text) + stamp;
        }
    }
    m_strStamp = std::move(result);
    if (write)
        DumpText(m_strStamp, NoSection, channel);
    if (resetMark)
        m_dwMark = now() + 1;
    return m_strStamp;
}

const std::string &CDebug::GetStampedText(std::string_view text, bool resetMark)
{
    return WriteStamped(text, resetMark, false, 0, true);
}

void CDebug::TimeShot(std::string_view label)
{
    const bool timing = (options() & opt::kEnableTiming) && m_bTiming;
    const uint64_t t = now() + 1;
    if (timing) {
        const uint64_t since = m_dwMark ? t - m_dwMark : 0;
        DumpText(StrPrintf("%.*s:%llu- <<Tiempo (shot)", int(label.size()), label.data(),
                           static_cast<unsigned long long>(since)),
                 NoSection, 0);
    }
    m_dwMark = t;
}

void CDebug::TraceHexDump(std::string_view title, std::span<const uint8_t> data, int channel,
                          std::string_view prefix)
{
    std::string text;
    DbgBinDumper(&text, title, data, prefix);
    WriteStamped(text, true, true, channel, false);
}

void CDebug::TraceText(std::string_view name, std::string_view text, bool showHex, int channel)
{
    WriteStamped(std::string(name) + "=", true, true, channel, false);
    std::string shown = "'";
    for (char c : text)
        shown += static_cast<unsigned char>(c) < 0x20 ? '.' : c;
    shown += "'";
    WriteStamped(shown, true, true, channel, false);
    if (showHex) {
        std::string hex = " - [";
        for (char c : text)
            hex += StrPrintf(" 0x%02x", unsigned(static_cast<unsigned char>(c)));
        hex += "]";
        WriteStamped(hex, true, true, channel, false);
    }
}

void CDebug::TraceValue(std::string_view name, const void *value, int type, int channel)
{
    if (!value)
        return;
    const std::string n(name);
    std::string text;
    switch (type) {
    case 0: {
        const uint8_t v = *static_cast<const uint8_t *>(value);
        text = StrPrintf("%s=%u (0x%02x '%s')", n.c_str(), unsigned(v), unsigned(v), visibleChars(v, 1).c_str());
        break;
    }
    case 1: {
        const uint16_t v = *static_cast<const uint16_t *>(value);
        text = StrPrintf("%s=%u (0x%04x '%s')", n.c_str(), unsigned(v), unsigned(v), visibleChars(v, 2).c_str());
        break;
    }
    case 2: {
        const int16_t v = *static_cast<const int16_t *>(value);
        text = StrPrintf("%s=%d (0x%04x '%s')", n.c_str(), int(v), unsigned(uint16_t(v)),
                         visibleChars(uint16_t(v), 2).c_str());
        break;
    }
    case 3: {
        const uint32_t v = *static_cast<const uint32_t *>(value);
        text = StrPrintf("%s=%u (0x%08x '%s')", n.c_str(), v, v, visibleChars(v, 4).c_str());
        break;
    }
    case 4: {
        const int32_t v = *static_cast<const int32_t *>(value);
        text = StrPrintf("%s=%d (0x%08x '%s')", n.c_str(), v, uint32_t(v), visibleChars(uint32_t(v), 4).c_str());
        break;
    }
    case 5:
        TraceText(name, *static_cast<const std::string *>(value), true, 1);
        return;
    case 6:
        text = StrPrintf("%s=%s", n.c_str(), *static_cast<const uint32_t *>(value) ? "TRUE" : "FALSE");
        break;
    default:
        return;
    }
    WriteStamped(text, true, true, channel, false);
}

void CDebug::TraceEnumValue(std::string_view name, std::span<const std::string_view> names,
                            std::span<const uint32_t> values, uint32_t value, int channel)
{
    TraceValue(name, &value, 3, channel);
    std::string_view found = "??";
    if (!values.empty()) {
        for (size_t i = 0; i < values.size() && i < names.size(); ++i)
            if (values[i] == value) {
                found = names[i];
                break;
            }
    } else if (value < names.size()) {
        found = names[value];
    }
    WriteStamped(StrPrintf("-> (%.*s)", int(found.size()), found.data()), true, true, channel, false);
}

void CDebug::TraceFlagsValue(std::string_view name, std::span<const std::string_view> names,
                             std::span<const uint32_t> values, uint32_t value, int channel)
{
    TraceValue(name, &value, 3, channel);
    std::string text = "->";
    size_t first = 0;
    if (values.size() >= 2 && names.size() >= 2 && values[0] == 0 && values[1] == 1) {
        text += " " + std::string(names[(value & 1) ? 1 : 0]);
        first = 2;
    }
    for (size_t i = first; i < values.size() && i < names.size(); ++i)
        if (values[i] && (value & values[i]) == values[i])
            text += ", " + std::string(names[i]);
    WriteStamped(text, true, true, channel, false);
}

bool CDebug::CheckTraceMask(uint32_t category, bool forceLabel)
{
    if (forceLabel || category != m_dwLastCat)
        m_strCatLabel = StrPrintf("0x%08x", category);
    else
        m_strCatLabel.clear();
    m_dwLastCat = category;
    return true;
}

bool CDebug::IsAnyTraceOn() const
{
    return m_bInDbg || m_bOutDbg || m_bClassDbg || m_bUdpDbg || m_bRwmDbg || m_bTrace || m_bBinDbg || m_bDwmBinDbg;
}

void CDebug::SetSwitches(uint32_t f)
{
    InitFileNames();
    ApplySwitches(false, f & 0x1, f & 0x2, f & 0x4, f & 0x8, f & 0x10, f & 0x20, f & 0x40);
}

void CDebug::ApplySwitches(bool stop, bool in, bool out, bool cls, bool udp, bool rwm, bool bin, bool dwmBin)
{
    if (stop) {
        CloseCharDump(0);
        CloseCharDump(1);
        // A recording kept under the name the user chose is done: its switch goes off.
        if (m_demos.StartStopDemo(DemoRecorder::Emulation, true, m_saveDemoAs))
            m_bBinDbg = 0;
        if (m_demos.StartStopDemo(DemoRecorder::Dwm, true, m_saveDemoAs))
            m_bDwmBinDbg = 0;
        return;
    }
    m_bInDbg |= in;
    m_bOutDbg |= out;
    m_bClassDbg |= cls;
    m_bUdpDbg |= udp;
    m_bRwmDbg |= rwm;
    m_bBinDbg |= bin;
    m_bDwmBinDbg |= dwmBin;
    if (m_bTrace)
        OpenCharDump(1);
    else
        CloseCharDump(1);
    if (m_bInDbg || m_bOutDbg || m_bClassDbg || m_bUdpDbg || m_bRwmDbg)
        OpenCharDump(0);
    else
        CloseCharDump(0);
    if (m_bBinDbg)
        m_demos.StartStopDemo(DemoRecorder::Emulation, false);
    if (m_bDwmBinDbg)
        m_demos.StartStopDemo(DemoRecorder::Dwm, false);
}

void CDebug::SyncTraceSwitch()
{
    const uint32_t on = (options() & opt::kEnableTrz) ? 1 : 0;
    if (on != m_bLastOpt)
        m_bTrace = m_bLastOpt = on;
}

void CDebug::InitFileNames()
{
    static constexpr const char *kExtensions[2] = {"dbg", "trz"};
    static constexpr const char *kInfo[2] = {"DEBUG", "TRAZAS"};
    std::string folder;
    if (CWork4WTS::GetTempPathA(kTempPathMax, folder) == 0)
        return;
    EndingBSlash(folder, true);
    for (size_t c = 0; c < 2; ++c) {
        if (m_pszFile[c].empty())
            m_pszFile[c] = StrPrintf("%sQws%u.%s", folder.c_str(), m_nwin, kExtensions[c]);
        if (m_channelInfo[c].empty())
            m_channelInfo[c] = StrPrintf("\nFichero de %s: '%s'\n", kInfo[c], m_pszFile[c].c_str());
    }
}

void CDebug::CloseFiles(bool show)
{
    for (int c = 0; c < 2; ++c) {
        if (!m_bDumpOpen[size_t(c)])
            continue;
        CloseCharDump(c);
        if (show && m_showFile)
            m_showFile(m_pszFile[size_t(c)]);
    }
    for (size_t c = 0; c < 2; ++c) {
        m_pszFile[c].clear();
        m_channelInfo[c].clear();
    }
}

bool IsDiagnosticMode(bool commandLineDebug, uint16_t debugLevel)
{
    return commandLineDebug || (debugLevel & 0x2);
}

bool CheckMyThis(std::string_view objectName, const void *object, const void *storedSelf, bool enabled)
{
    if (!object || object == storedSelf || !enabled)
        return true;
    const std::string text = StrPrintf("ERROR: %.*s is corrupt (this=%p, mythis%p)!!", int(objectName.size()),
                                       objectName.data(), object, storedSelf);
    CDebug::ForceTrzPrintf(theDebug, "%s", text.c_str());
    return false;
}

bool ConfirmOverwriteFile(const std::string &file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || st.st_size == 0)
        return true;
    const std::string text = fillText(platform::resources::text(ids::kConfirmOverwrite),
                                      {file, FormatTraceDate(st.st_mtime), FormatSizeText(uint64_t(st.st_size))});
    return QWSMessageBox(text, msgbox::kYesNo, 0, false) != msgbox::kIdNo;
}

} // namespace app
