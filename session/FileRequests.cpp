// Records of the file requests and their answers.
#include "session/FileRequests.h"

#include "session/HostCharset.h"
#include "session/SessionShell.h"

#include "platform/bytes.h"

#include <algorithm>
#include <cstring>

namespace session {
namespace {

using platform::LeReader;
using platform::LeWriter;

bool (*g_tcpFilePathUsable)() = nullptr;

uint16_t processOf(const PacketProfile *profile) { return profile ? profile->process : 0; }

constexpr size_t kReadAnswerSize = 1286;
constexpr size_t kBlockHeadSize = 52;
constexpr size_t kReadBlockDataAt = 56;
constexpr uint16_t kCreateMode = 0x1080, kMakeDirMode = 0x4080;
constexpr uint32_t kMakeDirValue = 8192;

} // namespace

void setTcpFilePathTest(bool (*usable)()) { g_tcpFilePathUsable = usable; }

bool IsPrsFileHandle(int32_t handle) { return handle < 0 && g_tcpFilePathUsable && g_tcpFilePathUsable(); }

// --- named requests

bool CFilePacket::putName(LeWriter &w, const std::string &name, size_t field)
{
    if (name.size() >= field) {
        m_nameTooLong = true;
        refuseAnswer("name of " + std::to_string(name.size()) + " characters does not fit its field of " +
                     std::to_string(field) + " bytes");
        w.zeros(field);
        return false;
    }
    w.text(name, field);
    return true;
}

bool CFilePacket::Do(bool bSendOnly) { return !m_nameTooLong && CPacket::Do(bSendOnly); }

int16_t CFilePacket::rc() const { return int16_t(platform::loadLe16(answerBytes().data())); }

HostFileAnswer CFilePacket::fileAnswer() const
{
    LeReader r(answerBytes());
    HostFileAnswer a;
    a.rc = r.i16();
    a.size = r.u32();
    a.dateTime = r.u32();
    r.skip(1);
    a.type = r.u8();
    if (answerBytes().size() >= 19) {
        r.seek(17);
        a.checksum = r.u16();
    }
    return a;
}

CPacketCreate::CPacketCreate(const PacketProfile *profile, const std::string &name, uint32_t value, int32_t handle)
    : CFilePacket(profile, IsPrsFileHandle(handle) ? cmd::CMD_PRS_CREATE : cmd::CREATE)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(IsPrsFileHandle(handle) ? uint16_t(handle) : processOf(profile));
    putName(w, name, kNameFieldSize);
    w.u32(value);
    w.zeros(4);
    w.u16(kCreateMode);
    w.zeros(5);
    setRequest(std::move(r));
    setAnswerSize(2);
}

CPacketCreate::CPacketCreate(const PacketProfile *profile, const std::string &name, uint32_t value, uint16_t mode, bool)
    : CFilePacket(profile, cmd::CREATE)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(processOf(profile));
    putName(w, name, kNameFieldSize);
    w.u32(value);
    w.zeros(4);
    w.u16(mode);
    w.zeros(5);
    setRequest(std::move(r));
    setAnswerSize(2);
}

CPacketMakeDir::CPacketMakeDir(const PacketProfile *profile, const std::string &path)
    : CPacketCreate(profile, path, kMakeDirValue, kMakeDirMode, true)
{
}

CPacketOpen::CPacketOpen(const PacketProfile *profile, const std::string &name, int32_t handle)
    : CFilePacket(profile, IsPrsFileHandle(handle) ? cmd::CMD_PRS_OPEN : cmd::OPEN)
{
    const bool printPath = IsPrsFileHandle(handle);
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(printPath ? uint16_t(handle) : processOf(profile));
    putName(w, name, kNameFieldSize);
    if (!printPath)
        w.u32(uint32_t(handle));
    setRequest(std::move(r));
    setAnswerSize(17);
}

CPacketClose::CPacketClose(const PacketProfile *profile, const std::string &name, int32_t handle, uint32_t fileDate)
    : CFilePacket(profile, IsPrsFileHandle(handle) ? cmd::CMD_PRS_CLOSE : cmd::CLOSE)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(IsPrsFileHandle(handle) ? uint16_t(handle) : processOf(profile));
    putName(w, name, kNameFieldSize);
    w.u32(fileDate);
    setRequest(std::move(r));
    setAnswerSize(2);
}

