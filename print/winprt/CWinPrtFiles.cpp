// Whole files through the renderer: the job file in blocks scanned for escape data, text files
// line by line, as plain text or as records into the print rectangles, and host files named by
// the PrintFile command, documents among them handed to the printer as they stand.
#include "print/winprt/CWinPrt.h"

#include "platform/bytes.h"
#include "platform/codepage.h"
#include "print/winprt/DocumentPrint.h"
#include "transfer/FtxTranslate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <system_error>

namespace print::winprt {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

constexpr size_t kMaxLine = 1022;

struct Line {
    std::string text;
    bool ended = false; // its terminator was read, not the end of the file or the length limit
};

// One line without its terminator; none at the end of the file.
std::optional<Line> ReadLine(std::FILE *file, char terminator)
{
    Line line;
    int c = 0;
    while (line.text.size() < kMaxLine && (c = std::fgetc(file)) != EOF) {
        if (char(c) == terminator) {
            line.ended = true;
            return line;
        }
        line.text.push_back(char(c));
    }
    if (line.text.empty())
        return std::nullopt;
    return line;
}

// Flag 0x02 drops form feeds; flag 0x01 joins the lines of a paragraph: a carriage return
// stays only where a line really ends (after a carriage return, a full stop or a zero byte).
std::string FilterLine(const std::string &in, uint16_t flags)
{
    std::string out;
    char previous = 0;
    for (const char c : in) {
        if ((flags & kFileNoFormFeeds) && c == '\f')
            continue;
        if ((flags & kFileReflow) && c == '\r' && previous != '\r' && previous != '.' && previous != 0) {
            if (previous != ' ')
                out.push_back(' ');
        } else {
            out.push_back(c);
        }
        previous = c;
    }
    return out;
}

// A carriage return the reflow filter kept ends a paragraph: the next one starts on a new line
// instead of over it.
std::string BreakAtCarriageReturns(const std::string &in)
{
    std::string out;
    for (const char c : in) {
        out.push_back(c);
        if (c == '\r')
            out.push_back('\n');
    }
    return out;
}

std::string Trimmed(std::string line)
{
    line.resize(std::min(line.size(), line.find('\r')));
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(' ') + 1 - first);
}

// A host line in the work station's OEM text, which the renderer prints: the file transfer's
// host table.
std::string HostToOem(const std::string &line)
{
    std::string out(2 * line.size(), '\0');
    const size_t n = transfer::TranslateHostBuffer(std::span(reinterpret_cast<const uint8_t *>(line.data()), line.size()),
                                                   reinterpret_cast<uint8_t *>(out.data()), transfer::TranslateMode::Dos);
    out.resize(n);
    return out;
}

// The text translation of the fetch: only a document printed by its own program arrives
// translated (0x0400 DOS, 0x0800 Windows text); text files are translated line by line here.
uint8_t FetchConversionMode(uint16_t flags)
{
    if (!(flags & kFileDocument))
        return 0;
    switch (flags & kFileHostCharset) {
    case 0x0400: return 1;
    case 0x0800: return 2;
    default: return 0;
    }
}

// The fetch's flags: the conversion mode in the low byte. The local-path bit 0x8000 is never
// passed on: a host names host files, and only the user's own dialog names local ones.
uint16_t FetchFlags(uint16_t flags) { return uint16_t((flags & 0x7F00) | FetchConversionMode(flags)); }

} // namespace

bool CWinPrt::PrintFile(const std::filesystem::path &path, bool text, uint16_t flags, unsigned first,
                        unsigned count, bool recordMode, char separator)
{
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(path, ec);
    const File file(std::fopen(path.c_str(), text ? "r" : "rb"), &std::fclose);
    if (ec || !file)
        return false;
    const CPrtPrgStatus saved(m_progress);
    const std::string line = EnterFileProgress(path, recordMode, first, count);
    ProgressInit(text && count ? count : size);
    m_bUserCancel = false;
    m_bAbort = false;
    const bool ok = text ? PrintTextFile(file.get(), flags, first, count, recordMode, separator)
                         : PrintBinaryFile(file.get(), size);
    if (ok)
        ReportProgress(0, false, true);
    LeaveFileProgress(line);
    saved.Restore(m_progress);
    ShowProgress();
    return ok;
}

