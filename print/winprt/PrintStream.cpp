// The print stream's parser: the code table, the Escape, and the collector that finds and
// checks escape-data blocks and hands bytes that are no block back to the text.
#include "print/winprt/PrintStream.h"

namespace print::winprt {

namespace {

// In the order of ControlCode.
constexpr uint8_t kCodeBytes[] = {0x02, 0x03, 0x04, 0x05, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                                  0x19, 0x16, 0x17, 0x18, 0x15, 0x1B, 0x1D, 0x1E, 0x11, 0x12};
static_assert(std::size(kCodeBytes) == kControlCodeCount);

constexpr auto kCodeOfByte = [] {
    std::array<int8_t, 256> table{};
    table.fill(-1);
    for (size_t i = 0; i < std::size(kCodeBytes); ++i)
        table[kCodeBytes[i]] = int8_t(i);
    return table;
}();

} // namespace

std::optional<ControlCode> ControlCodeOf(uint8_t byte)
{
    const int8_t index = kCodeOfByte[byte];
    return index < 0 ? std::nullopt : std::optional(ControlCode(index));
}

void PrintStream::Reset()
{
    m_escapePending = false;
    ResetCollector();
}

void PrintStream::Feed(std::span<const uint8_t> data, bool scan)
{
    FlushText();
    for (const uint8_t byte : data) {
        if (!m_events.OnStreamByte())
            break;
        if (scan) {
            if (m_jobBytesLeft != UINT64_MAX && m_jobBytesLeft > 0)
                --m_jobBytesLeft;
            if (!Collect(byte))
                PutChar(byte);
        } else {
            PutChar(byte);
        }
        m_events.OnStreamByteDone(byte);
    }
    FlushText();
}

void PrintStream::FlushText()
{
    if (m_pending.empty()) {
        m_events.OnStreamText({});
        return;
    }
    // Printing can feed text back (a table's fields), which comes through here again.
    std::vector<uint8_t> text;
    text.swap(m_pending);
    m_events.OnStreamText(text);
}

void PrintStream::PutChar(uint8_t byte)
{
    if (m_events.OnStreamRecordOnly(byte))
        return;
    if (m_escapePending) {
        m_escapePending = false;
        m_pending.push_back(byte);
        return;
    }
    if (const auto code = ControlCodeOf(byte)) {
        FlushText();
        m_escapePending = *code == ControlCode::Escape;
        m_events.OnStreamCode(*code);
        return;
    }
    m_pending.push_back(byte);
}

void PrintStream::ResetCollector()
{
    m_headerPos = 0;
    m_collecting = false;
    m_data.clear();
    m_data.shrink_to_fit();
}

bool PrintStream::Collect(uint8_t byte)
{
    if (m_collecting) {
        // The data grows as it comes: a header's claim alone takes no memory.
        m_data.push_back(byte);
        if (m_data.size() == m_block.dwLen) {
            m_events.OnStreamBlock(m_block, m_data);
            ResetCollector();
        }
        return true;
    }
    if (m_headerPos < 2) {
        // The text before a block is out before the block: nothing joins it until it ends.
        if (byte == kEscDataMarker) {
            FlushText();
            ++m_headerPos;
            return true;
        }
        if (m_headerPos > 0)
            HandBack(m_headerPos);
        return false;
    }
    m_header[m_headerPos++] = byte;
    if (m_headerPos < kEscDataHeaderSize)
        return true;

    const EscDataHeader header = EscDataHeader::Parse(m_header);
    // A length beyond what the job still holds, or beyond any real command, is no block.
    const bool badCheck = !header.CheckOk();
    if (badCheck || header.dwLen > kMaxEscDataLength || header.dwLen > m_jobBytesLeft) {
        m_events.OnStreamRefused(header, badCheck);
        HandBack(kEscDataHeaderSize);
        return true;
    }
    m_block = header;
    if (header.dwLen == 0) {
        m_events.OnStreamBlock(m_block, {});
        ResetCollector();
    } else {
        m_collecting = true;
    }
    return true;
}

void PrintStream::HandBack(size_t count)
{
    const std::vector<uint8_t> bytes(m_header.begin(), m_header.begin() + std::ptrdiff_t(count));
    m_headerPos = 0;
    PutChar(bytes[0]);
    if (bytes.size() > 1) {
        // Fed again through the scan, so they are not counted twice against the job.
        if (m_jobBytesLeft != UINT64_MAX)
            m_jobBytesLeft += bytes.size() - 1;
        Feed(std::span(bytes).subspan(1), true);
    }
}

} // namespace print::winprt