CPacketAppend::CPacketAppend(const PacketProfile *profile, const std::string &name) : CFilePacket(profile, cmd::APPEND)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(processOf(profile));
    putName(w, name, kNameFieldSize);
    setRequest(std::move(r));
    setAnswerSize(17);
}

CPacketErase::CPacketErase(const PacketProfile *profile, const std::string &name) : CFilePacket(profile, cmd::ERASE)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(processOf(profile));
    putName(w, name, kNameFieldSize);
    setRequest(std::move(r));
    setAnswerSize(2);
}

bool CPacketErase::Do(bool) { return CFilePacket::Do(false); }

CPacketFileExist::CPacketFileExist(const PacketProfile *profile, int32_t handle) : CFilePacket(profile, cmd::FILEEXIST)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(processOf(profile));
    w.zeros(kNameFieldSize);
    w.u32(0); // byte count
    w.u8(0);  // flags
    w.u32(uint32_t(handle));
    setRequest(std::move(r));
    setAnswerSize(19);
}

bool CPacketFileExist::setName(const std::string &name, uint8_t flags, uint32_t byteCount)
{
    std::vector<uint8_t> field;
    LeWriter w(field);
    if (!putName(w, name, kNameFieldSize))
        return false;
    std::copy(field.begin(), field.end(), request().begin() + 2);
    platform::storeLe32(&request()[258], byteCount);
    request()[262] = flags;
    return true;
}

// --- blocks

CPacketRead::CPacketRead(const PacketProfile *profile) : CPacket(profile, cmd::READ)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(processOf(profile));
    w.u16(0);
    setRequest(std::move(r));
    setAnswerSize(kReadAnswerSize);
}

void CPacketRead::setBlock(int16_t block) { platform::storeLe16(&request()[2], uint16_t(block)); }

std::optional<BlockAnswer> CPacketRead::readAnswer()
{
    LeReader r(answerBytes());
    BlockAnswer a;
    a.rc = r.i16();
    a.block = r.i16();
    const uint16_t n = r.u16();
    const size_t arrived = std::min(answerLength(), answerBytes().size());
    if (n > kBlockDataMax || 6u + n > arrived) {
        refuseAnswer("READ data length " + std::to_string(n) + " exceeds " +
                     std::to_string(std::min(kBlockDataMax, arrived > 6 ? arrived - 6 : 0)) + " bytes");
        return std::nullopt;
    }
    const auto data = r.bytes(n);
    a.data.assign(data.begin(), data.end());
    return a;
}

CPacketWrite::CPacketWrite(const PacketProfile *profile) : CPacket(profile, cmd::WRITE)
{
    std::vector<uint8_t> r(6 + kBlockDataMax, 0);
    platform::storeLe16(r.data(), processOf(profile));
    setRequest(std::move(r));
    setAnswerSize(4);
}

bool CPacketWrite::setBlock(int16_t block, std::span<const uint8_t> data)
{
    if (data.size() > kBlockDataMax)
        return false;
    std::vector<uint8_t> &r = request();
    platform::storeLe16(&r[2], uint16_t(block));
    platform::storeLe16(&r[4], uint16_t(data.size()));
    std::fill(r.begin() + 6, r.end(), 0);
    std::copy(data.begin(), data.end(), r.begin() + 6);
    return true;
}

int16_t CPacketWrite::rc() const { return int16_t(platform::loadLe16(answerBytes().data())); }
int16_t CPacketWrite::block() const { return int16_t(platform::loadLe16(&answerBytes()[2])); }

CPacketReadBlock::CPacketReadBlock(const PacketProfile *profile) : CPacket(profile, cmd::READBLOCK)
{
    std::vector<uint8_t> r(kBlockHeadSize, 0);
    platform::storeLe16(r.data(), processOf(profile));
    setRequest(std::move(r));
    setAnswerSize(kAnswerSize);
}

