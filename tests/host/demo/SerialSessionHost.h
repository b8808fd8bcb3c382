// The host's server side of a session on a serial line, written from the protocol's
// description: the work station's requests come in its RWM answer frames (code 101) among the
// keystrokes; START is answered with a command-1000 frame behind a CFG frame that sets the
// sequence numbers afresh, so the answer is taken whatever frames went before; STOP and LIGHT
// are only noted (the work station sends them without waiting).
#pragma once

#include "RwmHostFrames.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace demohost {

class SerialSessionHost {
public:
    SerialSessionHost(std::string systemText, uint16_t process) : m_system(std::move(systemText)), m_process(process) {}

    // Takes what the line brought: the keystrokes are returned, the frames to send back are
    // added to `toStation`, and each request is noted by its name ("START", "STOP", ...).
    std::string Receive(std::string_view bytes, std::string &toStation);
    // The requests seen since the last call, by name.
    std::vector<std::string> TakeRequests();
    bool started() const { return m_started; }
    // The work station has spoken since its session started (its lights, its report request,
    // a key): its START exchange is over and its terminal shows what the host sends.
    bool ready() const { return m_ready; }

    // The frames that carry one answer packet to the work station.
    static std::string AnswerFrames(const std::string &packet);
    // A START answer packet: code 0, the process, the system text and the host's level.
    static std::string StartAnswer(uint16_t process, const std::string &system);

private:
    StationFrameReader m_reader;
    std::string m_system;
    uint16_t m_process;
    bool m_started = false, m_ready = false;
    std::vector<std::string> m_requests;
};

} // namespace demohost
