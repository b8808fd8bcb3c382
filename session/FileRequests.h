// The file requests of the file transfer and the print path: create, open, read, write and
// close host files, numbered blocks, folder search and listing, erase, exists, append, and
// the TCP stream requests. Names travel zero-terminated in fixed fields; a name that does not
// fit its field is not sent.
#pragma once

#include "session/CPacket.h"
#include "session/PacketCommands.h"

#include "platform/bytes.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace session {

inline constexpr size_t kNameFieldSize = 256;
inline constexpr size_t kBlockDataMax = 1280;
inline constexpr size_t kFindRecordSize = 800;

// The host's TCP file path is usable (network link, the transfer setting, the host's version):
// the program's session installs its test, until then it is never usable. A negative handle
// then takes the print path's command codes.
void setTcpFilePathTest(bool (*usable)());
bool IsPrsFileHandle(int32_t handle);

// The common record of OPEN, APPEND and FILEEXIST answers.
struct HostFileAnswer {
    int16_t rc = 0;
    uint32_t size = 0;
    uint32_t dateTime = 0;
    uint8_t type = 0;
    uint16_t checksum = 0; // FILEEXIST only
};

// Base of the requests that carry a name: a name too long for its field fails the exchange.
class CFilePacket : public CPacket {
public:
    using CPacket::CPacket;
    bool Do(bool bSendOnly = false) override;
    int16_t rc() const;
    HostFileAnswer fileAnswer() const;

protected:
    // Writes a name field; false (and the request refused) when it does not fit.
    bool putName(platform::LeWriter &w, const std::string &name, size_t field);

private:
    bool m_nameTooLong = false;
};

class CPacketCreate : public CFilePacket {
public:
    CPacketCreate(const PacketProfile *profile, const std::string &name, uint32_t value, int32_t handle);

protected:
    CPacketCreate(const PacketProfile *profile, const std::string &name, uint32_t value, uint16_t mode, bool makeDir);
};

class CPacketMakeDir : public CPacketCreate {
public:
    CPacketMakeDir(const PacketProfile *profile, const std::string &path);
};

class CPacketOpen : public CFilePacket {
public:
    CPacketOpen(const PacketProfile *profile, const std::string &name, int32_t handle);
};

class CPacketClose : public CFilePacket {
public:
    CPacketClose(const PacketProfile *profile, const std::string &name, int32_t handle, uint32_t fileDate);
};

class CPacketAppend : public CFilePacket {
public:
    CPacketAppend(const PacketProfile *profile, const std::string &name);
};

class CPacketErase : public CFilePacket {
public:
    CPacketErase(const PacketProfile *profile, const std::string &name);
    bool Do(bool bSendOnly = false) override;
};

class CPacketFileExist : public CFilePacket {
public:
    CPacketFileExist(const PacketProfile *profile, int32_t handle);
    // The name goes into the request (at most 255 characters); bit 0 of flags asks for the
    // checksum of the file's first byteCount bytes.
    bool setName(const std::string &name, uint8_t flags, uint32_t byteCount = 0);
};

struct BlockAnswer {
    int16_t rc = 0;
    int16_t block = 0;
    std::vector<uint8_t> data;
};

class CPacketRead : public CPacket {
public:
    explicit CPacketRead(const PacketProfile *profile);
    void setBlock(int16_t block);
    // nullopt when the answer's data length exceeds 1280 or what arrived (answerError() says).
    std::optional<BlockAnswer> readAnswer();
};

class CPacketWrite : public CPacket {
public:
    explicit CPacketWrite(const PacketProfile *profile);
    // false for more than 1280 bytes.
    bool setBlock(int16_t block, std::span<const uint8_t> data);
    int16_t rc() const;
    int16_t block() const;
};

struct ReadBlockAnswer {
    uint32_t offset = 0;
    uint32_t nextLength = 0;
    std::vector<uint8_t> data;
};

class CPacketReadBlock : public CPacket {
public:
    static constexpr size_t kAnswerSize = 1336;
    explicit CPacketReadBlock(const PacketProfile *profile);
    void setBlockRequest(int16_t block, uint32_t offset, uint32_t wanted);
    // Without bSend nothing is sent: the next block the host streams over the serial line is
    // awaited (FALSE on the network).
    bool Do(bool bSend, bool bSendOnly);
    bool Do(bool bSendOnly = false) override { return Do(true, bSendOnly); }
    std::optional<ReadBlockAnswer> readAnswer();
};

class CPacketWriteBlock : public CPacket {
public:
    explicit CPacketWriteBlock(const PacketProfile *profile);
    bool setBlockRequest(int16_t block, uint32_t offset, std::span<const uint8_t> data);
    bool Do(bool bSendOnly = false) override;
    int16_t rc() const;
    int32_t written() const;
};

class CPacketFFirst : public CFilePacket {
public:
    CPacketFFirst(const PacketProfile *profile, const std::string &pattern, uint16_t searchValue);
    bool Do(bool bSendOnly = false) override;
    // The 800-byte find record, its name converted from the host character set.
    std::span<const uint8_t> findRecord() const { return answerBytes().subspan(2, kFindRecordSize); }
};

class CPacketFNext : public CFilePacket {
public:
    CPacketFNext(const PacketProfile *profile, std::span<const uint8_t> findRecord);
    bool Do(bool bSendOnly = false) override;
    std::span<const uint8_t> findRecord() const { return answerBytes().subspan(2, kFindRecordSize); }
};

class CPacketDirRead : public CFilePacket {
public:
    CPacketDirRead(const PacketProfile *profile, const std::string &path, uint16_t listingValue);
    bool Do(bool bSendOnly = false) override;
    std::string text() const;
};

class CPacketTCPRead : public CPacket {
public:
    CPacketTCPRead(const PacketProfile *profile, int32_t handle);
    void setRange(uint32_t offset, uint32_t length);
    bool RecvNetResponse(std::span<uint8_t> answer, bool bOnlyLen) override;
    int16_t rc() const;

private:
    bool m_printPath;
};

class CPacketTCPWrite : public CPacket {
public:
    CPacketTCPWrite(const PacketProfile *profile, int32_t handle);
    void setLength(uint32_t length);
    int16_t rc() const;

private:
    bool m_printPath;
};

class CPacketTCPXFerNotify : public CPacket {
public:
    explicit CPacketTCPXFerNotify(const PacketProfile *profile);
    // Sends the 6-byte notice once on the TCP service connection; false when it is closed.
    bool Send(int16_t code);
};

} // namespace session
