// The character dump of the trace channels: the channel's file held open while its switches
// ask for it, with the raw host traffic in sections (received, sent, processed), printable
// runs in double quotes and control characters by name; and the dump of one emulation command.
#include "shell/CDebug.h"

#include <algorithm>
#include <utility>

#include "shell/COptionWords.h"
#include "shell/TraceFormat.h"

#include "platform/codepage.h"
#include "support/MachineId.h"
#include "support/StrPrintf.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace app {

namespace {

// Once this many characters are pending, WriteRaw hands them to the file without adding a line
// break.
constexpr size_t kPendingMax = 99;

// The header opens a section; the name appears in the note that SetDumpSection writes with the
// byte count when the section ends.
struct SectionText {
    std::string_view name;
    std::string_view header;
};
// Indexed by section number, so the order has to follow the section constants.
constexpr std::array<SectionText, 3> kSections = {{
    {"recibidos", "\n<<<<-------------- Paquete de entrada -------------\n"},
    {"enviados", "\n--- Envío de caracteres---->>>>>>>\n"},
    {"procesados", "\n.......Ejecución Acciones......\n"},
}};

// Indexed by the byte itself for 0x00 to 0x1F, so 0x0D finds "CR". DumpChar also uses entry 34,
// the double quote; the two entries between hold the places of the space and the exclamation mark.
constexpr std::array<std::string_view, 35> kControlNames = {
    "NULL", "HOME", "FON",  "FOFF", "PON", "POFF", "RIGHT", "BEL", "LEFT", "TAB", "DOWN", "ULON",
    "CLEAR", "CR",  "RVON", "RVOFF", "DCA", "IL",  "DL",    "IC",  "DC",   "KOFF", "ULOFF", "EOL",
    "EOS",  "KON",  "UP",   "ESC",  "EU",  "BON", "BOFF",  "US",  "SP",   "!",   "\""};

// Emulation command names by code 1 .. 43.
constexpr std::array<std::string_view, 43> kCommandNames = {
    "MON",         "MOFF",         "SON",          "SOFF",         "DCA",         "ALFA_COLOR",
    "ORVEX_ATTR",  "ENABLE_25",    "DISABLE_25",   "SHOW_SL",      "PRT_ON",      "PRT_OFF",
    "SEND_ID",     "CURSOR_SHAPE", "FTX_SEND",     "FTX_REC",      "QWS_DISCON",  "QWS_TOP",
    "QWS_FOCUSSED", "QWS_WINDOW",  "EXE_APP",      "GETFOCUS",     "ACCANDPRG",   "DISCONNECT",
    "SETTITLE",    "MOUSEON",      "MOUSEOFF",     "SENDNAME",     "BCKHIGH",     "BLINKON",
    "DEBUGGING",   "MOUSE_CURSOR", "MOUSE_EVENTS", "REQ_M_REPORT", "ZMODEM batch", "YMODEM batch",
    "c90_COLOR",   "Prt_Job_End",  "Ext_functions", "QCOM_Exit",   "Prt_Name",    "ExtAccPrg",
    "WM_CMD"};

// Label of each data switch in the dump header.
constexpr std::string_view kInLabel = " ENTRADA", kOutLabel = " SALIDA", kClassLabel = " CLASE",
                           kUdpLabel = " UDP", kRwmLabel = " RWM";

// A new file is readable and writable by its owner alone, a symbolic link as the last part of the
// path is refused, and programs started later do not inherit the descriptor.
FILE *openDumpFile(const std::string &path, bool truncate)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (truncate ? O_TRUNC : 0), 0600);
    if (fd < 0)
        return nullptr;
    // Unlike fopen, fdopen with "w" does not truncate, so O_TRUNC above decides alone whether old
    // contents survive. If it fails, the descriptor is still ours to close.
    FILE *f = ::fdopen(fd, "w");
    if (!f)
        ::close(fd);
    return f;
}

// Bytes past the end read as 0, so a command with a short parameter block can be dumped without a
// length check in each case.
uint8_t byteAt(std::span<const uint8_t> b, size_t i)
{
    return i < b.size() ? b[i] : 0;
}

