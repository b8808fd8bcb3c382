/*
 * Plays back and records terminal input as a file of records, each a little-endian header with
 * type, data size and value, followed by the data. PlayFile blocks while it reads record after
 * record, and playRecord sends the data, waits a time or waits until the session is in the
 * recorded account. RecordEvent appends to the file, adds the pauses between events as wait
 * records and holds an account back until another event follows. Both directions start from Idle
 * and go on only while m_state is Running. The host supplies the clock, the send path and the
 * message pump that keeps the application working during waits.
 */
#include "terminal/CScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "platform/bytes.h"
#include "platform/filedescriptor.h"

namespace terminal {

namespace {

constexpr size_t kNameField = 20;
constexpr size_t kMaxRecordData = 0xFFFF;

std::string field(std::span<const uint8_t> bytes)
{
    // A field without a zero byte is taken at its full length.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    return std::string(bytes.begin(), end);
}

bool sameName(const std::string &a, const std::string &b)
{
    // Comparing the lengths first keeps a name from matching a longer one that begins with it.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

} // namespace

std::array<uint8_t, ScriptRecordHeader::kSize> ScriptRecordHeader::ToBytes() const
{
    // Byte 1 is not used: it is written as 0 and FromBytes skips it. A size of 300 is stored as 2C
    // 01 in bytes 2 and 3.
    std::array<uint8_t, kSize> out{};
    out[0] = type;
    platform::storeLe16(&out[2], size);
    platform::storeLe32(&out[4], value);
    return out;
}

ScriptRecordHeader ScriptRecordHeader::FromBytes(std::span<const uint8_t, kSize> b)
{
    return {b[0], platform::loadLe16(&b[2]), platform::loadLe32(&b[4])};
}

std::vector<uint8_t> ScriptAccount::ToBytes() const
{
    std::vector<uint8_t> out(kSize, 0);
    platform::storeLe16(out.data(), number);
    // Names are cut to 19 bytes so that the zero fill leaves a terminator in the 20-byte field.
    std::memcpy(&out[2], account.data(), std::min(account.size(), kNameField - 1));
    std::memcpy(&out[2 + kNameField], program.data(), std::min(program.size(), kNameField - 1));
    return out;
}

std::optional<ScriptAccount> ScriptAccount::FromBytes(std::span<const uint8_t> b)
{
    if (b.size() < kSize)
        return std::nullopt;
    return ScriptAccount{platform::loadLe16(b.data()), field(b.subspan(2, kNameField)),
                         field(b.subspan(2 + kNameField, kNameField))};
}

CScript::CScript(std::filesystem::path file, Mode mode, ScriptHost &host)
    : m_file(std::move(file)), m_mode(mode), m_host(host)
{
}

bool CScript::PlayFile()
{
    if (m_mode != Play)
        return false;
    // A script that has reached its end or failed is no longer Idle or Running, so the same object
    // does not play it again.
    if (m_state == Idle)
        m_state = Running;
    if (m_state != Running)
        return false;
    m_in.open(m_file, std::ios::binary);
    if (!m_in) {
        m_errorCause = std::strerror(errno);
        m_state = Error;
        return false;
    }
    m_in.seekg(0, std::ios::end);
    m_length = uint64_t(m_in.tellg());
    m_in.seekg(0);
    m_finished = false;
    m_lastPercent = -1;
    while (true) {
        // Pumping comes before the check so that a cancel handled here stops playback before the
        // next record is read.
        m_host.PumpOne();
        if (!checkContinue())
            break;
        std::array<uint8_t, ScriptRecordHeader::kSize> header;
        m_in.read(reinterpret_cast<char *>(header.data()), header.size());
        // Nothing read at a record boundary is the regular end. A file that breaks off inside a
        // header leaves the loop without EndReached, so the result is false.
        if (m_in.gcount() == 0) {
            m_state = EndReached;
            break;
        }
        if (size_t(m_in.gcount()) < header.size())
            break;
        if (!playRecord(ScriptRecordHeader::FromBytes(header))) {
            // A state set while the record was playing is kept; otherwise the failure becomes
            // Error, also after a cancel.
            if (m_state == Running)
                m_state = Error;
            break;
        }
    }
    m_finished = true;
    m_in.close();
    m_host.EndProgress();
    return m_state == EndReached;
}

bool CScript::checkContinue()
{
    if (m_host.Cancelled() || m_state != Running)
        return false;
    if (m_mode == Play && m_length > 0 && m_in.is_open()) {
        const std::streamoff at = m_in.tellg();
        // tellg gives -1 on a failed stream, which counts as 100. At byte 512 of 2048 the result
        // is 25, and the host hears of it only when the number changes.
        const int percent = at < 0 ? 100 : int(uint64_t(at) * 100 / m_length);
        if (percent != m_lastPercent) {
            m_lastPercent = percent;
            m_host.ShowProgress(m_file, unsigned(percent));
        }
    }
    return true;
}

bool CScript::playRecord(const ScriptRecordHeader &header)
{
    std::vector<uint8_t> data(header.size);
    m_in.read(reinterpret_cast<char *>(data.data()), std::streamsize(data.size()));
    // A record cut short by the end of the file fails before anything of it is sent.
    bool ok = size_t(m_in.gcount()) == data.size();
    if (ok) {
        switch (header.type) {
        case scriptSend: ok = m_host.EmulationSend(data, uint16_t(header.value)); break;
        case scriptWait: ok = waitMs(header.value); break;
        case scriptAccount: {
            const std::optional<ScriptAccount> recorded = ScriptAccount::FromBytes(data);
            ok = recorded && waitForAccount(*recorded);
            break;
        }
        default: ok = false; break;
        }
    }
    // A cancel or a change of state also makes a record fail, but shows no error message.
    if (!ok && m_state == Running && !m_host.Cancelled()) {
        char text[40];
        std::snprintf(text, sizeof text, "Play (Type=%u) Error", unsigned(header.type));
        m_host.ShowError(text);
    }
    return ok;
}

bool CScript::waitMs(uint32_t ms)
{
    const uint64_t start = m_host.tickMs();
    // The difference is taken from the start time, so slow pumping adds no error per round. A wait
    // of 0 returns without pumping.
    while (m_host.tickMs() - start < ms) {
        m_host.PumpOne();
        if (!checkContinue())
            return false;
    }
    return true;
}

bool CScript::waitForAccount(const ScriptAccount &recorded)
{
    bool satisfied = false;
    while (!satisfied && m_mode == Play && checkContinue()) {
        const std::optional<ScriptAccount> now = m_host.CurrentAccount();
        if (!now)
            return false;
        char text[200];
        std::snprintf(text, sizeof text, "Wait for acc: acc=[#%u/%u,'%s'/'%s'],prg='%s'/'%s'",
                      unsigned(recorded.number), unsigned(now->number), recorded.account.c_str(),
                      now->account.c_str(), recorded.program.c_str(), now->program.c_str());
        m_host.StatusText(text);
        m_host.PumpOne();
        // The account is read again because pumping may have changed it, and the decision must
        // rest on the present one.
        const std::optional<ScriptAccount> current = m_host.CurrentAccount();
        if (!current)
            return false;
        // Keystrokes recorded in one account replay only into that account.
        const bool sameAccount = recorded.number == current->number && sameName(recorded.account, current->account);
        // An empty recorded account waits until the session has none, whatever its number. An
        // empty recorded program needs the same account with no program running in it; otherwise
        // both names must match.
        if (recorded.account.empty())
            satisfied = current->account.empty();
        else if (recorded.program.empty())
            satisfied = sameAccount && current->program.empty();
        else
            satisfied = sameAccount && sameName(recorded.program, current->program);
    }
    m_host.StatusText({});
    return satisfied;
}

int CScript::RecordEvent(uint8_t type, std::span<const uint8_t> data, uint32_t value)
{
    if (m_mode != Record)
        return 0;
    if (m_state == Idle) {
        m_state = Running;
        // The clock starts with the first event, so the time before it is not recorded.
        m_lastRecord = m_host.tickMs();
    }
    if (m_state != Running)
        return 0;
    if (type == scriptAccount) {
        // A later account replaces one still held, so of several changes in a row only the last
        // reaches the file. The 1 returned here means accepted, not written.
        m_held.emplace(data.begin(), data.end());
        return 1;
    }
    // The account goes ahead of the event that belongs to it. Writing it also restarts the clock,
    // so the pause before it gives no wait record.
    if (!writeHeld())
        return 0;
    if (type != scriptWait) {
        const uint64_t since = m_host.tickMs() - m_lastRecord;
        // A pause too long for the 32-bit value is cut to its maximum; the next record then starts
        // from a fresh clock.
        if (since > 0 && !writeRecord(scriptWait, {}, uint32_t(std::min<uint64_t>(since, UINT32_MAX))))
            return 0;
    } else if (value == 0) {
        return 1;
    }
    // A send longer than a record's 16-bit size goes as several records.
    do {
        // 70000 bytes become records of 65535 and 4465 bytes with the same value. The loop tests
        // at its end, so an event without data, such as a wait, still writes one record.
        const std::span<const uint8_t> piece = data.first(std::min(data.size(), kMaxRecordData));
        if (!writeRecord(type, piece, value))
            return 0;
        data = data.subspan(piece.size());
    } while (!data.empty());
    return 1;
}

bool CScript::writeHeld()
{
    if (!m_held)
        return true;
    const std::vector<uint8_t> held = std::move(*m_held);
    // Cleared before the write, so an account whose write fails is dropped and not tried again
    // with the next event.
    m_held.reset();
    return writeRecord(scriptAccount, held, 0);
}

bool CScript::writeRecord(uint8_t type, std::span<const uint8_t> data, uint32_t value)
{
    if (m_state != Running)
        return false;
    // The file holds what was typed, passwords included: only its owner may read it, and a
    // link planted in its place is not followed.
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_errorCause = std::strerror(errno);
        return false;
    }
    const ScriptRecordHeader header{type, uint16_t(data.size()), value};
    // The data is written only after its header went out whole.
    const bool ok = platform::writeAll(fd, header.ToBytes()) && platform::writeAll(fd, data);
    ::close(fd);
    // Only a complete record moves the clock; after a failure the next pause still counts from the
    // last good one.
    if (ok)
        m_lastRecord = m_host.tickMs();
    return ok;
}

} // namespace terminal
