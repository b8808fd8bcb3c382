// Session scripts: the recorder writes what the work station sent to the host, the pauses
// between the sends and the host's account and program reports; the player sends the same
// bytes again with the same timing, waiting where the host has to reach an account and
// program first. The file is a sequence of records, each a 16-byte header and its data.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

enum ScriptRecordType : uint8_t { scriptSend = 1, scriptWait = 2, scriptAccount = 5 };

// Header: type, 0, uint16 size, uint32 value (send option word, pause in ms, or 0), 8 zero bytes.
struct ScriptRecordHeader {
    uint8_t type = 0;
    uint16_t size = 0;
    uint32_t value = 0;
    static constexpr size_t kSize = 16;
    std::array<uint8_t, kSize> ToBytes() const;
    static ScriptRecordHeader FromBytes(std::span<const uint8_t, kSize> bytes);
};

// The host's account and program as reported, and the 42 bytes of a type-5 record: uint16
// number, account name and program name in zero-terminated 20-byte fields.
struct ScriptAccount {
    uint16_t number = 0;
    std::string account, program;
    static constexpr size_t kSize = 42;
    std::vector<uint8_t> ToBytes() const;
    static std::optional<ScriptAccount> FromBytes(std::span<const uint8_t> bytes);
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // The application's emulation send with the recorded option word; false when not all left.
    virtual bool EmulationSend(std::span<const uint8_t> bytes, uint16_t option) = 0;
    virtual uint64_t tickMs() const = 0;
    // Runs waiting events once (waiting briefly when there are none).
    virtual void PumpOne() = 0;
    // The host's current account and program; none without a session profile.
    virtual std::optional<ScriptAccount> CurrentAccount() const = 0;
    // The progress box: the percentage of the file played, and whether Cancel was pressed.
    virtual void ShowProgress(const std::filesystem::path & /*file*/, unsigned /*percent*/) {}
    virtual void EndProgress() {}
    virtual bool Cancelled() const { return false; }
    virtual void StatusText(std::string_view /*text*/) {}
    virtual void ShowError(std::string_view /*text*/) {}
};

class CScript {
public:
    enum Mode { Play = 0, Record = 1 };
    enum State { Idle = 0, Running = 1, EndReached = 3, Error = 4, StopRequested = 5 };
    // What the recorder's dialog tells the user before a recording starts.
    static constexpr std::string_view kRecordingNotice =
        "Everything sent to the host is recorded, passwords typed at a login included.";

    CScript(std::filesystem::path file, Mode mode, ScriptHost &host);

    // Plays the whole file; true when its end was reached.
    bool PlayFile();
    // Records one event (type, data, value) in record mode; 1 when done, 0 when nothing could
    // be written.
    int RecordEvent(uint8_t type, std::span<const uint8_t> data, uint32_t value);
    // A play running in the events it pumps ends at its next check.
    void Stop() { m_state = StopRequested; }

    State state() const { return m_state; }
    const std::string &errorCause() const { return m_errorCause; }
    bool finished() const { return m_finished; }

private:
    bool checkContinue();
    bool playRecord(const ScriptRecordHeader &header);
    bool waitMs(uint32_t ms);
    bool waitForAccount(const ScriptAccount &recorded);
    bool writeRecord(uint8_t type, std::span<const uint8_t> data, uint32_t value);
    bool writeHeld();

    std::filesystem::path m_file;
    Mode m_mode;
    ScriptHost &m_host;
    State m_state = Idle;
    std::ifstream m_in;
    uint64_t m_length = 0;
    std::string m_errorCause;
    uint64_t m_lastRecord = 0;
    bool m_finished = true;
    int m_lastPercent = -1;
    std::optional<std::vector<uint8_t>> m_held; // a type-5 report waiting for the next event
};

} // namespace terminal
