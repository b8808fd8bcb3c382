// Records of the session requests and their answers.
#include "session/SessionRequests.h"

#include "session/SessionShell.h"
#include "session/SessionTrace.h"

#include "platform/bytes.h"

#include <algorithm>

namespace session {
namespace {

using platform::LeReader;
using platform::LeWriter;

// 29 characters and the closing zero, which is why clientNameFor cuts at kClientNameChars.
constexpr size_t kNameField = 30;
constexpr size_t kClientNameChars = 29;
constexpr size_t kWhoNameField = 29;
// The WHO record: the name field and the nine bytes after it.
constexpr size_t kWhoRequestSize = kNameField + 4 + 1 + 2 + 2;

LeReader reader(std::span<const uint8_t> answer) { return LeReader(answer); }

// Lets the constructors build a full record without a profile: every field then takes its
// PacketProfile default.
const PacketProfile &valuesOf(const PacketProfile *profile)
{
    static const PacketProfile empty;
    return profile ? *profile : empty;
}

// A zero-terminated text in a field of n bytes: at most n - 1 characters.
void fieldText(LeWriter &w, const std::string &text, size_t n) { w.text(std::string_view(text).substr(0, n - 1), n); }

} // namespace

uint16_t GetClientVersion()
{
    trace("\nclient_ver=%d", int(kClientVersion));
    return kClientVersion;
}

std::string clientNameFor(const PacketProfile *profile)
{
    // The profile's name counts only off a serial line and when it is not empty; in the other
    // cases the application's name is sent.
    const std::string name = shell().serialLine() || !profile || profile->clientName.empty() ? shell().appName()
                                                                                              : profile->clientName;
    return name.substr(0, kClientNameChars);
}

std::array<uint8_t, 6> clientIdFor(const PacketProfile *profile)
{
    // Six zero bytes stand for no id, so the field keeps its width and the fields behind it keep
    // their offsets.
    if ((profile && profile->hostgateMode) || shell().IsOptionOn(kOptNoClientId))
        return {};
    return shell().GetClientSerial();
}

// --- WHO

CPacketWho::CPacketWho(const PacketProfile *profile, bool waitEndless, const std::string *addressText,
                       const uint16_t *port, const bool *useTcp)
    : CPacket(profile, cmd::WHO, addressText, port, useTcp)
{
    SetWaitEndless(waitEndless);
    std::vector<uint8_t> r;
    r.reserve(kWhoRequestSize);
    // The host finds the fields by position, so the order and width of these writes are the
    // format: 30 bytes of name, then 4, 1, 2 and 2, which makes 39.
    LeWriter w(r);
    fieldText(w, clientNameFor(profile), kNameField);
    w.u32(0);
    w.u8(0);
    w.u16(GetClientVersion());
    w.u16(shell().GetWtsClientId());
    setRequest(std::move(r));
    setAnswerSize(kAnswerSize);
}

bool CPacketWho::Do(bool bSendOnly)
{
    const bool ok = CPacket::Do(bSendOnly);
    // The name field in the answer is 29 bytes, one less than in the request. Putting a zero in
    // its last byte, index 28, ends the text even if the host filled the whole field, at the cost
    // of that last character.
    if (ok)
        answer()[kWhoNameField - 1] = 0;
    return ok;
}

std::string CPacketWho::name() const { return reader(answerBytes()).text(kWhoNameField); }

// --- START and NEWSTART

CPacketStart::CPacketStart(const PacketProfile *profile, uint16_t emulationPort, uint16_t dwmPort, int16_t command)
    : CPacket(profile, command)
{
    const PacketProfile &p = valuesOf(profile);
    const uint16_t wts = shell().GetWtsClientId();
    std::vector<uint8_t> r;
    // The record is 61 bytes with no padding. Each text field of 9 holds up to 8 characters and a
    // zero, so a longer account, password or keyboard code is cut.
    LeWriter w(r);
    w.u16(emulationPort);
    w.u16(p.terminalClass);
    // Rows go before columns here, while CPacketSize sends columns first.
    w.u8(p.rows);
    w.u8(p.cols);
    fieldText(w, p.account, 9);
    w.u16(p.instance);
    fieldText(w, p.password, 9);
    w.u8(0);
    w.u16(wts);
    w.u16(p.printerClass);
    fieldText(w, p.keyboardCode, 9);
    w.u8(p.printerNumber);
    w.u8(p.pageLength);
    w.u8(p.lineLength);
    w.zeros(11);
    // The low byte of the id goes out twice more, after the full word written above: 0x0123 gives
    // 0x23 in both bytes.
    w.u8(uint8_t(wts));
    w.u8(uint8_t(wts));
    w.u16(GetClientVersion());
    w.u8(p.connectionMode);
    w.u16(dwmPort);
    setRequest(std::move(r));
    setAnswerSize(kAnswerSize);
}

namespace {

// The host's level travels as one digit; anything else means no level.
uint8_t hostLevel(uint8_t digit)
{
    // The character itself is kept, not its value: '3' stays 0x33, and 0 is left free to mean no
    // level.
    return digit >= '0' && digit <= '9' ? digit : 0;
}

} // namespace

StartAnswer CPacketStart::startAnswer() const
{
    // The reads follow the order of the answer, so one moved or left out shifts all that come
    // after it. CPacketReConnect gets many of the same fields in another order.
    LeReader r = reader(answerBytes());
    StartAnswer a;
    a.rc = r.i16();
    a.hostPort = r.i16();
    a.process = r.i16();
    a.systemText = r.text(32);
    a.serialText = r.text(16);
    a.level = hostLevel(r.u8());
    a.info = r.u16();
    a.serverAddress = r.u32();
    return a;
}

CPacketNewStart::CPacketNewStart(const PacketProfile *profile, uint16_t emulationPort, uint16_t dwmPort)
    : CPacketStart(profile, emulationPort, dwmPort, cmd::NEWSTART)
{
    // Appends to the record the base constructor has already stored: 10 + 6 + 6 + 1 = 23 bytes
    // behind its 61, or 84 in all. A field added to the START record would therefore move these
    // too.
    LeWriter w(request());
    w.zeros(10);
    const std::array<uint8_t, 6> id = shell().GetClientSerial();
    w.bytes(id);
    w.zeros(6);
    w.u8(valuesOf(profile).lights);
}

// The whole answer is needed on TCP; the common wait already assembles it.
bool CPacketNewStart::RecvNetResponse(std::span<uint8_t> answer, bool bOnlyLen)
{
    (void)bOnlyLen;
    return CPacket::RecvNetResponse(answer, true);
}

// --- STOP

CPacketStop::CPacketStop(const PacketProfile *profile) : CPacket(profile, cmd::STOP)
{
    const PacketProfile &p = valuesOf(profile);
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(p.instance);
    w.u16(p.process);
    setRequest(std::move(r));
    setAnswerSize(4);
}

bool CPacketStop::Do(bool bSendOnly)
{
    const bool serial = shell().serialLine() != nullptr;
    if (shell().IsOptionOn(kOptStopFailTest) &&
        shell().messageBox("¿ Provocar fallo del Stop ?", BoxKind::YesNoDefaultNo) == IDYES) {
        // With the test confirmed and no serial line, success is reported though nothing was sent,
        // so the host goes on with the session. On a serial line the full exchange runs instead of
        // the usual send alone.
        if (!serial)
            return true;
        return CPacket::Do(false);
    }
    // On a serial line the STOP is only sent, whatever the caller asked, so rc() and hostEnded()
    // have no new answer to read after it.
    return CPacket::Do(bSendOnly || serial);
}

int16_t CPacketStop::rc() const { return int16_t(platform::loadLe16(answerBytes().data())); }
bool CPacketStop::hostEnded() const { return answerBytes()[2] & 1; }

// --- WHERE

CPacketWhere::CPacketWhere(const PacketProfile *profile, bool waitEndless) : CPacket(profile, cmd::WHERE)
{
    SetWaitEndless(waitEndless);
    const PacketProfile &p = valuesOf(profile);
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(p.oldInstance);
    w.u16(0);
    // An ipOwn of 0 means that the profile names no address, and the shell's own is sent.
    w.u32(p.ipOwn ? p.ipOwn : shell().ownAddress());
    w.bytes(clientIdFor(profile));
    w.u16(shell().GetWtsClientId());
    setRequest(std::move(r));
}

bool CPacketWhere::Do(bool bSendOnly)
{
    setAnswerSize(kAnswerSize);
    // Cleared before the exchange, so after a failed one entries() is empty and does not show the
    // previous answer.
    m_entries = 0;
    const bool ok = CPacket::Do(bSendOnly);
    if (ok) {
        const size_t length = std::min(answerLength(), kAnswerSize);
        // The length is capped first, so no entry is counted beyond the answer buffer. An
        // incomplete last entry is left out, but an answer shorter than one entry still counts as
        // one; only an empty answer gives none.
        m_entries = length == 0 ? 0 : std::max<size_t>(length / kEntrySize, 1);
    }
    return ok;
}

std::vector<WhereEntry> CPacketWhere::entries() const
{
    std::vector<WhereEntry> out;
    for (size_t i = 0; i < m_entries; ++i) {
        LeReader r(answerBytes().subspan(i * kEntrySize, kEntrySize));
        WhereEntry e;
        e.clientPort = r.u16();
        e.serverPort = r.u16();
        // Thirteen bytes of the entry are passed over unread; without the skip, process and
        // ownAddress would be taken from the wrong place.
        r.skip(13);
        e.process = r.i16();
        e.ownAddress = r.u32();
        out.push_back(e);
    }
    return out;
}

// --- CONNECT

CPacketConnect::CPacketConnect(const PacketProfile *profile, uint16_t emulationPort, uint16_t dwmPort)
    : CPacket(profile, cmd::CONNECT)
{
    const PacketProfile &p = valuesOf(profile);
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(p.process);
    w.u16(emulationPort);
    w.u16(p.instance);
    w.u16(GetClientVersion());
    w.u8(p.connectionMode);
    w.u16(dwmPort);
    setRequest(std::move(r));
    setAnswerSize(kAnswerSize);
}

ConnectAnswer CPacketConnect::connectAnswer() const
{
    LeReader r = reader(answerBytes());
    ConnectAnswer a;
    a.rc = r.i16();
    a.hostPort = r.i16();
    a.info = r.u16();
    a.serverAddress = r.u32();
    return a;
}

// --- LIGHT

CPacketLight::CPacketLight(const PacketProfile *profile, uint8_t lights) : CPacket(profile, cmd::LIGHT)
{
    const PacketProfile &p = valuesOf(profile);
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(p.instance);
    w.u16(p.process);
    w.u8(lights);
    setRequest(std::move(r));
    setAnswerSize(2);
}

// The caller's flag is ignored: the lights are sent without waiting for an answer, so a true
// result says nothing about what the host did with them.
bool CPacketLight::Do(bool) { return CPacket::Do(true); }

// --- SIZE

CPacketSize::CPacketSize(const PacketProfile *profile, ScreenSize size) : CPacket(profile, cmd::SIZE)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    w.u16(valuesOf(profile).process);
    w.u8(size.cols);
    w.u8(size.rows);
    setRequest(std::move(r));
    setAnswerSize(2);
}