// Low byte first: 0x34 0x12 gives 0x1234.
uint16_t wordAt(std::span<const uint8_t> b, size_t i)
{
    return uint16_t(byteAt(b, i) | byteAt(b, i + 1) << 8);
}

uint32_t dwordAt(std::span<const uint8_t> b, size_t i)
{
    return uint32_t(wordAt(b, i)) | uint32_t(wordAt(b, i + 2)) << 16;
}

} // namespace

// Calling it for a dump that is already open keeps the file and adds another header at its end.
// Channel 1 is refused while kEnableTrz is set, and an empty file name or a failed open also
// returns false with the state unchanged.
bool CDebug::OpenCharDump(int channel)
{
    channel &= 1;
    const size_t c = size_t(channel);
    if (!m_bDumpOpen[c]) {
        if (channel == 1 && (options() & opt::kEnableTrz))
            return false;
        if (m_pszFile[c].empty())
            return false;
        FILE *f = openDumpFile(m_pszFile[c], ConfirmOverwriteFile(m_pszFile[c]));
        if (!f)
            return false;
        m_File[c] = f;
        m_bDumpOpen[c] = 1;
    }
    // A file opened without truncation starts at offset 0, and writing there would overwrite the
    // earlier dump.
    std::fseek(m_File[c], 0, SEEK_END);
    writeDumpHeader(channel);
    return true;
}

// Both channels get the start time and the machine block; the list of active data switches is for
// channel 0.
void CDebug::writeDumpHeader(int channel)
{
    WriteText("\n>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>\n", channel);
    WriteText(m_channelInfo[size_t(channel)], channel);
    WriteText("Comienzo volcado ---->:" + FormatTraceDate(std::time(nullptr)) + " <----", channel);
    if (channel == 0) {
        // The section is put aside while the switches are listed and restored after, so a header
        // added to an open dump leaves the traffic in its section.
        const int section = m_nSection;
        m_nSection = NoSection;
        std::string line = "\nVolcado de caracteres en:";
        if (m_bInDbg)
            line += kInLabel;
        if (m_bOutDbg)
            line += kOutLabel;
        if (m_bClassDbg)
            line += std::string(kClassLabel) + "\nCodificación es:car[x=Número seq, y=state]\n";
        if (m_bUdpDbg)
            line += kUdpLabel;
        if (m_bRwmDbg)
            line += kRwmLabel;
        // Received and sent bytes are what the user typed and saw; typed bytes the host did not
        // echo (a password prompt) are left out, but a host that echoes a password shows it.
        if (m_bInDbg || m_bOutDbg)
            line += "\nWARNING: this dump holds the bytes sent to and received from the host; what was typed "
                    "where the host did not echo it (a password) is left out. Delete it when it is no longer "
                    "needed.";
        WriteText(line, channel);
        m_nSection = section;
    }
    std::string machine;
    GetMachineInfo(machine);
    std::string tail = "\n------------------";
    tail += "\nQWS Version: " + m_strVersion;
    tail += "\nCmdLine = '" + m_strCmdLine + "'";
    tail += StrPrintf("\nm_nwin=%u", m_nwin);
    tail += "\n------------------";
    tail += "\n\nMachine Information **************" + machine;
    tail += "\nClient_serial=";
    for (uint8_t b : m_clientSerial)
        tail += StrPrintf("%02x ", b);
    tail += "\n**********************************\n\n";
    tail += "\n<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<\n";
    WriteText(tail, channel);
}

