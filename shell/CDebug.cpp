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

// The trace object passed to DbgPrintf and TrzPrintf. As a global it has no fixed construction
// order against globals of other source files, so their constructors must not trace through it.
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
    // The mode only has to agree with the open flags: fdopen does not truncate, O_TRUNC has done
    // that. On success the FILE owns the descriptor, on failure it must be closed here.
    FILE *f = ::fdopen(fd, truncate ? "w" : "a");
    if (!f)
        ::close(fd);
    return f;
}

} // namespace

CDebug::CDebug() = default;

CDebug::~CDebug()
{
    for (FILE *f : m_File)
        if (f)
            std::fclose(f);
}

// With a shared option word attached, reads and setOption both go there; otherwise both use the
// private word.
uint32_t CDebug::options() const
{
    return m_options ? m_options->m_dwOptions : m_ownOptions;
}

void CDebug::setOption(uint32_t bits, bool on)
{
    COptionWords::setBits(m_options ? m_options->m_dwOptions : m_ownOptions, bits, on);
}

// Milliseconds from an arbitrary start, so only differences mean anything. The steady clock keeps
// them right when the system time is changed.
uint64_t CDebug::now() const
{
    if (m_clock)
        return m_clock();
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Has no switch test of its own; PrintV drops the text when channel 0 has neither a window, a file
// nor an open dump.
void CDebug::DbgPrintf(CDebug &d, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    d.PrintV(0, format, args);
    va_end(args);
}

// Writes to channel 1. The early test saves the formatting when tracing is off.
void CDebug::TrzPrintf(CDebug &d, const char *format, ...)
{
    if (!d.m_bTrace && !(d.options() & opt::kEnableTrz))
        return;
    va_list args;
    va_start(args, format);
    d.PrintV(1, format, args);
    va_end(args);
}

// Raises the trace option for one message, because OpenChannelFile refuses to open without it, and
// lowers it again only if it was raised here.
void CDebug::ForceTrzPrintf(CDebug &d, const char *format, ...)
{
    const bool raised = !d.m_bTrace && !(d.options() & opt::kEnableTrz);
    if (raised)
        d.setOption(opt::kEnableTrz, true);
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first PrintV uses up the argument list, so the second output needs its own copy.
    va_copy(copy, args);
    d.PrintV(1, format, args);
    if (d.m_bUdpDbg)
        d.PrintV(0, format, copy);
    va_end(copy);
    va_end(args);
    if (raised)
        d.setOption(opt::kEnableTrz, false);
}

// An output window takes the text before any file does, each message 20 units below the last.
// Otherwise the file is opened and closed for each message, so what was written outlasts a crash.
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
    // Only builds the stamped text, since writing follows below, and restarts the time mark so the
    // next message measures from this one.
    const std::string stamped = WriteStamped(line, true, false, channel, false);
    if (f) {
        std::fwrite(stamped.data(), 1, stamped.size(), f);
        std::fflush(f);
        std::fclose(f);
    } else {
        WriteText(stamped, channel);
    }
}

// Returns null when tracing is off or no name is set; otherwise the caller must close the file. An
// open character dump on the channel is closed first, so two handles do not write to one file.
FILE *CDebug::OpenChannelFile(int channel)
{
    channel &= 1;
    const std::string &name = m_pszFile[size_t(channel)];
    if (!(options() & opt::kEnableTrz) || name.empty())
        return nullptr;
    if (m_bDumpOpen[size_t(channel)])
        CloseCharDump(channel);
    // One flag serves both channels, so the overwrite question comes at most until the first
    // successful open; later opens append without asking. A failed open leaves the flag clear, and
    // the next try asks again and still writes the header.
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

// The returned reference is valid until the next call. The text must not be a view into
// m_strStamp, which is cleared before the text is copied.
const std::string &CDebug::WriteStamped(std::string_view text, bool resetMark, bool write, int channel,
                                        bool forceTiming)
{
    m_strStamp.clear();
    const bool timing = forceTiming || ((options() & opt::kEnableTiming) && m_bTiming);
    std::string result(text);
    if (timing) {
        // The added 1 keeps the mark from being 0, which stands for no mark yet. A mark taken at
        // 100 is stored as 101; a call at 350 gives 351 and so 250 msec. The first call measures 0
        // and gets no stamp.
        const uint64_t t = now() + 1;
        if (m_dwMark == 0)
            m_dwMark = t;
        const uint64_t elapsed = t - m_dwMark;
        if (elapsed != 0) {
            std::string stamp = StrPrintf("[_Elapsed = %llu msec]", static_cast<unsigned long long>(elapsed));
            if (elapsed > m_wSlowMs)
                stamp += " <<<<<< TIME <<<<<<<<<<<<<<";
            // Text starting on a new line is framed with date and rule; other text only gets the
            // elapsed time added, so a line being built up is not broken.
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

void CDebug::TraceHexDump(std::string_view title, std::span<const uint8_t> data, int channel,
                          std::string_view prefix)
{
    std::string text;
    DbgBinDumper(&text, title, data, prefix);
    WriteStamped(text, true, true, channel, false);
}

bool CDebug::IsAnyTraceOn() const
{
    return m_bInDbg || m_bOutDbg || m_bClassDbg || m_bUdpDbg || m_bRwmDbg || m_bTrace || m_bBinDbg || m_bDwmBinDbg;
}

// The bits map in order to the switches: 0x9 turns on in and udp. The file names are filled first,
// because a channel without a name cannot be opened.
void CDebug::SetSwitches(uint32_t f)
{
    InitFileNames();
    ApplySwitches(false, f & 0x1, f & 0x2, f & 0x4, f & 0x8, f & 0x10, f & 0x20, f & 0x40);
}

// Switches are only ever added: a false argument leaves an earlier true in place. The stop call
// ignores the other arguments and closes dumps and recordings.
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
    // Five switches share channel 0, so its dump closes only when none of them is on.
    if (m_bInDbg || m_bOutDbg || m_bClassDbg || m_bUdpDbg || m_bRwmDbg)
        OpenCharDump(0);
    else
        CloseCharDump(0);
    if (m_bBinDbg)
        m_demos.StartStopDemo(DemoRecorder::Emulation, false);
    if (m_bDwmBinDbg)
        m_demos.StartStopDemo(DemoRecorder::Dwm, false);
}

// Follows the option only when it changes, so a trace flag set by other means survives while the
// option stays as it was.
void CDebug::SyncTraceSwitch()
{
    const uint32_t on = (options() & opt::kEnableTrz) ? 1 : 0;
    if (on != m_bLastOpt)
        m_bTrace = m_bLastOpt = on;
}

// Fills only empty names, so names set earlier survive. The window number is part of the name, for
// example Qws3.dbg and Qws3.trz for 3, so it must be set before. Without a temporary folder
// nothing changes.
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

// Names are cleared in a second pass because showing a file still needs its name. After that
// nothing opens until InitFileNames has run again.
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

// Only bit 0x2 of the level counts: level 3 qualifies, level 1 does not.
bool IsDiagnosticMode(bool commandLineDebug, uint16_t debugLevel)
{
    return commandLineDebug || (debugLevel & 0x2);
}

// A file that is empty or cannot be examined needs no question. Any answer other than No counts as
// consent; on No, OpenChannelFile appends instead.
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
