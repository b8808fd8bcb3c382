// The session requests: find the server, start, resume and stop a host session, report the
// keyboard lights and screen size, list the sessions, open the remote-GUI channel and run a
// host program. Each fills its record in the constructor; answers are read field by field.
#pragma once

#include "session/CPacket.h"
#include "session/PacketCommands.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace session {

// The client protocol version every request that carries one sends.
inline constexpr uint16_t kClientVersion = 32001;
uint16_t GetClientVersion();
// Screen size of the terminal view, without the status line.
struct ScreenSize {
    uint8_t cols = 80, rows = 24;
};

class CPacketWho : public CPacket {
public:
    static constexpr size_t kRequestSize = 39, kAnswerSize = 35;
    CPacketWho(const PacketProfile *profile, bool waitEndless, const std::string *addressText = nullptr,
               const uint16_t *port = nullptr, const bool *useTcp = nullptr);
    bool Do(bool bSendOnly = false) override;

    // The server's name; the other fields are read with the server search's reader of WHO
    // answers, which serves the broadcast's answers too.
    std::string name() const;
};

struct StartAnswer {
    int16_t rc = 0;
    int16_t hostPort = 0;
    int16_t process = 0;
    std::string systemText, serialText;
    uint8_t level = 0;
    uint16_t info = 0;
    uint32_t serverAddress = 0;
};

class CPacketStart : public CPacket {
public:
    static constexpr size_t kRequestSize = 61, kAnswerSize = 61;
    CPacketStart(const PacketProfile *profile, uint16_t emulationPort, uint16_t dwmPort,
                 int16_t command = cmd::START);
    StartAnswer startAnswer() const;
};

class CPacketNewStart : public CPacketStart {
public:
    static constexpr size_t kRequestSize = 84;
    CPacketNewStart(const PacketProfile *profile, uint16_t emulationPort, uint16_t dwmPort);
    bool RecvNetResponse(std::span<uint8_t> answer, bool bOnlyLen) override;
};

class CPacketStop : public CPacket {
public:
    explicit CPacketStop(const PacketProfile *profile);
    bool Do(bool bSendOnly = false) override;
    int16_t rc() const;
    bool hostEnded() const;
};

struct WhereEntry {
    uint16_t clientPort = 0, serverPort = 0;
    int16_t process = 0;
    uint32_t ownAddress = 0;
};

class CPacketWhere : public CPacket {
public:
    static constexpr size_t kRequestSize = 16, kAnswerSize = 4096, kEntrySize = 23;
    CPacketWhere(const PacketProfile *profile, bool waitEndless);
    bool Do(bool bSendOnly = false) override;
    std::vector<WhereEntry> entries() const;

private:
    size_t m_entries = 0;
};

struct ConnectAnswer {
    int16_t rc = 0;
    int16_t hostPort = 0;
    uint16_t info = 0;
    uint32_t serverAddress = 0;
};

class CPacketConnect : public CPacket {
public:
    static constexpr size_t kRequestSize = 11, kAnswerSize = 10;
    CPacketConnect(const PacketProfile *profile, uint16_t emulationPort, uint16_t dwmPort);
    ConnectAnswer connectAnswer() const;
};

class CPacketLight : public CPacket {
public:
    CPacketLight(const PacketProfile *profile, uint8_t lights);
    bool Do(bool bSendOnly = true) override;
};

class CPacketSize : public CPacket {
public:
    CPacketSize(const PacketProfile *profile, ScreenSize size = {});
    int16_t rc() const;
};

struct SessionEntry {
    std::string account, program;
    int16_t process = 0;
    int16_t instance = 0;
};

class CPacketSessionList : public CPacket {
public:
    static constexpr size_t kRequestSize = 43, kHeadSize = 38, kEntrySize = 24;
    explicit CPacketSessionList(const PacketProfile *profile);
    // The common wait appends every readable byte and looks again after each read; the list
    // that follows the head is taken here.
    bool ExtractAnswer(std::span<uint8_t> answer, std::vector<uint8_t> &raw, size_t &remaining) override;

    int16_t serverVersion() const;
    int16_t availability() const;
    int16_t entryCount() const;
    std::vector<SessionEntry> sessions() const;

private:
    std::vector<uint8_t> m_list;
};

struct ReconnectAnswer {
    int16_t rc = 0;
    uint16_t info = 0;
    uint32_t serverAddress = 0;
    std::string systemText, serialText;
    uint8_t level = 0;
};

class CPacketReConnect : public CPacket {
public:
    static constexpr size_t kRequestSize = 9, kAnswerSize = 57;
    CPacketReConnect(const PacketProfile *profile, uint16_t dwmPort);
    ReconnectAnswer reconnectAnswer() const;
};

class CPacketStartDWM : public CPacket {
public:
    explicit CPacketStartDWM(const PacketProfile *profile);
    int16_t rc() const;
    uint16_t hostPort() const;
    bool RecvNetResponse(std::span<uint8_t> answer, bool bOnlyLen) override;
};

class CPacketExecORVEXApp : public CPacket {
public:
    static constexpr size_t kHeadSize = 24, kAnswerSize = 8;
    CPacketExecORVEXApp(const PacketProfile *profile, const std::string &commandText, uint16_t value,
                        const std::string &firstName, const std::string &secondName);
    int16_t rc() const;
    int32_t result() const;
};

// The client name a request carries: the stored host entry's name, else the program's name.
std::string clientNameFor(const PacketProfile *profile);
// The client identifier, or zeros in Hostgate mode or under option 0x10000.
std::array<uint8_t, 6> clientIdFor(const PacketProfile *profile);

} // namespace session