// The closing text has to go out while m_bDumpOpen is still set: FlushDumpLine does nothing once
// it is cleared, and WriteRaw would open the file anew for its bytes.
void CDebug::CloseCharDump(int channel)
{
    channel &= 1;
    const size_t c = size_t(channel);
    if (!m_bDumpOpen[c]) {
        // With kEnableTrz set this channel's file was not opened here, but its name is still
        // recorded as the last one.
        if (channel == 1 && (options() & opt::kEnableTrz))
            m_pszLastFile = m_pszFile[1];
        return;
    }
    if (channel == 0) {
        // Bytes still held for an echo are replaced by the note before the quoted run is ended,
        // since nothing can confirm them after the close.
        maskUnechoed();
        CloseCharRun();
    }
    WriteText("\nFinal volcado ---->:" + FormatTraceDate(std::time(nullptr)) + " <----", channel);
    WriteText("\n<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<\n", channel);
    m_pszLastFile = m_pszFile[c];
    FlushDumpLine(channel);
    m_bDumpOpen[c] = 0;
    // The data switches of channel 0 go off with its file; channel 1 keeps m_bTrace while
    // kEnableTrz is set.
    if (channel == 0)
        m_bInDbg = m_bOutDbg = m_bClassDbg = m_bUdpDbg = m_bRwmDbg = 0;
    else if (!(options() & opt::kEnableTrz))
        m_bTrace = 0;
    std::fclose(m_File[c]);
    m_File[c] = nullptr;
}

// With the dump closed, the file is opened and closed around this one write. With it open, the
// bytes gather in the channel's pending text and reach the file in pieces, so FlushDumpLine is
// needed to bring out the last one.
void CDebug::WriteRaw(std::string_view bytes, int channel)
{
    channel &= 1;
    const size_t c = size_t(channel);
    if (!m_bDumpOpen[c]) {
        if (FILE *f = OpenChannelFile(channel)) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return;
    }
    std::string &pending = m_strPending[c];
    FILE *f = m_File[c];
    for (char ch : bytes) {
        if (pending.size() >= kPendingMax) {
            std::fputs(pending.c_str(), f);
            pending.clear();
        } else if (ch == '\n' || ch == 0x1B) {
            std::fputs(pending.c_str(), f);
            std::fputc('\n', f);
            pending.clear();
        }
        // A NUL is dropped because fputs would stop at it and lose the rest of the pending text.
        if (ch != '\n' && ch != 0)
            pending += ch;
    }
}

// Hands the pending text to the stream without a line break and without fflush, so it can still
// sit in the stream's buffer.
void CDebug::FlushDumpLine(int channel)
{
    const size_t c = size_t(channel & 1);
    if (m_bDumpOpen[c] && !m_strPending[c].empty()) {
        std::fputs(m_strPending[c].c_str(), m_File[c]);
        m_strPending[c].clear();
    }
}

void CDebug::SetDumpSection(int section)
{
    if (section == NoSection || section == m_nSection || section < 0 || section > NoSection)
        return;
    // The count has to be printed before it is reset below; 12 bytes in the first section give
    // "---[12 recibidos]".
    if (m_nSection != NoSection)
        DumpNote(StrPrintf("---[%u %.*s]\n", m_dwSectionBytes, int(kSections[size_t(m_nSection)].name.size()),
                           kSections[size_t(m_nSection)].name.data()));
    DumpNote(std::string(kSections[size_t(section)].header) + "\n");
    m_dwSectionBytes = 0;
    m_nSection = section;
}

// The section is switched first, so the text counts for the new one. What is counted is the text
// written, not the host's bytes: a line break, a quote and "A" add 3.
void CDebug::DumpText(std::string_view text, int section, int channel)
{
    SetDumpSection(section);
    m_dwSectionBytes += uint32_t(text.size());
    WriteText(text, channel);
}

// Writes the closing quote just when one is open, and resets the flags so that the next DumpChar
// begins a new run.
void CDebug::CloseCharRun()
{
    if (!m_bCharRun)
        return;
    FlushDumpLine(0);
    if (!m_bQuoteClosed)
        WriteText("\"", 0);
    m_bCharRun = false;
    m_bQuoteClosed = true;
}

