// The demo host's work-station commands; see DemoHostCommands.h.
#include "DemoHostCommands.h"

#include "DemoFiles.h"
#include "DemoScreens.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>

namespace demohost {

namespace {

constexpr char ESC = 0x1B, CR = 0x0D, DC4 = 0x14;
constexpr uint16_t kRwmConfig = 0, kOpen = 7, kSelect = 9;
// EXE_APP's first flag byte: answer typed as "%04x\r" (0x08) after waiting for the program.
constexpr char kTypedAnswer = 0x08;
// Its second: the arguments are host files (0x04), fetched for the program and sent back after
// it (0x20), byte for byte.
constexpr char kHostFilesBack = 0x24;
// FTX_SEND and FTX_REC: extended flags (F1 0x88), no dialog, the result typed (F2 0x08).
constexpr char kFtxTyped[] = {char(0x88), 0x08};
// The same asking the user about an existing target (F1 selector 1), with the progress shown as
// the caption only (F2 sub-mode 1) or hidden behind a box of its own (sub-mode 2).
constexpr char kFtxAskCaption[] = {char(0x89), 0x08 | 0x20}, kFtxAskHidden[] = {char(0x89), 0x08 | 0x40};

// The host keeps its file names in capitals; the terminal's commands come in lower case.
std::string upperCase(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string ftx(char command, std::string_view source, std::string_view target,
                std::string_view flags = std::string_view(kFtxTyped, sizeof kFtxTyped))
{
    return std::string{ESC, command} + std::string(source) + "," + std::string(target) + "," + std::string(flags) +
           CR;
}

// An escape-data block: FD FD, version 1, the function, the payload's length and the check
// word (the XOR of the five words before it), then the payload.
std::string escapeData(uint16_t function, const std::string &payload)
{
    const uint16_t marker = 0xFDFD, version = 1, low = uint16_t(payload.size()), high = uint16_t(payload.size() >> 16);
    std::string out;
    for (const uint16_t word : {marker, version, function, low, high, uint16_t(marker ^ version ^ function ^ low ^ high)})
        out += {char(word & 0xFF), char(word >> 8)};
    return out + payload;
}

// NewPicture (13): picture 1 at a cell of the view in its own size, the host file named at 40.
std::string newPicture()
{
    constexpr uint16_t kNewPicture = 13, kNaturalSize = 0x1000;
    std::string payload(40, '\0');
    payload[0] = 1;
    payload[4] = char(kDemoPictureColumn);
    payload[8] = char(kDemoPictureRow);
    payload[20] = char(kNaturalSize & 0xFF);
    payload[21] = char(kNaturalSize >> 8);
    return escapeData(kNewPicture, payload + std::string(kDemoPictureFile) + '\0');
}

// A window-manager command frame: F7 57, the check word that makes the XOR of all the frame's
// words (the last byte padded) 0, number, options, command, total length, then the data.
std::string windowFrame(uint8_t seqnr, uint16_t command, std::initializer_list<uint16_t> words)
{
    constexpr uint8_t kNoAck = 0x01; // the work station answers the configuration only
    std::string f(10, '\0');
    f[0] = char(0xF7);
    f[1] = 0x57;
    f[4] = char(seqnr);
    f[5] = char(command == kRwmConfig ? 0 : kNoAck);
    f[6] = char(command & 0xFF);
    f[7] = char(command >> 8);
    for (const uint16_t w : words)
        f += {char(w & 0xFF), char(w >> 8)};
    f[8] = char(f.size() & 0xFF);
    f[9] = char(f.size() >> 8);
    uint16_t check = 0;
    for (size_t i = 0; i < f.size(); i += 2)
        check ^= uint16_t(uint8_t(f[i]) | (i + 1 < f.size() ? uint8_t(f[i + 1]) << 8 : 0));
    f[2] = char(check & 0xFF);
    f[3] = char(check >> 8);
    return f;
}

// Two child terminals: window 1 with the small caption along its top (style 0x4000), window 2
// with it down its left edge (0x8000), each made the output window in turn and written to.
std::string childWindows()
{
    constexpr uint16_t kGeneric = 0, kTopCaption = 0x4000, kLeftCaption = 0x8000, kOnTheView = 0xFFFF;
    std::string out = windowFrame(0, kRwmConfig, {0, 0, 0, 0, 0, 0});
    out += windowFrame(1, kOpen, {1, 4, 3, 36, 6, kGeneric, kTopCaption, kOnTheView});
    out += windowFrame(2, kSelect, {1, 1}) + "Host window 1 has its caption along the top.\r\n";
    out += windowFrame(3, kOpen, {2, 44, 3, 32, 8, kGeneric, kLeftCaption, kOnTheView});
    out += windowFrame(4, kSelect, {2, 1}) + "Host window 2 has it down the left edge.\r\n";
    return out;
}

// "select N": window N takes the output again.
std::string selectWindow(uint16_t number)
{
    return windowFrame(0, kRwmConfig, {0, 0, 0, 0, 0, 0}) + windowFrame(1, kSelect, {number, 1}) +
           "Window " + std::to_string(number) + " takes the output.\r\n";
}

} // namespace

std::string WindowAnswers::Drop(std::string_view bytes)
{
    m_pending += bytes;
    std::string rest;
    size_t at = 0;
    while (at < m_pending.size()) {
        if (uint8_t(m_pending[at]) != 0xEE) {
            rest += m_pending[at++];
            continue;
        }
        if (at + 10 > m_pending.size())
            break; // the header comes with the next read
        const size_t length = uint8_t(m_pending[at + 8]) | uint8_t(m_pending[at + 9]) << 8;
        if (length < 10) {
            rest += m_pending[at++];
            continue;
        }
        if (at + length > m_pending.size())
            break;
        at += length;
    }
    m_pending.erase(0, at);
    return rest;
}

std::string DemoAppPath()
{
    if (const char *path = std::getenv("ORVEXWS_DEMO_APP"))
        return path;
    std::error_code ec;
    return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "orvexws_demo_app").string();
}

std::string AccountReport(std::string_view account)
{
    return std::string{ESC, '-', 'I', char(kDemoAccountNumber)} + std::string(account) + "," + std::string(kDemoProgram) + CR;
}

bool AnswersTyped(std::string_view command)
{
    return command == "run" || command.starts_with("exec ") || command.starts_with("edit ");
}

std::optional<std::string> DemoHostCommand(std::string_view command, std::string_view account)
{
    std::string out;
    if (command == "title")
        out = std::string{ESC, '-', 'K'} + std::string(kDemoTitle) + CR;
    else if (command == "mouse") {
        // Reports on, the pointer's moves asked for (MOUSE_EVENTS: no button masks, mode 0x01,
        // its check byte the XOR of the sequence), then the question where the pointer is.
        const char moves = 0x01;
        out = std::string{ESC, '-', ':', ESC, '-', 'Y', 0, 0, 0, moves, char(ESC ^ '-' ^ 'Y' ^ moves), ESC, '-', 'Z'};
    }
    else if (command == "run")
        out = std::string{ESC, '-', 'G', kTypedAnswer, 0x00} + DemoAppPath() + " " + std::string(kDemoRunArguments) + CR;
    else if (command.starts_with("exec "))
        out = std::string{ESC, '-', 'G', kTypedAnswer, 0x00} + std::string(command.substr(5)) + CR;
    else if (command.starts_with("edit "))
        out = std::string{ESC, '-', 'G', kTypedAnswer, kHostFilesBack} + "\"" + DemoAppPath() + "\" \"" +
              upperCase(command.substr(5)) + "\"" + CR;
    else if (command == "putfile")
        out = ftx('}', kDemoHostFile, kDemoPcFile);
    else if (command == "putfile caption")
        out = ftx('}', kDemoHostFile, kDemoPcFile, std::string_view(kFtxAskCaption, sizeof kFtxAskCaption));
    else if (command == "putfile hidden")
        out = ftx('}', kDemoHostFile, kDemoPcFile, std::string_view(kFtxAskHidden, sizeof kFtxAskHidden));
    else if (command == "getfile")
        out = ftx('{', kDemoPcFile, kDemoReturnedFile);
    else if (command == "form" || command == "pick" || command == "menu" || command == "resources")
        out = "\r\nA form opens on the work station.\r\n"; // the host's main loop serves it (DemoForm)
    else if (!LineProgramOf(command, {}).argv.empty())
        return std::string("\r\n"); // the host program runs on the line; its prompt follows at its end
    else if (command == "sound" || command == "video" || command == "webhelp")
        out = "\r\nThe work station is asked for " + std::string(command) + ".\r\n"; // DemoForm too
    else if (command == "window")
        out = childWindows();
    else if (command == "select 1" || command == "select 2")
        out = selectWindow(uint16_t(command.back() - '0'));
    else if (command == "picture")
        out = newPicture() + "\r\nA picture opens on the work station.\r\n";
    else if (command == "print" || command == "print start")
        // "print start" leaves the job open, as a host does between the pages of a long job.
        out = std::string{ESC, 'd', '#'} + std::string(kDemoPrintPage) + (command == "print" ? std::string{DC4} : "");
    else if (command == "print line")
        out = std::string{ESC, 'd', '#'} + std::string(kDemoPrintLine) + DC4;
    else
        return std::nullopt;
    return out + Prompt(account);
}

LineCommand LineProgramOf(std::string_view command, const std::string &welcomeFile)
{
    const std::string batchFile = BatchFileBeside(welcomeFile).string();
    if (command == "sz")
        return {{"sz", "-q", welcomeFile}, {}};
    if (command == "rz")
        return {{"sz", "-q", welcomeFile, batchFile}, {}};
    if (command == "rb")
        return {{"sb", "-q", welcomeFile, batchFile}, std::string("rb") + CR};
    if (command.starts_with("zmodem rec"))
        return {{"rz", "-q"}, {}};
    return {};
}

std::filesystem::path BatchFileBeside(const std::filesystem::path &welcomeFile)
{
    return welcomeFile.parent_path() / "BATCH.BIN";
}

bool WriteBatchFile(const std::filesystem::path &welcomeFile)
{
    std::string bytes;
    for (int i = 0; i < 11 * 256 + 77; ++i)
        bytes += char(i & 0xFF);
    std::ofstream out(BatchFileBeside(welcomeFile), std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

std::optional<std::string> DescribeMouseReport(std::string_view bytes)
{
    if (bytes.size() != 9 || uint8_t(bytes[0]) != 0xF2 || uint8_t(bytes[1]) != 0xFF)
        return std::nullopt;
    uint8_t check = 0;
    for (size_t i = 0; i < 8; ++i)
        check ^= uint8_t(bytes[i]);
    if (check != uint8_t(bytes[8]))
        return std::nullopt;
    const unsigned x = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8, y = uint8_t(bytes[6]) | uint8_t(bytes[7]) << 8;
    char text[80];
    std::snprintf(text, sizeof text, "mouse report: column %u, row %u, status 0x%02x", x, y, unsigned(uint8_t(bytes[2])));
    return std::string(text);
}

} // namespace demohost