bool CWinPrt::PrintBinaryFile(std::FILE *file, uint64_t size)
{
    SetJobBytesLeft(size);
    std::array<uint8_t, 1024> block;
    for (;;) {
        const size_t read = std::fread(block.data(), 1, block.size(), file);
        if (read == 0)
            return !std::ferror(file) && !IsAborted();
        if (IsAborted())
            return false;
        PrintData(std::span(block.data(), read), true);
        ReportProgress(read, true, false);
    }
}

bool CWinPrt::PrintTextFile(std::FILE *file, uint16_t flags, unsigned first, unsigned count, bool recordMode,
                            char separator)
{
    // The host ends its lines with a carriage return.
    const bool hostText = flags & kFileHostCharset;
    const char terminator = hostText ? '\r' : '\n';
    for (unsigned skipped = 1; skipped < first; ++skipped)
        if (!ReadLine(file, terminator) || IsAborted())
            return false;
    const bool single = count == 1;
    for (unsigned lines = 0;;) {
        if (count && lines == count)
            return true;
        if (IsAborted())
            return false;
        std::optional<Line> line = ReadLine(file, terminator);
        if (!line)
            return !count;
        ++lines;
        ReportProgress(count ? 1 : line->text.size() + line->ended, true, false);
        // A reflowed paragraph joins at every line end as at a carriage return, also where the
        // file ends its lines with a line feed alone or (the host's) with a carriage return.
        if ((flags & kFileReflow) && line->ended && (line->text.empty() || line->text.back() != '\r'))
            line->text.push_back('\r');
        // The filter comes first: a carriage return it joins is no end of the line to cut at.
        std::string out = recordMode ? line->text : FilterLine(line->text, flags);
        if (recordMode || single)
            out = Trimmed(out);
        if (!recordMode && (flags & kFileReflow))
            out = BreakAtCarriageReturns(out);
        if (hostText)
            out = HostToOem(out);
        else if (!(flags & kFileNoOemConversion))
            out = platform::codepage::ansiToOem(out);
        if (recordMode) {
            if (!m_mapper.PrintInRects(DC(), out, separator))
                return false;
            CountOutput(out.size());
            continue;
        }
        // A line ends on the page where it ended in the file, unless its paragraph is reflowed.
        if (line->ended && !(flags & kFileReflow))
            out += "\r\n";
        if (!PrintData(std::span(reinterpret_cast<const uint8_t *>(out.data()), out.size()), false))
            return false;
    }
}

namespace {

std::string ZeroTerminated(std::span<const uint8_t> bytes)
{
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
}

} // namespace

std::optional<std::filesystem::path> CWinPrt::FetchCommandFile(std::span<const uint8_t, kHostFileInfoSize> info,
                                                               std::span<const uint8_t> name, uint16_t fetchFlags)
{
    const std::string hostName = platform::codepage::oemToUtf8(ZeroTerminated(name));
    if (hostName.empty()) {
        m_strCommandError = "no host file named";
        return std::nullopt;
    }
    return m_shell.fetchHostFile(hostName, info, fetchFlags, m_strCommandError);
}

bool CWinPrt::PrintHostFileCmd(std::span<const uint8_t> d)
{
    const uint16_t flags = platform::loadLe16(&d[0]);
    const auto local = FetchCommandFile(d.subspan<6, kHostFileInfoSize>(), d.subspan(24), FetchFlags(flags));
    if (!local)
        return false;
    if (flags & kFileDocument)
        return PrintDocumentOnPrinter(m_strPrinterName, *local, m_strCommandError);
    OpenPage();
    return PrintFile(*local, true, flags, platform::loadLe16(&d[2]), platform::loadLe16(&d[4]), false, ',');
}

bool CWinPrt::PrtFileRecords(std::span<const uint8_t> d)
{
    const uint16_t flags = platform::loadLe16(&d[0]);
    const auto local = FetchCommandFile(d.subspan<7, kHostFileInfoSize>(), d.subspan(25), FetchFlags(flags));
    if (!local)
        return false;
    OpenPage();
    return PrintFile(*local, true, flags, platform::loadLe16(&d[3]), platform::loadLe16(&d[5]), true, char(d[2]));
}

bool CWinPrt::PrtRecord(std::span<const uint8_t> d)
{
    OpenPage();
    const std::string text = ZeroTerminated(d.subspan(1));
    if (!m_mapper.PrintInRects(DC(), text, char(d[0]))) {
        m_strCommandError = "the record does not fit the print rectangles";
        return false;
    }
    CountOutput(text.size());
    return true;
}

} // namespace print::winprt
