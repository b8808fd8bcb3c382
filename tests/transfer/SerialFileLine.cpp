/*
 * Turns each file request into a direct call of the host's file store and queues the framed
 * replies until they are fetched one by one.
 */
#include "SerialFileLine.h"

#include "platform/bytes.h"

namespace ftxtest {
namespace {

constexpr size_t kHeader = 6;
constexpr uint16_t kMark = 1995;

// The header is three 16-bit little-endian words: command, mark and data length.
std::vector<uint8_t> framed(int16_t command, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> packet;
    platform::LeWriter w(packet);
    w.u16(uint16_t(command));
    w.u16(kMark);
    w.u16(uint16_t(data.size()));
    w.bytes(data);
    return packet;
}

} // namespace

bool SerialFileLine::SendPacket(std::span<const uint8_t> request, int, platform::TargetId)
{
    m_answers.clear();
    // A request shorter than its header counts as sent but is neither recorded nor answered.
    if (request.size() < kHeader)
        return true;
    const int16_t command = int16_t(platform::loadLe16(request.data()));
    requests.push_back(command);
    const sessiontest::HostFileStore::Reply r =
        m_files->answer(command, {request.begin() + long(kHeader), request.end()}, true);
    // The direct answer goes before the streamed blocks, and both carry the request's command.
    if (r.answer)
        m_answers.push_back(framed(command, *r.answer));
    for (const auto &block : r.streamed)
        m_answers.push_back(framed(command, block));
    return true;
}

std::vector<uint8_t> SerialFileLine::TakeAnswerPacket()
{
    if (m_answers.empty())
        return {};
    std::vector<uint8_t> packet = std::move(m_answers.front());
    m_answers.pop_front();
    return packet;
}

} // namespace ftxtest
