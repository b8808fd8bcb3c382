#include "terminal/CRwmp.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/bytes.h"

namespace terminal {

namespace {

constexpr uint16_t kSizeLimit = 2000;
constexpr uint32_t kConfigMagic = 0x00025753;
constexpr uint16_t kConfigVersion = 59;
constexpr uint16_t kResultNotDone = 1, kResultNoMemory = 3, kResultNoBuffer = 101,
                   kResultBadOffset = 103, kResultDevice = 37;
constexpr uint64_t kPaceMs = 100, kCharRecentMs = 1000;
constexpr uint32_t kPendingWaitMs = 500;

uint8_t clampByte(unsigned v) { return uint8_t(std::min(v, 255u)); }

// Window numbers travel as 16-bit words: 0xFFFF is the view, and the registry numbers windows
// up to 255; anything above is no window.
std::optional<int32_t> windowNumber(std::span<const uint8_t> data)
{
    if (data.size() < 2)
        return 0;
    const uint16_t word = platform::loadLe16(data.data());
    if (word == 0xFFFF)
        return 0;
    if (word > 255)
        return std::nullopt;
    return word;
}

uint16_t word(std::span<const uint8_t> data, size_t at)
{
    return data.size() >= at + 2 ? platform::loadLe16(&data[at]) : 0;
}

uint32_t dword(std::span<const uint8_t> data, size_t at)
{
    return data.size() >= at + 4 ? platform::loadLe32(&data[at]) : 0;
}

} // namespace

CRwmp::CRwmp(RwmpHost &host) : m_host(host)
{
    m_config.fill(0);
    platform::storeLe16(&m_config[0], kSizeLimit);
    platform::storeLe16(&m_config[2], kSizeLimit);
    platform::storeLe16(&m_config[10], 0xFFFF);
}

void CRwmp::Execute(std::span<const uint8_t> collected)
{
    const std::optional<RwmCommandFrame> frame = RwmCommandFrame::FromCollected(collected);
    if (!frame) {
        m_host.Trace("\nRWM: frame shorter than its header");
        return;
    }
    m_host.Trace("\n<<- (WM-IN)");
    run(*frame);
    m_host.Trace("\n(WM-OUT)");
}

void CRwmp::run(const RwmCommandFrame &f)
{
    m_active = true;
    if (f.checkResult != 0) {
        m_host.Trace("\nERROR-....NAK............\n");
        SendAnswer({}, rwmNak, 0);
        return;
    }
    if (f.command == rwmCFG) {
        m_expected = f.seqnr;
        std::fill(m_config.begin(), m_config.end(), 0);
        std::copy_n(f.data.begin(), std::min(f.data.size(), m_config.size()), m_config.begin());
        SendConfig(rwmAck);
        return;
    }
    if (f.command != rwmDISCONNECT && f.seqnr != m_expected) {
        // The host repeats its last frame when our answer got lost: the numbers are a byte
        // apart, across the wrap from 255 to 0 too.
        if (m_answer && m_expected == uint8_t(f.seqnr + 1)) {
            m_host.Trace("\nERROR-seqnr repeated: the last answer goes again\n");
            m_expected = f.seqnr;
            SendReply(std::span(m_answer->data(), m_answerLength), rwmAck, m_answerResult, f.options);
        } else {
            Resynchronise();
        }
        return;
    }
    m_answerLength = 0;
    m_answerResult = 0;
    if (!m_answer) {
        m_answer.reset(new (std::nothrow) std::array<uint8_t, kRwmAnswerBuffer>{});
        if (!m_answer) {
            SendAnswer({}, rwmNak, 0);
            return;
        }
    }
    const std::optional<int32_t> window = windowNumber(f.data);
    m_host.Trace("\nExecuting WM");
    if (f.command != rwmPENDING)
        m_answered = false;

    bool signal = false;
    switch (f.command) {
    case rwmGETBUF: getBuf(f.data); signal = true; break;
    case rwmFREEBUF: FreeDataBuf(); signal = true; break;
    case rwmREADBUF: readBuf(f.data); signal = true; break;
    case rwmWRITEBUF: writeBuf(f.data); signal = true; break;
    case rwmFINISH: m_host.KillChildren(); break;
    case rwmOPEN:
        if (f.data.size() < 16) {
            m_answerResult = kResultNotDone;
            break;
        }
        m_host.OpenChild(f.data.first<16>());
        break;
    case rwmSELECT:
    case rwmREFRESH:
    case rwmMOVE:
    case rwmERASE:
        if (!window) {
            m_answerResult = kResultNotDone;
            break;
        }
        if (f.command == rwmSELECT) {
            const uint16_t mode = word(f.data, 2);
            if (mode & 0x10)
                m_host.ShowChildUpdated(*window, mode & 0x0F);
            else
                m_host.SelectChild(*window, mode & 0x0F);
        } else if (f.command == rwmREFRESH) {
            m_host.RefreshWnd(*window);
        } else if (f.command == rwmMOVE) {
            m_host.MoveChild(*window, word(f.data, 2), word(f.data, 4));
        } else {
            m_host.HideChild(*window);
        }
        break;
    case rwmLOCATE: {
        // The output window's cursor, column then row.
        const std::optional<RwmScreen> screen = m_host.OutputScreen();
        const uint8_t at[2] = {screen ? clampByte(screen->cursorCol) : uint8_t(0),
                               screen ? clampByte(screen->cursorRow) : uint8_t(0)};
        answerData(at);
        break;
    }
    case rwmGETW: {
        const uint8_t none[2] = {0, 0};
        answerData(none);
        break;
    }
    case rwmGETTER: m_answerResult = m_host.ownAddressFirstByte(); break;
    case rwmGETSES: m_answerResult = m_host.instanceLow(); break;
    case rwmGETSTAT: m_answerResult = window && m_host.IsRegistered(*window) ? 1 : 0; break;
    case rwm_ERROR: break; // the host's own error: it asks only for the ACK
    case rwmDEVICE: m_answerResult = kResultDevice; break;
    case rwmUDP_ANSWER_PACKET:
        m_packet.assign(f.data.data() - kRwmHeader, f.data.data() + f.data.size());
        break;
    case rwmDISCONNECT: m_host.DisconnectSession(); break;
    case rwmPENDING:
        m_pending = true;
        m_host.DelayPumping(kPendingWaitMs);
        break;
    case rwmCFG: // answered above
    case rwmINIT: case rwmCLOSE: case rwmCOPY: case rwmSETFRM: case rwmCLIP: case rwmGETSTR:
    case rwmTITLE: case rwmERROR: case rwmGETWIN: case rwmSPACE: case rwmSCROLL:
    case rwmINVERT: case rwmMOUSE_AT: case rwmRESIZE: case rwmKEEPALIVE:
        break;
    default: notImplemented(f.command, window.value_or(-1)); break;
    }
    if (signal && m_waiter)
        m_waiter->PacketSignal(1);
    m_host.Trace("\nExecuted");
    SendReply(std::span(m_answer->data(), m_answerLength), rwmAck, m_answerResult, f.options);
    m_host.Trace("\n---Final WM---\n");
}

void CRwmp::notImplemented(uint16_t command, int32_t window)
{
    char line[80];
    std::snprintf(line, sizeof line, "\ncmd=%u not implemented (window %d)", unsigned(command), int(window));
    m_host.Trace(line);
    m_answerResult = kResultNotDone;
}

void CRwmp::answerData(std::span<const uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), m_answer->begin());
    m_answerLength = uint16_t(bytes.size());
}

