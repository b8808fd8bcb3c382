#include "SerialSessionHost.h"

#include <algorithm>
#include <utility>

namespace demohost {
namespace {

constexpr uint8_t kPacketRequest = 101; // the answer-frame code of a request
constexpr uint16_t kCfg = 0, kAnswerPacket = 1000;
constexpr uint16_t kMark = 1995;
constexpr uint16_t kStart = 101, kStop = 102, kLight = 105;
constexpr size_t kStartAnswerSize = 61;

void putWord(std::string &s, size_t at, uint16_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}

uint16_t word(std::string_view s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

std::string nameOf(uint16_t command)
{
    switch (command) {
    case kStart: return "START";
    case kStop: return "STOP";
    case kLight: return "LIGHT";
    default: return "request " + std::to_string(command);
    }
}

} // namespace

std::string SerialSessionHost::AnswerFrames(const std::string &packet)
{
    // Two sizes of 2000 and the rest 0: the work station echoes the configuration, and a 0xFF
    // in the echo would read as a QCOM lead-in to a QCOM server relaying the line.
    std::string config(12, '\0');
    putWord(config, 0, 2000);
    putWord(config, 2, 2000);
    return HostCommandFrame(0, 0, kCfg, config) + HostCommandFrame(1, 0, kAnswerPacket, packet);
}

std::string SerialSessionHost::StartAnswer(uint16_t process, const std::string &system)
{
    std::string packet(6 + kStartAnswerSize, '\0');
    putWord(packet, 0, kStart);
    putWord(packet, 2, kMark);
    putWord(packet, 4, uint16_t(kStartAnswerSize));
    putWord(packet, 6 + 4, process);
    packet.replace(6 + 6, std::min<size_t>(system.size(), 31), system.substr(0, 31));
    packet[6 + 54] = '3'; // the host's level
    return packet;
}

std::string SerialSessionHost::Receive(std::string_view bytes, std::string &toStation)
{
    const bool startedBefore = m_started;
    const std::string keys = m_reader.feed(std::string(bytes));
    while (const std::optional<StationFrame> f = m_reader.next()) {
        // Acknowledgements (sent while the exchange still runs), screen-size notices and
        // damaged frames are no request.
        if (f->code != kPacketRequest || !f->checkOk || f->data.size() < 6 || word(f->data, 2) != kMark)
            continue;
        const uint16_t command = word(f->data, 0);
        m_requests.push_back(nameOf(command));
        if (command == kStart) {
            m_started = true;
            m_ready = false;
            toStation += AnswerFrames(StartAnswer(m_process, m_system));
        } else if (command == kStop) {
            m_started = m_ready = false;
        } else {
            m_ready = m_started;
        }
    }
    if (!keys.empty() && startedBefore && m_started)
        m_ready = true;
    return keys;
}

std::vector<std::string> SerialSessionHost::TakeRequests() { return std::exchange(m_requests, {}); }

} // namespace demohost