// The bytes "A", "B" and 0x0D give a line break to start the run, then "AB" in quotes on a line of
// its own, then [ CR ] on the next. m_bQuoteClosed tells whether the next character has to open a
// quote or a control name has to close one.
void CDebug::DumpChar(uint8_t ch, int section)
{
    // The empty text makes the section change happen before m_bCharRun is tested. A change ends
    // the run through DumpNote, and without this call the test would see the old section's run.
    DumpText("", section, 0);
    if (!m_bCharRun) {
        DumpText("\n", section, 0);
        m_bCharRun = true;
        m_bQuoteClosed = true;
    }
    if (ch < 0x20 || ch == '"') {
        const std::string_view name = kControlNames[ch < 0x20 ? ch : 34];
        const std::string text = StrPrintf(m_bQuoteClosed ? "[ %.*s ]" : "\"\n[ %.*s ]", int(name.size()), name.data());
        DumpText(text, section, 0);
        m_bQuoteClosed = true;
        return;
    }
    // The dump file is UTF-8 text; the host's bytes are in the OEM code page.
    const std::string shown = platform::codepage::oemToUtf8(std::string_view(reinterpret_cast<const char *>(&ch), 1));
    DumpText(m_bQuoteClosed ? "\n\"" + shown : shown, section, 0);
    m_bQuoteClosed = false;
}

namespace {

// What the host shows of a keystroke it echoes: any character, whatever the keystroke's bytes
// (the keyboard sends scan codes, the host answers with text).
bool showsText(std::span<const uint8_t> received)
{
    // Bytes from 0x80 up count as text, being characters of the OEM code page; control codes and
    // 0x7F do not.
    return std::any_of(received.begin(), received.end(), [](uint8_t ch) { return ch >= 0x20 && ch != 0x7F; });
}

} // namespace

// The received text is not compared with what was sent: any visible character releases the whole
// held block. DumpReceived calls this before writing the received bytes, so the keystroke stands
// ahead of its echo.
void CDebug::dumpEchoed(std::span<const uint8_t> received)
{
    if (m_unechoed.empty() || !showsText(received))
        return;
    // exchange empties the member before the first byte is written and hands its contents to the
    // loop, so the block cannot be written twice.
    for (char ch : std::exchange(m_unechoed, {}))
        DumpChar(uint8_t(ch), Sent);
}

// The note gives neither the bytes nor their number, and ending the run first keeps it outside the
// quotes.
void CDebug::maskUnechoed()
{
    if (m_unechoed.empty())
        return;
    m_unechoed.clear();
    CloseCharRun();
    DumpText("\n[ sent, not echoed by the host: not written ]", Sent, 0);
}

void CDebug::DumpReceived(std::span<const uint8_t> bytes)
{
    if (m_bOutDbg) {
        // Bytes that were already waiting when the keystroke went out cannot be its echo. With 10
        // waiting, a first block of 4 is skipped whole and leaves 6; of a next block of 8, just
        // the last 2 are examined. This runs even with m_bInDbg off, because the sent side depends
        // on it.
        const size_t early = std::min(m_sentBeforeEcho, bytes.size());
        m_sentBeforeEcho -= early;
        dumpEchoed(bytes.subspan(early));
    }
    if (!m_bInDbg)
        return;
    for (uint8_t ch : bytes)
        DumpChar(ch, Received);
}

// Nothing is written here: the block is held until DumpReceived sees visible text or the next send
// or the close gives it up. One block is held at a time.
void CDebug::DumpSent(std::span<const uint8_t> bytes)
{
    if (!m_bOutDbg)
        return;
    // The keystroke before had its chance: the host answered it with nothing.
    maskUnechoed();
    m_unechoed.assign(bytes.begin(), bytes.end());
    // Without the hook the count is 0, and the very next received bytes are taken as the possible
    // echo.
    m_sentBeforeEcho = hostBytesWaiting ? hostBytesWaiting() : 0;
}

// The pending text and an open quote are finished first, so the time stamp and the note do not
// land inside a quoted run.
void CDebug::DumpNote(std::string_view text)
{
    if (!m_bDumpOpen[0])
        return;
    FlushDumpLine(0);
    CloseCharRun();
    DumpTimeStamp(false);
    WriteText(text, 0);
}

// Without force, both the option bit and m_bTiming have to be on.
void CDebug::DumpTimeStamp(bool force)
{
    if (force || ((options() & opt::kEnableTiming) && m_bTiming))
        WriteText("\n(" + FormatMsecTime(now()) + ")->", 0);
}