std::optional<std::vector<uint8_t>> CRwmp::TakeListing()
{
    if (m_dataBuffer.empty())
        return std::nullopt;
    std::vector<uint8_t> listing;
    listing.swap(m_dataBuffer);
    return listing;
}

void CRwmp::getBuf(std::span<const uint8_t> data)
{
    FreeDataBuf();
    const uint32_t size = dword(data, 0);
    if (size == 0)
        return;
    if (size > kDataBufferMax) {
        m_answerResult = kResultNoMemory;
        return;
    }
    try {
        m_dataBuffer.assign(size, 0);
    } catch (const std::bad_alloc &) {
        m_answerResult = kResultNoMemory;
    }
}

std::optional<std::pair<uint32_t, size_t>> CRwmp::bufferRange(uint32_t offset, uint32_t size, size_t cap)
{
    if (m_dataBuffer.empty()) {
        m_answerResult = kResultNoBuffer;
        return std::nullopt;
    }
    if (offset >= m_dataBuffer.size()) {
        m_answerResult = kResultBadOffset;
        return std::nullopt;
    }
    return std::pair{offset, std::min({size_t(size), m_dataBuffer.size() - offset, cap})};
}

void CRwmp::readBuf(std::span<const uint8_t> data)
{
    const auto range = bufferRange(dword(data, 0), dword(data, 4), kReadMax);
    if (!range)
        return;
    const auto [offset, n] = *range;
    platform::storeLe32(m_answer->data(), uint32_t(n));
    std::copy_n(m_dataBuffer.begin() + offset, n, m_answer->begin() + 4);
    m_answerLength = uint16_t(4 + n);
    showProgress(offset, n);
}

