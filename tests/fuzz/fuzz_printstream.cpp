// Fuzz entry of the Windows printer's print stream without its renderer: a job's bytes, in
// pieces the first byte chooses (bits 0-5 the piece size, bit 6 every byte recorded only, bit 7
// the job's size unknown). Every byte comes out in exactly one event, in order, but for a block
// not yet whole at the end; every block is whole and checked, and a header is refused only for
// its check word or a length past the job; a code's byte is text only right after an Escape;
// and the events are the same whatever the pieces.
#include "print/winprt/PrintStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

namespace {

using namespace print::winprt;

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_printstream: %s does not hold\n", what);
    std::abort();
}

enum class Kind : uint8_t { Text, Recorded, Code, Block, Refused };

// The events of one run: their kinds and lengths, and the bytes they account for in order
// (a refused header's bytes come again as what they turn out to be).
struct Events {
    std::vector<std::pair<Kind, size_t>> list;
    std::vector<uint8_t> bytes;
    bool operator==(const Events &) const = default;
};

class EventLog final : public PrintStreamEvents {
public:
    // jobSize: what the stream was told the job holds, UINT64_MAX for nothing.
    EventLog(bool recordOnly, uint64_t jobSize) : m_recordOnly(recordOnly), m_jobSize(jobSize) {}

    Events events;

private:
    bool OnStreamByte() override { return true; }
    void OnStreamByteDone(uint8_t) override {}
    bool OnStreamRecordOnly(uint8_t byte) override
    {
        if (m_recordOnly)
            add(Kind::Recorded, std::span(&byte, 1));
        return m_recordOnly;
    }
    void OnStreamText(std::span<const uint8_t> text) override
    {
        if (text.empty())
            return;
        for (size_t i = 0; i < text.size(); ++i)
            mustHold(!ControlCodeOf(text[i]) || (i == 0 && m_afterEscape), "a code's byte is text only right after an Escape");
        m_afterEscape = false;
        // The pieces decide where text is cut; the events are compared without the cuts.
        if (!events.list.empty() && events.list.back().first == Kind::Text) {
            events.list.back().second += text.size();
            events.bytes.insert(events.bytes.end(), text.begin(), text.end());
        } else {
            add(Kind::Text, text);
        }
    }
    void OnStreamCode(ControlCode code) override
    {
        mustHold(!m_afterEscape, "the byte after an Escape is text");
        m_afterEscape = code == ControlCode::Escape;
        uint8_t byte = 0;
        while (ControlCodeOf(byte) != code)
            ++byte;
        add(Kind::Code, std::span(&byte, 1));
    }
    void OnStreamBlock(const EscDataHeader &header, std::span<const uint8_t> data) override
    {
        mustHold(header.CheckOk(), "a block's check word is right");
        mustHold(header.dwLen == data.size() && header.dwLen <= kMaxEscDataLength, "a block holds its whole length");
        const uint16_t words[] = {header.wHdr, header.wVersion, header.wCmd, uint16_t(header.dwLen),
                                  uint16_t(header.dwLen >> 16), header.wChk};
        uint8_t bytes[kEscDataHeaderSize];
        for (size_t i = 0; i < std::size(words); ++i)
            bytes[2 * i] = uint8_t(words[i]), bytes[2 * i + 1] = uint8_t(words[i] >> 8);
        add(Kind::Block, bytes);
        events.list.back().second += data.size();
        events.bytes.insert(events.bytes.end(), data.begin(), data.end());
    }
    void OnStreamRefused(const EscDataHeader &header, bool badCheck) override
    {
        mustHold(badCheck != header.CheckOk(), "a header is refused for its check word only when that is wrong");
        // The bytes before the header are all in events by now.
        const uint64_t left = m_jobSize == UINT64_MAX ? UINT64_MAX : m_jobSize - events.bytes.size() - kEscDataHeaderSize;
        mustHold(badCheck || header.dwLen > kMaxEscDataLength || header.dwLen > left,
                 "a header is refused for its length only when it claims more than the job still holds");
        events.list.emplace_back(Kind::Refused, 0);
    }
    void add(Kind kind, std::span<const uint8_t> bytes)
    {
        events.list.emplace_back(kind, bytes.size());
        events.bytes.insert(events.bytes.end(), bytes.begin(), bytes.end());
    }

    bool m_recordOnly;
    uint64_t m_jobSize;
    bool m_afterEscape = false;
};

Events run(std::span<const uint8_t> job, size_t piece, bool recordOnly, bool sizeKnown)
{
    EventLog log(recordOnly, sizeKnown ? job.size() : UINT64_MAX);
    PrintStream stream(log);
    if (sizeKnown)
        stream.SetJobBytesLeft(job.size());
    for (size_t at = 0; at < job.size(); at += piece)
        stream.Feed(job.subspan(at, std::min(piece, job.size() - at)), true);
    return std::move(log.events);
}

// What is left at the end can only be a block begun: one marker, two and part of a header, or
// a right header whose data has not all come.
bool isBlockBegun(std::span<const uint8_t> rest)
{
    if (rest.empty())
        return true;
    if (rest[0] != kEscDataMarker || (rest.size() >= 2 && rest[1] != kEscDataMarker))
        return false;
    if (rest.size() < kEscDataHeaderSize)
        return true;
    const EscDataHeader h = EscDataHeader::Parse(rest.first<kEscDataHeaderSize>());
    return h.CheckOk() && h.dwLen > rest.size() - kEscDataHeaderSize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    const bool recordOnly = data[0] & 0x40, sizeKnown = !(data[0] & 0x80);
    const std::span<const uint8_t> job(data + 1, size - 1);

    const Events inPieces = run(job, piece, recordOnly, sizeKnown);
    const std::vector<uint8_t> &accounted = inPieces.bytes;
    mustHold(accounted.size() <= job.size() && std::equal(accounted.begin(), accounted.end(), job.begin()),
             "the events give the job's bytes in their order");
    mustHold(isBlockBegun(job.subspan(accounted.size())), "only a block begun waits at the end");
    mustHold(run(job, job.size() + 1, recordOnly, sizeKnown) == inPieces, "the pieces change no event");
    return 0;
}