int16_t CPacketSize::rc() const { return int16_t(platform::loadLe16(answerBytes().data())); }

// --- SESSIONLIST

CPacketSessionList::CPacketSessionList(const PacketProfile *profile) : CPacket(profile, cmd::SESSIONLIST)
{
    std::vector<uint8_t> r;
    LeWriter w(r);
    fieldText(w, clientNameFor(profile), kNameField);
    w.u16(0);
    w.u8(0);
    w.u16(GetClientVersion());
    w.bytes(clientIdFor(profile));
    w.u16(shell().GetWtsClientId());
    setRequest(std::move(r));
    setAnswerSize(kHeadSize);
}

bool CPacketSessionList::ExtractAnswer(std::span<uint8_t> answer, std::vector<uint8_t> &raw, size_t &remaining)
{
    // The common check finds the header and waits for the announced length; the copy, and the
    // list that may run on after it, are handled here.
    std::vector<uint8_t> rest = raw;
    // The base check runs on a copy and with an empty target: it strips the answer from rest and
    // sets answerLength(), while raw keeps the bytes that are needed below.
    size_t left = 0;
    std::array<uint8_t, 0> none{};
    if (!CPacket::ExtractAnswer(none, rest, left)) {
        // No complete answer yet: raw takes over what the base check left, so anything it
        // discarded is not looked at again.
        raw = std::move(rest);
        remaining = left;
        return false;
    }
    const size_t length = answerLength();
    // Works out how many bytes came before the header. With 100 bytes in raw, 20 left in rest, a
    // length of 60 and a header of 6, the header is at 100 - 20 - 60 - 6 = 14.
    const size_t headerAt = raw.size() - rest.size() - length - kHeaderSize;
    raw.erase(raw.begin(), raw.begin() + long(headerAt));
    // data points into raw, so it must be taken after the erase above and not be used after any of
    // the erases below.
    std::span<const uint8_t> data(raw.data() + kHeaderSize, raw.size() - kHeaderSize);
    // The old list and answer are cleared before any check, so a refused or incomplete answer
    // cannot leave entries of an earlier one behind.
    m_list.clear();
    std::fill(answer.begin(), answer.end(), 0);
    // An answer too short for the head is accepted without a list: the missing fields read as 0
    // and sessions() returns nothing.
    if (length < kHeadSize) {
        std::copy_n(data.begin(), length, answer.begin());
        raw.erase(raw.begin(), raw.begin() + long(kHeaderSize + length));
        remaining = raw.size();
        return true;
    }
    LeReader r(data);
    r.seek(34);
    const int16_t count = r.i16();
    const int16_t listLength = r.i16();
    std::string why;
    // Negative values are ruled out first, because the casts below would turn them into huge
    // sizes. Three entries need 72 bytes, so a list length of 60 is refused and one of 80 is
    // accepted.
    if (count < 0 || listLength < 0)
        why = "entry count " + std::to_string(count) + " or list length " + std::to_string(listLength) + " is negative";
    else if (size_t(count) * kEntrySize > size_t(listLength))
        why = std::to_string(count) + " entries of 24 bytes do not fit a list of " + std::to_string(listLength) + " bytes";
    if (!why.empty()) {
        // A bad answer is dropped; the wait goes on for a good one.
        refuseAnswer(why);
        raw.erase(raw.begin(), raw.begin() + long(kHeaderSize + length));
        remaining = raw.size();
        return false;
    }
    // The announced length may cover the head alone or the list as well, so the larger of the two
    // ends the answer. A length equal to kHeadSize with a list of 48 bytes means waiting for 48
    // more.
    const size_t whole = std::max(length, kHeadSize + size_t(listLength));
    if (data.size() < whole) {
        // raw still starts with the header, so a later call with more bytes behind it finds the
        // same answer again and can finish it.
        remaining = raw.size();
        return false;
    }
    std::copy_n(data.begin(), kHeadSize, answer.begin());
    m_list.assign(data.begin() + long(kHeadSize), data.begin() + long(kHeadSize + size_t(listLength)));
    // Removes the whole answer, including bytes between the end of the list and the announced
    // length; what stays in raw belongs to the next packet.
    raw.erase(raw.begin(), raw.begin() + long(kHeaderSize + whole));
    remaining = raw.size();
    return true;
}