void CRwmp::writeBuf(std::span<const uint8_t> data)
{
    // The bytes to write are what the frame itself carries after offset and size.
    const size_t carried = data.size() > 8 ? data.size() - 8 : 0;
    const auto range = bufferRange(dword(data, 0), dword(data, 4), std::min(kWriteMax, carried));
    if (!range)
        return;
    const auto [offset, n] = *range;
    std::copy_n(data.begin() + 8, n, m_dataBuffer.begin() + offset);
    platform::storeLe32(m_answer->data(), uint32_t(n));
    m_answerLength = 4;
    showProgress(offset, n);
}

void CRwmp::showProgress(uint32_t offset, size_t n)
{
    const uint64_t percent = (uint64_t(offset) + n) * 100 / m_dataBuffer.size();
    m_host.TransferProgress(unsigned(percent));
}

bool CRwmp::SendAnswer(std::span<const uint8_t> data, uint8_t code, uint16_t result)
{
    const std::vector<uint8_t> frame = BuildRwmAnswer(m_expected, code, result, data);
    {
        char line[120];
        std::snprintf(line, sizeof line, "\nRes [%u]-> chk=%04x, seqnr=%d rc=%u opt=00 len=%u (data=%u)",
                      unsigned(code), unsigned(platform::loadLe16(&frame[2])), int(m_expected),
                      unsigned(result), unsigned(frame.size()), unsigned(data.size()));
        m_host.Trace(line);
    }
    const RwmLink link = m_host.link();
    const std::vector<uint8_t> wire = StuffRwmFrame(frame, link);
    if (m_answered)
        Pacer();
    // The header part first, then the data, as the host's reader expects them.
    const size_t head = std::min(wire.size(), wire.size() - std::min(wire.size(), data.size()));
    const bool sent = m_host.EmulationSend(std::span(wire).first(head)) &&
                      (head == wire.size() || m_host.EmulationSend(std::span(wire).subspan(head)));
    if (IsSerial(link))
        MarkSendTime();
    m_host.Trace("\n-(Answer-OUT)->>>>>\n");
    m_answered = true;
    return sent;
}

void CRwmp::SendReply(std::span<const uint8_t> data, uint8_t code, uint16_t result, uint8_t options)
{
    if (code == rwmAck)
        ScrSizeChange();
    if (!(options & kRwmNotAck))
        SendAnswer(data, code, result);
    if (code == rwmAck)
        ++m_expected;
}