void CPacketReadBlock::setBlockRequest(int16_t block, uint32_t offset, uint32_t wanted)
{
    std::vector<uint8_t> &r = request();
    platform::storeLe16(&r[2], uint16_t(block));
    platform::storeLe32(&r[4], offset);
    platform::storeLe32(&r[8], wanted);
}

bool CPacketReadBlock::Do(bool bSend, bool bSendOnly) { return bSend ? CPacket::Do(bSendOnly) : ReceiveUnasked(); }

std::optional<ReadBlockAnswer> CPacketReadBlock::readAnswer()
{
    LeReader r(answerBytes());
    r.skip(4);
    ReadBlockAnswer a;
    a.offset = r.u32();
    const uint32_t n = r.u32();
    a.nextLength = r.u32();
    const size_t arrived = std::min(answerLength(), answerBytes().size());
    if (n > kBlockDataMax || kReadBlockDataAt + n > arrived) {
        refuseAnswer("READBLOCK data length " + std::to_string(n) + " exceeds " +
                     std::to_string(std::min(kBlockDataMax, arrived > kReadBlockDataAt ? arrived - kReadBlockDataAt : 0)) +
                     " bytes");
        return std::nullopt;
    }
    r.seek(kReadBlockDataAt);
    const auto data = r.bytes(n);
    a.data.assign(data.begin(), data.end());
    return a;
}

CPacketWriteBlock::CPacketWriteBlock(const PacketProfile *profile) : CPacket(profile, cmd::WRITEBLOCK)
{
    std::vector<uint8_t> r(kBlockHeadSize + kBlockDataMax, 0);
    platform::storeLe16(r.data(), processOf(profile));
    setRequest(std::move(r));
    setAnswerSize(56);
}

bool CPacketWriteBlock::setBlockRequest(int16_t block, uint32_t offset, std::span<const uint8_t> data)
{
    if (data.size() > kBlockDataMax)
        return false;
    std::vector<uint8_t> &r = request();
    r.resize(kBlockHeadSize + kBlockDataMax);
    platform::storeLe16(&r[2], uint16_t(block));
    platform::storeLe32(&r[4], offset);
    platform::storeLe32(&r[8], uint32_t(data.size()));
    std::fill(r.begin() + 12, r.end(), 0);
    std::copy(data.begin(), data.end(), r.begin() + long(kBlockHeadSize));
    return true;
}

bool CPacketWriteBlock::Do(bool bSendOnly)
{
    std::vector<uint8_t> &r = request();
    r.resize(kBlockHeadSize + kBlockDataMax);
    // The request is as long as its data; a length word beyond the area is no length.
    const uint32_t n = platform::loadLe32(&r[8]);
    if (n > kBlockDataMax) {
        refuseAnswer("WRITEBLOCK data length " + std::to_string(n) + " exceeds 1280");
        return false;
    }
    r.resize(kBlockHeadSize + n);
    return CPacket::Do(bSendOnly);
}

int16_t CPacketWriteBlock::rc() const { return int16_t(platform::loadLe16(answerBytes().data())); }
int32_t CPacketWriteBlock::written() const { return int32_t(platform::loadLe32(&answerBytes()[12])); }

// --- folders

CPacketFFirst::CPacketFFirst(const PacketProfile *profile, const std::string &pattern, uint16_t searchValue)
    : CFilePacket(profile, cmd::FIND)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(processOf(profile));
    putName(w, ansiToHost(pattern), kNameFieldSize);
    w.u16(searchValue);
    setRequest(std::move(r));
    setAnswerSize(2 + kFindRecordSize);
}

namespace {
// The found name at the start of the record, converted in place (host table, then OEM to
// ANSI); the conversion never makes a name longer than the record holds.
void convertFoundName(std::span<uint8_t> record, bool dollar)
{
    const size_t len = strnlen(reinterpret_cast<const char *>(record.data()), record.size());
    std::string text = hostToAnsi({reinterpret_cast<const char *>(record.data()), len}, dollar);
    text.resize(std::min(text.size(), record.size() - 1));
    std::fill_n(record.begin(), len, 0);
    std::copy(text.begin(), text.end(), record.begin());
}
} // namespace