int16_t CPacketSessionList::serverVersion() const { return int16_t(platform::loadLe16(&answerBytes()[29])); }
int16_t CPacketSessionList::availability() const { return int16_t(platform::loadLe16(&answerBytes()[32])); }
int16_t CPacketSessionList::entryCount() const { return int16_t(platform::loadLe16(&answerBytes()[34])); }

std::vector<SessionEntry> CPacketSessionList::sessions() const
{
    std::vector<SessionEntry> out;
    // The count is limited again by the list actually stored: a negative one gives 0, and after a
    // short answer the list is empty, so no entry is read past its end.
    const size_t count = std::min(size_t(std::max<int16_t>(entryCount(), 0)), m_list.size() / kEntrySize);
    for (size_t i = 0; i < count; ++i) {
        LeReader r(std::span<const uint8_t>(m_list).subspan(i * kEntrySize, kEntrySize));
        SessionEntry e;
        r.skip(4);
        e.account = r.text(8);
        e.program = r.text(8);
        e.process = r.i16();
        e.instance = r.i16();
        out.push_back(e);
    }
    return out;
}

// --- RECONNECT

CPacketReConnect::CPacketReConnect(const PacketProfile *profile, uint16_t dwmPort) : CPacket(profile, cmd::RECONNECT)
{
    const PacketProfile &p = valuesOf(profile);
    std::vector<uint8_t> r;
    r.reserve(kRequestSize);
    LeWriter w(r);
    w.u16(p.process);
    w.u16(p.instance);
    w.u16(GetClientVersion());
    w.u8(p.connectionMode);
    w.u16(dwmPort);
    setRequest(std::move(r));
    setAnswerSize(kAnswerSize);
}