// Codes start at 1, so code 5 takes entry 4, "DCA". The parameters are read through byteAt and its
// relatives, so absent ones show as 0, and codes without a case of their own show just their name.
void DebugDump(uint8_t code, std::span<const uint8_t> p, int section, std::string_view source,
               std::string_view target)
{
    constexpr size_t kTextLimit = 7980;
    std::string text;
    if (code == 0 || code > kCommandNames.size()) {
        text = StrPrintf("\n!!!-->Carácter ORVEX desconocido->%02x:\nRepasar '%s'\n!!!\n", unsigned(code),
                         "DebugDump(COrvexwsView *wnd, BYTE car, EMUDATA emudata, _dumptype type)");
    } else {
        const std::string name(kCommandNames[code - 1]);
        const char *n = name.c_str();
        switch (code) {
        case 5:
            text = StrPrintf("%s(%d,%d)", n, byteAt(p, 0), byteAt(p, 1));
            break;
        case 6:
        case 37:
            text = StrPrintf("%s(%d,%d,%d,%d)", n, byteAt(p, 0), byteAt(p, 1), byteAt(p, 2), byteAt(p, 3));
            break;
        case 7: {
            const uint8_t a = byteAt(p, 0);
            if (a == 0) {
                text = StrPrintf("%s(%s)", n, "Normal");
                break;
            }
            // 0x05 gives "ORVEX_ATTR(PON BLON )"; a value with none of the four tested bits, such
            // as 0x02, gives empty parentheses.
            text = name + "(";
            if (a & 0x01)
                text += "PON ";
            if (a & 0x04)
                text += "BLON ";
            if (a & 0x08)
                text += "ULON ";
            if (a & 0x10)
                text += "FON ";
            text += ")";
            break;
        }
        case 14:
            text = StrPrintf("%s (cursor=%d)", n, byteAt(p, 0));
            break;
        case 15:
        case 16:
            // The names are string views without a guaranteed terminator, so their lengths go
            // along with them.
            text = StrPrintf("%s (src='%.*s', tgt='%.*s', Flag[0]=%02x, Flag[1]=%02x)", n, int(source.size()),
                             source.data(), int(target.size()), target.data(), unsigned(byteAt(p, 8)),
                             unsigned(byteAt(p, 9)));
            break;
        case 32:
            text = StrPrintf("%s (cursor=%d)", n, byteAt(p, 4));
            break;
        case 33:
            text = StrPrintf("%s (Flags=%02x, Error=%s, B[0]=%02x, B[1]=%02x, B[2]=%02x)", n, unsigned(byteAt(p, 3)),
                             dwordAt(p, 5) ? "SI" : "NO", unsigned(byteAt(p, 0)), unsigned(byteAt(p, 1)),
                             unsigned(byteAt(p, 2)));
            break;
        case 43: {
            // The length counts 16-bit words, which begin at offset 10, after the header fields.
            const uint16_t length = wordAt(p, 8);
            text = StrPrintf("%s(cmd=%d len=%d chk=%04x opt=%02x seqnr=%d) \n[", n, wordAt(p, 6), length,
                             unsigned(wordAt(p, 2)), unsigned(byteAt(p, 5)), byteAt(p, 4));
            // Only the words the block really holds are read, whatever its length word says.
            size_t shown = 0;
            // A length of 3 with a 14-byte block shows the words at 10 and 12, stops because 16
            // exceeds 14, and ends with "....]". The size limit is tested before a word is added,
            // so the text can pass it by a few characters.
            for (size_t off = 10; shown < length && off + 2 <= p.size() && text.size() < kTextLimit; off += 2, ++shown)
                text += StrPrintf("%04x ", unsigned(wordAt(p, off)));
            text += shown < length ? "....]\n" : "]\n";
            break;
        }
        default:
            text = name;
            break;
        }
    }
    CDebug &d = theDebug;
    // Ends an open quoted run before the command's line; the next host byte then starts a run of
    // its own.
    d.CloseCharRun();
    d.DumpText("\n-QhChar------------------->", section, 0);
    d.DumpText(text, section, 0);
}

} // namespace app