bool CPacketFFirst::Do(bool bSendOnly)
{
    const bool ok = CFilePacket::Do(bSendOnly);
    if (ok)
        convertFoundName(std::span(answer()).subspan(2, kFindRecordSize), false);
    return ok;
}

CPacketFNext::CPacketFNext(const PacketProfile *profile, std::span<const uint8_t> findRecord)
    : CFilePacket(profile, cmd::FIND_NEXT)
{
    std::vector<uint8_t> r(2 + kFindRecordSize, 0);
    platform::storeLe16(r.data(), processOf(profile));
    std::copy_n(findRecord.begin(), std::min(findRecord.size(), kFindRecordSize), r.begin() + 2);
    setRequest(std::move(r));
    setAnswerSize(2 + kFindRecordSize);
}

bool CPacketFNext::Do(bool bSendOnly)
{
    const bool ok = CFilePacket::Do(bSendOnly);
    if (ok) {
        convertFoundName(std::span(answer()).subspan(2, kFindRecordSize), false);
        std::copy_n(answer().begin() + 2, kFindRecordSize, request().begin() + 2);
    }
    return ok;
}

CPacketDirRead::CPacketDirRead(const PacketProfile *profile, const std::string &path, uint16_t listingValue)
    : CFilePacket(profile, cmd::DIR_READ)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(processOf(profile));
    w.u16(listingValue);
    putName(w, ansiToHost(path), kNameFieldSize);
    setRequest(std::move(r));
    setAnswerSize(2 + kNameFieldSize);
}

bool CPacketDirRead::Do(bool bSendOnly)
{
    const bool ok = CFilePacket::Do(bSendOnly);
    if (ok)
        convertFoundName(std::span(answer()).subspan(2, kNameFieldSize), true);
    return ok;
}

std::string CPacketDirRead::text() const { return LeReader(answerBytes().subspan(2)).text(kNameFieldSize); }

// --- TCP streams

CPacketTCPRead::CPacketTCPRead(const PacketProfile *profile, int32_t handle)
    : CPacket(profile, IsPrsFileHandle(handle) ? cmd::CMD_PRS_READ : cmd::TCP_READ), m_printPath(IsPrsFileHandle(handle))
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    if (!m_printPath)
        w.u16(processOf(profile));
    w.u32(0);
    w.u32(0);
    setRequest(std::move(r));
    setAnswerSize(6);
}

void CPacketTCPRead::setRange(uint32_t offset, uint32_t length)
{
    const size_t at = m_printPath ? 0 : 2;
    platform::storeLe32(&request()[at], offset);
    platform::storeLe32(&request()[at + 4], length);
}

bool CPacketTCPRead::RecvNetResponse(std::span<uint8_t> answer, bool)
{
    return CPacket::RecvNetResponse(answer, true);
}

int16_t CPacketTCPRead::rc() const { return int16_t(platform::loadLe16(answerBytes().data())); }

CPacketTCPWrite::CPacketTCPWrite(const PacketProfile *profile, int32_t handle)
    : CPacket(profile, IsPrsFileHandle(handle) ? cmd::CMD_PRS_WRITE : cmd::TCP_WRITE), m_printPath(IsPrsFileHandle(handle))
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    if (!m_printPath)
        w.u16(processOf(profile));
    w.u32(0);
    setRequest(std::move(r));
    setAnswerSize(2);
}

void CPacketTCPWrite::setLength(uint32_t length) { platform::storeLe32(&request()[m_printPath ? 0 : 2], length); }

int16_t CPacketTCPWrite::rc() const { return int16_t(platform::loadLe16(answerBytes().data())); }

CPacketTCPXFerNotify::CPacketTCPXFerNotify(const PacketProfile *profile) : CPacket(profile, cmd::TCP_XFER_NOTIFY)
{
    setRequest(std::vector<uint8_t>(6, 0));
}

bool CPacketTCPXFerNotify::Send(int16_t code)
{
    if (serviceSocket() == INVALID_SOCKET)
        return false;
    platform::storeLe16(request().data(), uint16_t(code));
    return SendRequest();
}

} // namespace session