ReconnectAnswer CPacketReConnect::reconnectAnswer() const
{
    // Unlike the CONNECT answer this one has no host port, and the server address comes before the
    // texts, not at the end as in START.
    LeReader r = reader(answerBytes());
    ReconnectAnswer a;
    a.rc = r.i16();
    a.info = r.u16();
    a.serverAddress = r.u32();
    a.systemText = r.text(32);
    a.serialText = r.text(16);
    a.level = hostLevel(r.u8());
    return a;
}

// --- START_DWM

CPacketStartDWM::CPacketStartDWM(const PacketProfile *profile) : CPacket(profile, cmd::START_DWM)
{
    setRequest({0, 0});
    setAnswerSize(4);
}

int16_t CPacketStartDWM::rc() const { return int16_t(platform::loadLe16(answerBytes().data())); }
uint16_t CPacketStartDWM::hostPort() const { return platform::loadLe16(&answerBytes()[2]); }

// The answer hands the connection over to the remote GUI: the host may send its first commands
// right behind it, and they stay in the socket for the executor.
bool CPacketStartDWM::RecvNetResponse(std::span<uint8_t> answer, bool)
{
    return CPacket::RecvNetResponse(answer, true);
}

// --- CMD_EXEC_ORVEX

CPacketExecORVEXApp::CPacketExecORVEXApp(const PacketProfile *profile, const std::string &commandText,
                                         uint16_t value, const std::string &firstName, const std::string &secondName)
    : CPacket(profile, cmd::CMD_EXEC_ORVEX)
{
    // The text and its length word must agree, and the whole request fit its length field.
    const std::string text = commandText.substr(0, 0xFFFF - kHeadSize - 1);
    // The length counts the closing zero: "ABC" gives 4, while an empty text gives 0 and adds no
    // byte at all.
    const size_t n = text.empty() ? 0 : text.size() + 1;
    // Filled with zeros, so the closing zeros of both names and of the text are already there and
    // only the characters are copied in.
    std::vector<uint8_t> r(kHeadSize + n, 0);
    platform::storeLe16(&r[0], profile ? profile->process : 0);
    std::copy_n(firstName.begin(), std::min<size_t>(firstName.size(), 8), r.begin() + 2);
    // The second name is sent only along with a first one. Each takes up to 8 characters, at
    // offsets 2 and 11, which leaves the bytes at 10 and 19 as their closing zeros.
    if (!firstName.empty())
        std::copy_n(secondName.begin(), std::min<size_t>(secondName.size(), 8), r.begin() + 11);
    platform::storeLe16(&r[20], uint16_t(n));
    platform::storeLe16(&r[22], value);
    std::copy(text.begin(), text.end(), r.begin() + long(kHeadSize));
    setRequest(std::move(r));
    setAnswerSize(kAnswerSize);
}

int16_t CPacketExecORVEXApp::rc() const { return int16_t(platform::loadLe16(answerBytes().data())); }
// The value starts at offset 2, right behind rc and not on a 4-byte boundary, so it is read with
// loadLe32 and not through a pointer cast.
int32_t CPacketExecORVEXApp::result() const { return int32_t(platform::loadLe32(&answerBytes()[2])); }

} // namespace session
