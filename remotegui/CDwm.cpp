/*
 * Runs the window commands a host sends as binary packets and answers each one over the link.
 * AssembleCmd hands incoming bytes to ReadBatch, which fills m_cmdBuf, or m_secondBuf when the
 * first packet announced another, and calls ExecuteCmd when a packet is complete. ExecuteCmd
 * dispatches through RunCommand and the command table, then reuses m_cmdBuf as the answer,
 * followed by m_outData if the handler called SetOutData. Local callers use ExecuteCmdQWS, which
 * shares the dispatch but sends nothing. The strings and the second packet belong to the running
 * command, so handlers must fetch them before they return.
 */
#include "remotegui/CDwm.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/bytes.h"
#include "platform/codepage.h"
#include "remotegui/CommandTable.h"
#include "remotegui/CommandTrace.h"
#include "remotegui/DwmStrings.h"
#include "remotegui/HostText.h"
#include "remotegui/ResourceFiles.h"

namespace remotegui {

using platform::loadLe16;
using platform::loadLe32;
using platform::storeLe16;
using platform::storeLe32;

namespace {
// cwGetMsg carries the event record back in the command's own packet.
constexpr size_t kTrailerSize = 18;
} // namespace

CDwm::CDwm(DwmHost &host, MediaCommands &media, std::unique_ptr<DwmLink> link, bool push)
    : m_host(host), m_media(media), m_widgets(host.Windows()), m_windows(m_widgets.TerminalView()),
      m_link(std::move(link)), m_push(push), m_reportOn(kCommandCount, true)
{
    m_active = m_windows.view();
    MakeDefaultFont();
    // The window objects deliver their events to the live executor.
    terminal::CWMObj::SetRemoteGui(this);
    // The media object may call this after the executor is gone. The weak pointer has expired by
    // then, so the callback returns without touching "this".
    m_media.SetMediaEnded([this, alive = std::weak_ptr<bool>(m_alive)](int32_t window) {
        if (alive.lock())
            MediaEnded(window);
    });
}

CDwm::~CDwm()
{
    // Finish runs a command through the table, so it has to come while the members still exist.
    Finish();
    // Another executor may have registered itself since; its registration must stay.
    if (terminal::CWMObj::remoteGui() == this)
        terminal::CWMObj::SetRemoteGui(nullptr);
}

void CDwm::MakeDefaultFont()
{
    terminal::LogFont font;
    font.face = "Courier New";
    font.weight = 400;
    font.charSet = terminal::OEM_CHARSET;
    m_defaultFont = m_widgets.FitCellFont(font, terminal::kObjCellWidth, terminal::kObjCellHeight);
}

// The whole header must already be in b. A length field of 0 or 3 yields kDwmHeaderSize, so such a
// packet counts as complete once its header is in.
uint32_t CDwm::PacketLength(const Buffer &b) const
{
    // A packet shorter than its header is taken as the header alone.
    return std::max<uint32_t>(loadLe32(b.data() + hdr::len), kDwmHeaderSize);
}

// Takes n bytes from data, or reads up to n from the link when data is null. A packet may be
// spread over several calls: m_received and m_current keep the place between them.
void CDwm::AssembleCmd(size_t n, const uint8_t *data)
{
    m_reading = true;
    if (m_host.TraceOn())
        m_host.Trace("\nAssembleCmd(" + std::to_string(n) + " bytes)");
    ReadBatch(n, data);
    if (m_host.TraceOn() && m_host.IsOptionOn(kOptTraceSteps))
        m_host.Trace("\nAssembleCmd(OUT)\n--------------\n");
    m_reading = false;
    // A command may have asked for the executor's end. Deletion is posted, not done here, because
    // this call and its callers are still using the object.
    if (m_readyToDie)
        m_host.PostDelete(*this);
}

void CDwm::ReadBatch(size_t n, const uint8_t *data)
{
    size_t offset = 0;
    while (offset < n && !m_broken) {
        // Each round asks for the header first and then for the rest of that packet. If a packet
        // has 20 bytes after its header and 5 of them arrive in this batch, the next call asks for
        // at most 15.
        const size_t size = ReadSize(n - offset);
        if (size == 0)
            return;
        // Must be taken after ReadSize, which may enlarge the buffer and so move it.
        uint8_t *into = m_current->data() + m_received;
        long got = 0;
        if (data) {
            std::memcpy(into, data + offset, size);
            got = long(size);
        } else {
            if (!m_link)
                return;
            got = m_link->Receive(into, size);
            // Nothing received ends the batch; what has arrived of the packet stays for the next
            // call.
            if (got <= 0)
                return;
        }
        m_received += uint32_t(got);
        offset += size_t(got);
        if (m_received < kDwmHeaderSize)
            continue;
        // A length is judged as soon as its header is in, before any room is made for it.
        const uint32_t len = PacketLength(*m_current);
        if (len > kMaxPacketLength) {
            RefusePacket(len);
            return;
        }
        // A packet of just a header runs at once, without another round.
        if (len <= m_received)
            ExecuteCmd();
    }
}

// The answer never reaches past the current packet, so the bytes of the next one are left for a
// later round. Zero means that there was no memory and the stream has been broken.
size_t CDwm::ReadSize(size_t left)
{
    if (m_received < kDwmHeaderSize)
        return std::min<size_t>(left, kDwmHeaderSize - m_received);
    const uint32_t len = PacketLength(*m_current);
    if (!GrowCurrent(len))
        return 0;
    return std::min<size_t>(left, len - m_received);
}

bool CDwm::GrowCurrent(uint32_t len)
{
    // Room past the packet for the zero a second packet's last string gets.
    const size_t need = size_t(len) + 10;
    if (need <= m_current->size())
        return true;
    try {
        // Resizing keeps the bytes already received, header included, and fills the new room with
        // zeros.
        m_current->resize(need, 0);
    } catch (const std::bad_alloc &) {
        RefusePacket(len);
        return false;
    }
    return true;
}

void CDwm::RefusePacket(uint32_t len)
{
    Report(DwmReport::Error, NoMemoryText(size_t(len) + 10), nullptr);
    // The host hears -1 for its command before the link closes.
    std::array<uint8_t, kDwmHeaderSize> answer{};
    // The header comes from m_cmdBuf even when the second packet is the one refused, because the
    // command to be answered is in the first.
    std::copy_n(m_cmdBuf.begin(), kDwmHeaderSize, answer.begin());
    storeLe16(answer.data() + hdr::mode, 0);
    storeLe32(answer.data() + hdr::len, uint32_t(kDwmHeaderSize));
    storeLe32(answer.data() + hdr::rc, uint32_t(-1));
    // Has to be sent before BreakStream closes the link.
    SendAnswer(answer);
    BreakStream(len);
}

void CDwm::BreakStream(uint32_t len)
{
    char line[160];
    std::snprintf(line, sizeof line, "\nDWM packet of %u bytes (cmd %u) is over the limit of %u bytes: link closed", len,
                  unsigned(loadLe16(m_current->data())), unsigned(kMaxPacketLength));
    m_host.Trace(line);
    // Ends the loop in ReadBatch; bytes left in the batch are not looked at.
    m_broken = true;
    if (m_link)
        m_link->Close();
    SetReadyToDie(true);
}

// Called with a complete packet in m_current. A first packet that announces a second is only kept,
// and 0 is returned with no answer sent; the command runs when the second has arrived.
int32_t CDwm::ExecuteCmd()
{
    ++m_commands;
    m_currentObj = nullptr;
    Buffer &given = *m_current;
    TraceHeader("ExecuteCmd:", given);
    TraceParameters(given);
    const uint32_t givenLen = PacketLength(given);
    // A second packet never waits for a third: its WAIT_FOR_OTHER bit is ignored.
    if ((loadLe16(given.data() + hdr::mode) & CMODE_WAIT_FOR_OTHER) && m_current != &m_secondBuf) {
        // Only the part written since the last clearing is zeroed, not the whole buffer, which may
        // have grown for one large packet.
        std::fill(m_secondBuf.begin(), m_secondBuf.begin() + std::min(m_secondDirty, m_secondBuf.size()), 0);
        m_secondDirty = 0;
        m_received = 0;
        m_current = &m_secondBuf;
        return 0;
    }
    // The stream is set back to an empty first packet before the command runs.
    m_received = 0;
    m_hasSecond = m_current == &m_secondBuf;
    if (m_hasSecond)
        m_secondDirty = std::max<size_t>(m_secondDirty, givenLen + 10);
    m_current = &m_cmdBuf;
    // Taken from the packet that arrived last, so from the second if there is one; the data answer
    // carries them back.
    const uint16_t pid = loadLe16(given.data() + hdr::pid), version = loadLe16(given.data() + hdr::version);

    m_errorText.clear();
    m_secondAnswer = false;
    const uint16_t code = loadLe16(m_cmdBuf.data() + hdr::cmd);
    const uint32_t len = PacketLength(m_cmdBuf);
    // The host's bytes end at len: what the previous command left behind is cleared, and an
    // answer is never shorter than the header, nor a cwGetMsg answer shorter than its record.
    const size_t answerLen = std::max<size_t>(len, code == kCwGetMsg ? kEventPacketSize : kDwmHeaderSize);
    // A handler may write results beyond the bytes the host sent, so it is given this whole room.
    // All of it counts as dirty afterwards and is cleared past the next command's length.
    const size_t room = std::max(answerLen, kInitialBufferSize);
    if (m_cmdDirty > len)
        std::fill(m_cmdBuf.begin() + len, m_cmdBuf.begin() + std::min(m_cmdDirty, m_cmdBuf.size()), 0);
    m_cmdDirty = room;
    const std::span<uint8_t> packet(m_cmdBuf.data(), room);

    // Stays -1 when the code is out of range or there is no terminal view; the host gets an answer
    // all the same.
    int32_t result = -1;
    if (code >= kCommandCount)
        Report(DwmReport::Error, CodeOutOfRangeText(code, kCommandCount), nullptr);
    else if (m_host.HasTerminalView()) {
        m_inHostCommand = true;
        result = RunCommand(code, packet);
        m_inHostCommand = false;
    }
    // Handlers leave their error text in m_errorText; it is reported here once, with the command's
    // context, after the handler is done.
    if (!m_errorText.empty())
        Report(DwmReport::Error, WithCommandContext(m_errorText, code), CommandReportFlag(code));
    // The pointer is cleared as it is taken, so the next command does not repeat the warning.
    if (NamedObject *named = std::exchange(m_pendingNamed, nullptr))
        Report(DwmReport::Warning, named->name, &named->showAgain);

    storeLe32(m_cmdBuf.data() + hdr::rc, uint32_t(result));
    ++m_answers;
    // For other commands the mode tells the host whether a data packet follows. A cwGetMsg packet
    // holds the event record, so its mode is left as the handler left it.
    if (code != kCwGetMsg)
        storeLe16(m_cmdBuf.data() + hdr::mode, m_secondAnswer ? CMODE_WAIT_FOR_OTHER : 0);
    if (loadLe32(m_cmdBuf.data() + hdr::len) != answerLen)
        storeLe32(m_cmdBuf.data() + hdr::len, uint32_t(answerLen));
    SendAnswer(std::span<const uint8_t>(m_cmdBuf.data(), answerLen));
    if (m_secondAnswer) {
        uint8_t *out = m_outData.data();
        storeLe16(out + hdr::mode, 0);
        // The result, not the second packet's rc: the host reads it from either answer.
        storeLe32(out + hdr::rc, uint32_t(result));
        storeLe16(out + hdr::pid, pid);
        storeLe16(out + hdr::version, version);
        SendAnswer(std::span<const uint8_t>(out, loadLe32(out + hdr::len)));
    }
    if (m_host.TraceOn() && m_host.IsOptionOn(kOptTraceSteps))
        m_host.Trace("\nExecuteCmd(OUT)");
    return result;
}

// A window number unknown to the executor is passed to the view, provided commands are routed
// there.
void CDwm::MediaEnded(int32_t window)
{
    if (terminal::CWMObj *obj = m_windows.Find(window))
        obj->FireEvent(terminal::wEVENT_MciEnd, nullptr);
    else if (m_host.IsOptionOn(kOptRouteToView))
        m_host.ViewMediaEnded(window);
}

// Shared by host and local commands. The code must be below kCommandCount; both callers check that
// before they get here.
int32_t CDwm::RunCommand(uint16_t code, std::span<uint8_t> packet)
{
    const CommandRow &row = GetCommandRow(code);
    m_runningCode = code;
    // A host that asked for a window's status places its forms by the newer insets, whichever
    // road the command takes.
    if (code == kCwWinStat)
        SetStatusAsked();
    // Routing goes before the handler, so a routed command needs none while the option is on. The
    // view's result is cut to a signed 16-bit value: 65535 becomes -1. cwFinish yields 0 whatever
    // the view says.
    if ((row.flags & kCmdRouted) && m_host.IsOptionOn(kOptRouteToView)) {
        const int32_t viewResult = m_host.RunViewCommand(code, packet);
        return code == kCwFinish ? 0 : int16_t(viewResult);
    }
    if (!row.handler) {
        Report(DwmReport::Error, NoHandlerText(code, row.name), CommandReportFlag(code));
        return -1;
    }
    if (m_host.TraceOn()) {
        char line[96];
        std::snprintf(line, sizeof line, "\nDoDWM_Func(IN): [%d]-'%.*s'", code, int(row.name.size()), row.name.data());
        m_host.Trace(line);
    }
    int32_t result = row.handler(*this, packet);
    // Rows with this flag have 16-bit results, so 0xFFFF from the handler comes out as -1.
    if (row.flags & kCmdLocal16)
        result = int16_t(result);
    if (m_host.TraceOn())
        m_host.Trace("\nDoDWM_Func(OUT)");
    return result;
}

// Runs a command of the program itself. The texts take the place of a second packet, and the
// result is returned to the caller instead of being sent.
int32_t CDwm::ExecuteCmdQWS(std::span<uint8_t> packet, std::vector<std::string> texts)
{
    if (packet.size() < kDwmHeaderSize)
        return -1;
    TraceHeader("ExecuteCmdQWS:", packet);
    TraceParameters(packet);
    const uint16_t code = loadLe16(packet.data() + hdr::cmd);
    if (code >= kCommandCount || !m_host.HasTerminalView())
        return -1;
    // A local command may run from inside a host command's handler: the host's strings come back.
    auto saved = std::exchange(m_localTexts, std::move(texts));
    // Hides a host command's second packet from the local one, which would otherwise see it
    // through GetSecondPacket.
    const bool hadSecond = std::exchange(m_hasSecond, false);
    const int32_t result = RunCommand(code, packet);
    m_localTexts = std::move(saved);
    m_hasSecond = hadSecond;
    return result;
}

// Builds a cwFinish packet of just a header and runs it locally, so it works without a link and
// the host gets no answer to it.
void CDwm::Finish()
{
    std::array<uint8_t, kDwmHeaderSize> packet{};
    DwmHeader{kCwFinish, 0, uint32_t(kDwmHeaderSize), 0, 0, 0}.Write(packet);
    ExecuteCmdQWS(packet);
}

// Returns the bytes sent. A missing link and a failed send both give 0, so a caller cannot tell
// them apart.
long CDwm::SendAnswer(std::span<const uint8_t> packet)
{
    if (m_host.TraceOn()) {
        m_host.Trace("\n\t--------\n\tSendAnswer(" + std::to_string(packet.size()) + " bytes)");
        TraceHeader("", packet);
    }
    if (!m_link)
        return 0;
    const long sent = m_link->Send(packet);
    return sent < 0 ? 0 : sent;
}

long CDwm::GetAvailableBytes(bool &error)
{
    error = false;
    return m_link ? m_link->Available(error) : 0;
}

// Returns up to "wanted" strings, possibly fewer; none when the command came without any.
// Conversion 0 leaves the text alone and 1 asks for OEM text. Local texts are used in preference
// to the second packet.
std::optional<InStrings> CDwm::GetInStrings(size_t wanted, int conversion)
{
    InStrings in;
    if (m_localTexts) {
        if (m_localTexts->empty())
            return std::nullopt;
        for (size_t i = 0; i < wanted && i < m_localTexts->size(); ++i)
            in.texts.push_back(conversion == 1 ? platform::codepage::ansiToOem((*m_localTexts)[i]) : (*m_localTexts)[i]);
        return in;
    }
    if (!m_hasSecond)
        return std::nullopt;
    const size_t end = std::min<size_t>(PacketLength(m_secondBuf), m_secondBuf.size());
    size_t at = kDwmHeaderSize;
    // The strings lie one after another, each ended by a zero. "AB", zero, "C", zero gives "AB" at
    // the header's end and "C" three bytes later; a last string without its zero runs to the
    // packet's end.
    for (size_t i = 0; i < wanted && at < end; ++i) {
        const uint8_t *start = m_secondBuf.data() + at;
        const auto *zero = static_cast<const uint8_t *>(std::memchr(start, 0, end - at));
        const size_t n = zero ? size_t(zero - start) : end - at;
        std::string text(reinterpret_cast<const char *>(start), n);
        if (m_push) {
            if (conversion == 1)
                text = platform::codepage::ansiToOem(text);
        } else if (conversion != 0) {
            TextFromHost(text, 0, conversion == 1, true);
        }
        in.texts.push_back(std::move(text));
        at = std::min(end, at + n + 1);
    }
    // The trailer is taken only when all 18 bytes are there: with 17 left after the strings it is
    // not filled.
    if (end - at > kTrailerSize - 1)
        std::copy_n(m_secondBuf.begin() + at, kTrailerSize, in.trailer.begin());
    return in;
}

// The span includes the header and points into m_secondBuf, so it holds only until that buffer is
// cleared, refilled or resized.
std::optional<std::span<const uint8_t>> CDwm::GetSecondPacket() const
{
    if (!m_hasSecond)
        return std::nullopt;
    const size_t end = std::min<size_t>(PacketLength(m_secondBuf), m_secondBuf.size());
    return std::span<const uint8_t>(m_secondBuf.data(), end);
}

// The returned function captures keepOem by value and not the executor, so it may outlive it. The
// choice by m_push is made here, once.
ItemTextConversion CDwm::ItemConversion(bool keepOem) const
{
    if (m_push)
        return [keepOem](std::string &text) {
            if (keepOem)
                text = platform::codepage::ansiToOem(text);
        };
    return [keepOem](std::string &text) { TextFromHost(text, 0, keepOem, false); };
}

// Prepares the data packet that ExecuteCmd sends after the command's own answer. Data over the
// limit is cut and still sent, with an error text for the report. The data must not lie in
// m_outData itself, which may be moved by the resize.
void CDwm::SetOutData(std::span<const uint8_t> data)
{
    if (data.size() > kMaxDataAnswer) {
        m_errorText = AnswerCutText(data.size(), kMaxDataAnswer);
        data = data.first(kMaxDataAnswer);
    }
    const size_t len = kDwmHeaderSize + data.size();
    // The buffer grows but does not shrink; the length in the header decides how much of it is
    // sent.
    if (m_outData.size() < len)
        m_outData.resize(len, 0);
    DwmHeader{kCwData, 0, uint32_t(len), 0, 0, 0}.Write(m_outData);
    std::copy(data.begin(), data.end(), m_outData.begin() + kDwmHeaderSize);
    m_secondAnswer = true;
}

void CDwm::SetReadyToDie(bool on)
{
    // Switching this off again does not lift the muting.
    m_readyToDie = on;
    if (on)
        m_muted = true;
}

void CDwm::TraceParameters(std::span<const uint8_t> packet)
{
    // Checked first, so that no dump is built and no window looked up while tracing is off.
    if (!m_host.TraceOn())
        return;
    m_host.Trace(DumpParameters(packet, [this](int32_t number) {
        const terminal::CWMObj *obj = LookupWindow(number, LookupMode::Quiet);
        return obj ? obj->Describe(false) : std::string("none");
    }));
}

void CDwm::TraceHeader(const char *what, std::span<const uint8_t> packet)
{
    if (!m_host.TraceOn() || packet.size() < kDwmHeaderSize)
        return;
    const DwmHeader h = DwmHeader::Read(packet);
    char line[256];
    // The result and the length are shown as 16-bit values: a length of 70000 appears as 4464.
    std::snprintf(line, sizeof line,
                  "\n%s<<<<<<<<<<< DWM Command # %u >>>>>>>>>>>>>>>>> %.*s <<<<<<<<\n cmd=%u, rc=%d, len=%u, pid=%u, "
                  "version=%u, %s",
                  what, m_commands, int(GetCommandName(h.cmd).size()), GetCommandName(h.cmd).data(), h.cmd,
                  int(int16_t(h.rc)), unsigned(uint16_t(h.len)), h.pid, h.version, DescribeMode(h.mode).c_str());
    m_host.Trace(line);
}

namespace {

// The cache's messages are the executor's warnings; its traces go where the executor's go.
class HostCacheNotices final : public CacheNotices {
public:
    HostCacheNotices(DwmHost &host, std::function<void(const std::string &)> warn)
        : m_host(host), m_warn(std::move(warn))
    {
    }
    void ShowMessage(const std::string &text) override { m_warn(text); }
    bool TraceOn() const override { return m_host.TraceOn(); }
    void Trace(std::string_view text) override { m_host.Trace(text); }

private:
    DwmHost &m_host;
    std::function<void(const std::string &)> m_warn;
};

} // namespace

// Made on first use. The trace option and the file transfer are read at that moment, so later
// changes to them do not reach an existing cache.
CDwmCache &CDwm::cache()
{
    if (!m_cache) {
        // Must exist before the cache, which is given a reference to it.
        m_cacheNotices = std::make_unique<HostCacheNotices>(
            m_host, [this](const std::string &text) { Report(DwmReport::Warning, text, nullptr); });
        HostFileTransfer *transfer = m_host.FileTransfer();
        // The executor's cache: owner -1, transfer mode 0.
        m_cache = std::make_unique<CDwmCache>(transfer ? *transfer : m_noTransfer, *m_cacheNotices, -1, 0,
                                              m_host.IsOptionOn(kOptTraceBytes));
    }
    return *m_cache;
}

ResourceFiles &CDwm::resourceFiles()
{
    if (!m_resourceFiles)
        m_resourceFiles = std::make_unique<ResourceFiles>(*this);
    return *m_resourceFiles;
}

} // namespace remotegui
