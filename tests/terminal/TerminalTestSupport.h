// Helpers of the terminal tests: tables written as source text, the built WY99GT table, an
// engine host with a clock the test moves, and a view that records what the engine delivers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/EmuClass.h"
#include "terminal/EmuTableSource.h"

namespace terminal::test {

inline std::span<const uint8_t> bytesOf(std::string_view s)
{
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

// A table with only the given slot lines.
inline EmuTableFile tableFrom(std::string_view lines) { return parseTableSource(lines, "test"); }

EmuTableFile wy99gtTable();

class TestHost : public EmuHost {
public:
    uint64_t now = 1000;
    uint32_t flags = 0;
    uint32_t options = 0;
    std::vector<std::string> traces;
    std::vector<std::string> messages;
    uint64_t tickMs() const override { return now; }
    uint32_t genFlags() const override { return flags; }
    bool isOptionOn(uint32_t bit) const override { return options & bit; }
    void trace(std::string_view text) override { traces.emplace_back(text); }
    void messageBox(std::string_view text) override { messages.emplace_back(text); }
};

// Records the engine's output as text: characters as themselves, "<n>" for command n,
// "|" for the end of a block; posted messages are recorded the same way.
class RecordingView : public EmuView {
public:
    std::string log;
    std::vector<EmuData> commands; // the block of each command, as it was at the call
    std::vector<int> commandNumbers;
    std::vector<const EmuData *> postedBlocks;
    std::vector<EmuMessage> posted;
    std::vector<int> held;

    void PutChar(uint8_t c) override { log.push_back(char(c)); }
    void ExecCommand(int command, EmuData &data) override { record(command, data); }
    void FlushOutput(bool) override { log += "|"; }
    bool PostMessage(EmuMessage &m) override
    {
        if (m.message == WM_BUF_EMULATE)
            log.append(m.bytes.begin(), m.bytes.end());
        else if (m.message == WM_CAR_EMULATE)
            record(int(m.wParam), *m.data);
        else
            log += "|";
        posted.push_back(std::move(m));
        return true;
    }
    void QueueHeldMessage(uint32_t, int command, const EmuData &) override { held.push_back(command); }

private:
    void record(int command, const EmuData &data)
    {
        log += "<" + std::to_string(command) + ">";
        commands.push_back(data);
        commandNumbers.push_back(command);
    }
};

} // namespace terminal::test