void CRwmp::SendConfig(uint8_t code)
{
    if (!m_active)
        return;
    std::array<uint8_t, 12> out{};
    platform::storeLe16(&out[0], std::min(platform::loadLe16(&m_config[0]), kSizeLimit));
    platform::storeLe16(&out[2], std::min(platform::loadLe16(&m_config[2]), kSizeLimit));
    platform::storeLe32(&out[4], kConfigMagic);
    platform::storeLe16(&out[8], kConfigVersion);
    platform::storeLe16(&out[10], platform::loadLe16(&m_config[10]));
    if (code == rwmAck)
        SendReply(out, rwmAck, 0, 0);
    else
        SendAnswer(out, code, 0);
}

void CRwmp::Resynchronise()
{
    m_host.Trace("\nERROR-Resynchronising............\n");
    m_expected = 0;
    SendConfig(rwmConfig);
    if (m_waiter)
        m_waiter->PacketSignal(0);
}

void CRwmp::ScrSizeChange()
{
    const std::optional<RwmScreen> screen = m_host.OutputScreen();
    if (!screen)
        return;
    if (m_reported && m_reported->cols == screen->cols && m_reported->rows == screen->rows &&
        m_reported->window == screen->window)
        return;
    const unsigned col = std::min<unsigned>(screen->cursorCol, screen->cols ? screen->cols - 1 : 0);
    const unsigned row = std::min<unsigned>(screen->cursorRow, screen->rows ? screen->rows - 1 : 0);
    char line[120];
    std::snprintf(line, sizeof line, "\nScrSizeChange(1)->col=%u, row=%u, wnr=%d, (%u, %u)",
                  unsigned(screen->cols), unsigned(screen->rows), int(screen->window), col, row);
    m_host.Trace(line);
    m_reported = screen;
    // One byte each: a screen wider than 255 columns is reported as 255.
    const uint8_t notice[4] = {clampByte(screen->rows), clampByte(screen->cols), clampByte(row), clampByte(col)};
    SendAnswer(notice, rwmScreenSize, 0);
}

void CRwmp::Pacer()
{
    if (!IsSerial(m_host.link()))
        return;
    const uint64_t since = m_host.tickMs() - m_lastSend;
    if (since < kPaceMs)
        m_host.SleepMs(uint32_t(kPaceMs - since));
}

bool CRwmp::SendPacket(std::span<const uint8_t> data, int /*blockLevel*/, RwmPacketWaiter *waiter)
{
    if (data.size() > kPacketMax)
        return false;
    m_waiter = waiter;
    return SendAnswer(data, rwmPacketRequest, 0);
}

size_t CRwmp::GetAnswerPacket(std::span<uint8_t> destination, std::span<const uint8_t> *dataBuffer)
{
    if (m_packet.size() < kRwmHeader)
        return 0;
    if (dataBuffer && (m_packet[5] & kRwmCmdDataBuf))
        *dataBuffer = m_dataBuffer;
    const size_t length = m_packet.size() - kRwmHeader;
    if (destination.empty())
        return length;
    const size_t n = std::min(length, destination.size());
    std::copy_n(m_packet.begin() + kRwmHeader, n, destination.begin());
    m_packet.clear();
    return n;
}

void CRwmp::ClearPacket()
{
    m_packet.clear();
    m_pending = false;
}

bool CRwmp::GetPendingAnswer(bool take)
{
    const bool pending = m_pending;
    if (take)
        m_pending = false;
    return pending;
}

void CRwmp::MarkCharReceived()
{
    if (m_waiter)
        m_lastChar = m_host.tickMs();
}

bool CRwmp::LastCarRec() const
{
    return IsSerial(m_host.link()) && m_host.tickMs() - m_lastChar < kCharRecentMs;
}

void CRwmp::ForgetWaiter(const RwmPacketWaiter *waiter)
{
    if (m_waiter == waiter)
        m_waiter = nullptr;
}

} // namespace terminal
