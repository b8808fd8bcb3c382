// The extended functions of command 39: the dispatcher (validation, host-version feature check,
// handler, answer by the slot's reply mode) and the handlers. Pictures, video and printers
// belong to subsystems behind HostPeripherals; settings export and import to the frame.
#include "terminal/ui/COrvexwsView.h"

#include <algorithm>
#include <climits>

#include <strings.h>
#include <sys/stat.h>

#include "terminal/Format.h"
#include "terminal/HostFileNames.h"
#include "terminal/ui/TerminalStrings.h"

#include "platform/resources.h"
#include "support/CMsgDlg.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace terminal::ui {

namespace {

// Runs numbered functions requested by the host and types their answers back. ExtFunctions checks
// the number, version and feature, then runExtFunction picks the handler, and ExtFunctionAnswer
// turns the result into the text to type. CallExtFunction enters at runExtFunction, without those
// checks, and returns the reply to its caller instead. Handlers report success by their return
// value and leave any reply text in m_strReply, which both entry points clear first. Each handler
// must grow its payload to the fixed size before reading fields from it.
constexpr size_t kHeaderSize = 12;
// Payload bytes at most dumped whole into the trace.
constexpr size_t kTraceDumpMax = 100;

// A payload shorter than a function's fixed part reads as zeros past its end.
void growBuffer(std::vector<uint8_t> &payload, size_t size)
{
    if (payload.size() < size)
        payload.resize(size, 0);
}

// Neither reader checks its range; the caller's growBuffer must already cover the last byte read.
uint16_t le16(const std::vector<uint8_t> &p, size_t at) { return platform::loadLe16(&p[at]); }
uint32_t le32(const std::vector<uint8_t> &p, size_t at) { return platform::loadLe32(&p[at]); }

// The zero-terminated text from `at`, ending at the payload's end when it has no zero.
std::string textFrom(const std::vector<uint8_t> &p, size_t at)
{
    if (at >= p.size())
        return {};
    const auto begin = p.begin() + ptrdiff_t(at);
    return std::string(begin, std::find(begin, p.end(), uint8_t(0)));
}

bool existsOrLink(const std::filesystem::path &p)
{
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is missing still counts as existing.
    return ::lstat(p.c_str(), &st) == 0;
}

bool plainFile(const std::filesystem::path &p)
{
    struct stat st {};
    // A link fails this test even when it points to a regular file.
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// NewPicture's record of its host file: its attributes, time and size.
constexpr size_t kPictureFileInfo = 22;

HostFileInfo hostFileInfo(const std::vector<uint8_t> &p, size_t at)
{
    HostFileInfo info{};
    std::copy_n(p.begin() + ptrdiff_t(at), info.size(), info.begin());
    return info;
}

std::string traceDump(std::span<const uint8_t> bytes)
{
    std::string out;
    for (uint8_t b : bytes)
        out += strFormat(" %02x", unsigned(b));
    return out;
}

} // namespace

void COrvexwsView::ExtFunctions(EmuData &block)
{
    const uint16_t version = block.u16(2), c = block.u16(4);
    std::vector<uint8_t> payload = std::move(block.payload());
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    block.payload().clear();
    m_strReply.clear();

    const auto &table = ExtFunctionSlots();
    // The bound is tested first because it guards the table access after it.
    const bool valid = c < kExtFunctionSlots && table[c].name && version <= kExtFunctionVersionMax;
    const std::string description =
        strFormat("Extended function %u (0x%04x) %s", unsigned(c), unsigned(c), valid ? table[c].name : "(invalid)");
    if (m_host.isOptionOn(kOptionTraceExtFunc)) {
        m_host.trace(strFormat("\nExecCmd # %u (0x%04x)", unsigned(c), unsigned(c)) +
                     traceDump({block.bytes().data(), kHeaderSize}));
        if (payload.size() <= kTraceDumpMax)
            m_host.trace(traceDump(payload) + "(Data dumped cause <= 100 cars)");
        else
            m_host.trace(strFormat("Data ->%u cars (EXTRA_INFO for binary dump here!!)", unsigned(payload.size())));
    }
    // An invalid request gets a warning through the frame but no typed answer.
    if (!valid) {
        if (m_frame)
            m_frame->warnUnsupported("COrvexwsView::ExtFunctions()", description, version);
        return;
    }
    const ExtFunctionSlot &slot = table[c];
    bool success = false;
    // Without a frame, a function that needs a feature is refused. The refusal text becomes the
    // reply and success stays false.
    if (slot.feature && !(m_frame && m_frame->featureSupported(slot.feature, description)))
        m_strReply = std::string(kFeatureRefusedText);
    else
        success = runExtFunction(c, payload);
    // Read after the handler has run, because newPicture sets its mark during the call. Clearing
    // it keeps the mark from affecting the next request.
    const uint8_t reply = uint8_t(slot.reply | (m_replyOnce[c] ? kReplyOnce : 0));
    m_replyOnce[c] = false;
    if (auto answer = ExtFunctionAnswer(reply, success, m_strReply, m_host.serialLine()))
        typeAnswer(*answer);
}

// The payload is taken by value because handlers may lengthen it.
bool COrvexwsView::CallExtFunction(int function, std::vector<uint8_t> payload, std::string &reply)
{
    m_strReply.clear();
    const bool ok = runExtFunction(function, payload);
    reply = m_strReply;
    return ok;
}

bool COrvexwsView::runExtFunction(int function, std::vector<uint8_t> &payload)
{
    switch (function) {
    case NewPicture: return newPicture(payload);
    case ClosePicture:
        growBuffer(payload, 4);
        return m_peripherals->ClosePicture(le32(payload, 0));
    case VideoWnd: case VideoPvw: case VideoCapture: case VideoCfg: case VideoRate: case VideoClose:
    case VideoHide: case VideoCompression:
        return videoFunction(function, payload);
    case EnumVideoDrivers: {
        // The box must stay in a named variable: it lives until the case returns, and so spans the
        // look-up.
        const auto box = ShowProgressBox(kLookingForVideoDrivers, 0);
        m_strReply = m_peripherals->VideoDrivers();
        return !m_strReply.empty();
    }
    case EnumPrinters: {
        const auto box = ShowProgressBox(kPrintersTitle, kLookingForPrinters);
        return buildPrinterList(m_strReply);
    }
    case SetSlavePrt: {
        // Six 16-bit values fill bytes 0 to 11 and the name starts at 12.
        growBuffer(payload, 16);
        SlavePrinter settings;
        for (size_t i = 0; i < settings.values.size(); ++i)
            settings.values[i] = le16(payload, 2 * i);
        settings.name = m_frame ? m_frame->textFromHost(textFrom(payload, 12)) : std::string();
        return m_frame && m_frame->setSlavePrinter(settings);
    }
    case GetSlavePrt: {
        const auto box = ShowProgressBox(kReadingSlavePrinter, 0);
        const auto settings = m_frame ? m_frame->slavePrinter() : std::nullopt;
        if (!settings)
            return false;
        const auto &v = settings->values;
        // Five decimal values, one in hex, then the name, a comma and a carriage return, as in
        // "1,0,0,0,0,0x0003,Name,".
        m_strReply = strFormat("%u,%u,%u,%u,%u,0x%04x,%s,", unsigned(v[0]), unsigned(v[1]), unsigned(v[2]),
                               unsigned(v[3]), unsigned(v[4]), unsigned(v[5]), settings->name.c_str()) + "\r";
        return true;
    }
    case XportReg: return xportReg(payload);
    default: return true; // the text-position and font functions the host no longer needs
    }
}

// Returns the box to the caller, whose pointer keeps it open. Pending events are run before it
// returns, so other handlers may run in the middle of the calling function.
std::unique_ptr<CMsgDlg> COrvexwsView::ShowProgressBox(unsigned titleId, unsigned textId)
{
    const std::string title(platform::resources::text(titleId));
    // A textId of 0 repeats the title as the text.
    const std::string text(platform::resources::text(textId != 0 ? textId : titleId));
    const char *const texts[] = {text.c_str(), nullptr};
    auto box = std::make_unique<CMsgDlg>(kProgressBoxTemplate, title.c_str(), texts, true, false, 0, nullptr, nullptr,
                                         this, nullptr, true, false, 0, 0);
    if (auto *button = qobject_cast<QAbstractButton *>(box->Control(CMsgDlg::kCancelButton)))
        button->setText(QString::fromUtf8(platform::resources::text(kProgressBoxButton).data(),
                                          int(platform::resources::text(kProgressBoxButton).size())));
    // The box is seen before the look-up holds the thread.
    QCoreApplication::processEvents();
    return box;
}

// The payload holds the number at 0, the position and size in cells at 4 to 19, flags at 20, the
// file record from 22 and the name from 40. Flag 0x8000 takes a file already in the cache folder;
// otherwise the peripherals fetch it and fill in r.file.
bool COrvexwsView::newPicture(std::vector<uint8_t> &payload)
{
    growBuffer(payload, 44);
    PictureRequest r;
    r.number = le16(payload, 0);
    r.flags = le16(payload, 20);
    // Set before the first failure return, so the answer to a failed picture carries the mark too.
    if (r.flags & 0x08)
        m_replyOnce[NewPicture] = true;
    if (!m_frame)
        return false;
    const std::string name = m_frame->textFromHost(textFrom(payload, 40));
    r.hostName = name;
    if (r.flags & 0x8000) {
        // A file already on the PC: only a plain file of the host-file cache.
        const auto local = BaseNameIn(m_frame->folders().cache, name);
        if (!local || !plainFile(*local))
            return false;
        r.file = *local;
    } else if (!m_peripherals->FetchHostFile(name, hostFileInfo(payload, kPictureFileInfo), kConvertNone, r.file)) {
        return false;
    }
    // Cells to pixels, held within int: a host's 2^31 cells would overflow the product.
    auto pixels = [&](size_t at, int cell) {
        // The cell count is read as signed: 0xFFFFFFFF is -1 and becomes -8 with cells 8 pixels
        // wide, while 0x7FFFFFFF is held at INT32_MAX.
        return int(std::clamp<int64_t>(int64_t(int32_t(le32(payload, at))) * cell, INT32_MIN, INT32_MAX));
    };
    const int cw = m_mapper.cellWidth(), ch = m_mapper.cellHeight();
    r.x = pixels(4, cw);
    r.y = pixels(8, ch);
    r.width = pixels(12, cw);
    r.height = pixels(16, ch);
    return m_peripherals->OpenPicture(r);
}

bool COrvexwsView::videoFunction(int function, std::vector<uint8_t> &payload)
{
    // Indexed by the distance from VideoWnd, so a number outside 27-35 would read beyond the
    // table.
    static constexpr size_t kFixed[] = {22, 6, 6, 2, 4, 2, 0, 6, 2}; // functions 27-35
    growBuffer(payload, kFixed[function - VideoWnd]);
    std::filesystem::path file;
    if (function == VideoCapture) {
        // A new file of the capture folder; never one that exists, never through a link.
        if (!m_frame)
            return false;
        const auto target = BaseNameIn(m_frame->folders().capture, m_frame->textFromHost(textFrom(payload, 6)));
        if (!target || existsOrLink(*target))
            return false;
        file = *target;
    }
    // The path is empty for every function but VideoCapture.
    return m_peripherals->Video(function, payload, file);
}

bool COrvexwsView::buildPrinterList(std::string &out)
{
    const std::vector<std::string> printers = m_peripherals->Printers();
    if (printers.empty())
        return false;
    const std::string current = m_peripherals->DefaultPrinter();
    out.clear();
    // Each name is a copy, since cleaning changes it.
    for (std::string name : printers) {
        // Compared before cleaning; a default printer with a comma in its name would no longer
        // match afterwards.
        if (::strcasecmp(name.c_str(), current.c_str()) == 0)
            out += '*';
        for (char &ch : name)
            if (uint8_t(ch) < 0x20 || ch == ',')
                ch = ' ';
        out += name + ",";
    }
    out += '\r';
    return true;
}

// Bit 0 of the first word chooses import over export, and the second word goes to the frame as the
// selection. The reply carries a number in four hex digits.
bool COrvexwsView::xportReg(std::vector<uint8_t> &payload)
{
    growBuffer(payload, 8);
    const uint16_t w0 = le16(payload, 0), w1 = le16(payload, 2);
    const bool import = w0 & 0x0001;
    if (!m_frame)
        return false;
    std::string name = m_frame->textFromHost(textFrom(payload, 4));
    if (name.empty())
        return false;
    // Stands as the reply for every failure from here on; the earlier returns leave it empty.
    m_strReply = "0000\r";
    // Host files come through the remote GUI's file cache, which is not available; PC files
    // are a base name of the exchange folder, always a ".reg" file.
    if (!(w0 & 0x8000))
        return false;
    // Removing the ending in any case before adding it again turns "Setup.REG" into "Setup.reg"
    // rather than doubling it.
    if (name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".reg") == 0)
        name.resize(name.size() - 4);
    const auto file = BaseNameIn(m_frame->folders().exchange, name + ".reg");
    // An export may create a file or replace a regular one; an import needs a regular file that is
    // already there.
    if (!file || (existsOrLink(*file) && !plainFile(*file)) || (import && !plainFile(*file)))
        return false;
    // The unattended test comes first, so no question opens when nobody can answer it.
    if (m_frame->unattended() || !m_frame->askSettingsExchange(import, *file, !import && existsOrLink(*file)))
        return false;
    uint16_t number = w1;
    if (import) {
        const auto imported = m_frame->importSettings(*file, w1);
        if (!imported)
            return false;
        // Keeps the top bit of the request beside the import's result: w1 = 0x8001 and a result of
        // 5 give "8005". An export answers with w1 unchanged.
        number = uint16_t((w1 & 0x8000) | *imported);
    } else if (!m_frame->exportSettings(*file, w1)) {
        return false;
    }
    m_strReply = strFormat("%04x\r", unsigned(number));
    return true;
}

} // namespace terminal::ui
