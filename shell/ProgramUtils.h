// Program-wide small utilities: the millisecond wait that keeps messages flowing, starting
// further instances, the version reported to the host, and text and value helpers.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class CSettingsStore;
class COptionWords;

// Waits the milliseconds, letting one waiting message through per pass when pump is set.
void MMDelay(uint32_t milliseconds, bool pump, const std::function<void()> &pumpOne = {});

// Starts a program from its argument vector; when it cannot be started, says so with string 3
// (the error and the command). The process id, or -1.
int LaunchProgram(const std::vector<std::string> &argv);
// The program's folder, with its final '/'.
std::string GetModulePath();

// Starts the program again with the arguments (one argument each; none is split or quoted),
// adding "/W=<work folder>" unless one is given, so the new instance shares this one's work
// folder. The process id, or -1; launch starts the process (the default reports a failure).
using ProgramLauncher = std::function<int(const std::vector<std::string> &argv)>;
int StartNewInstance(const std::vector<std::string> &arguments, const CSettingsStore &settings,
                     const ProgramLauncher &launch = LaunchProgram);

// The version reported to the host: 320 (3.20) unless option 0x800000 lets the user's
// stored choice count.
class CVersionChoice {
public:
    static constexpr uint16_t kVersion = 320, kCompatVersion = 260;
    uint16_t GetQWSVersion(const COptionWords &options) const;
    uint16_t GetQWSCompatVersion() const { return m_compat; }
    // What the version dialog stored; a version above 320 is kept only when confirmed.
    void Store(uint16_t version, uint16_t compat, bool confirmedAbove);

private:
    uint16_t m_version = kVersion;
    uint16_t m_compat = kCompatVersion;
};

// A text without lower-case letters keeps its first character and gets the rest in lower case.
std::string InitialCapIfUpper(std::string_view text);
// "%02d:%02d:%02d", the hours not limited.
std::string FormatElapsedHMS(uint64_t seconds);
// A time before 1980 (or negative) is replaced by now.
time_t ValidateTimeStamp(time_t when);
// Counter helpers: reset to 0, or add or take 1 without going below 0.
void StepCounter16(uint16_t &counter, bool increment, bool reset);
bool IsSpanishKeyboard(std::string_view keyboardCode);

} // namespace app
