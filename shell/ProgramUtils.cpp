// Program-wide utilities; see ProgramUtils.h.
#include "shell/ProgramUtils.h"

#include "shell/COptionWords.h"
#include "shell/CSettingsStore.h"
#include "shell/ProgramLaunch.h"
#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"

#include "support/StrPrintf.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace app {

// Gathers small independent helpers: a wait that can pump messages, the start of further
// processes, the choice of the reported version, and conversions of texts, times and counters.
// StartNewInstance builds an argument vector from the program's own path and hands it to the
// launcher, by default LaunchProgram, which reports a failure in a message box. CVersionChoice
// keeps what Store accepted until GetQWSVersion is asked with the current options.
void MMDelay(uint32_t milliseconds, bool pump, const std::function<void()> &pumpOne)
{
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(milliseconds);
    while (clock::now() < end) {
        // When pumpOne runs past the end, the remaining time is negative and sleep_for returns at
        // once.
        if (pump && pumpOne)
            pumpOne();
        // A short sleep stands in for the raised timer resolution: the wait stays within a
        // millisecond of its end without spinning.
        std::this_thread::sleep_for(std::min<clock::duration>(std::chrono::milliseconds(1), end - clock::now()));
    }
}

int LaunchProgram(const std::vector<std::string> &argv)
{
    std::string error;
    const int pid = LaunchArgv(argv, &error);
    if (pid < 0) {
        std::string command;
        for (const std::string &a : argv)
            command += (command.empty() ? "'" : " '") + a + "'";
        constexpr unsigned kIconStop = 0x10;
        QWSMessageBox(fillText(BoxText(ids::kCannotStart), {error, command}), msgbox::kOk | kIconStop);
    }
    return pid;
}

std::string GetModulePath()
{
    // Without a '/' rfind gives npos, and npos + 1 wraps to 0, so the result is empty.
    const std::string file = ProgramFile();
    return file.substr(0, file.rfind('/') + 1);
}

int StartNewInstance(const std::vector<std::string> &arguments, const CSettingsStore &settings,
                     const ProgramLauncher &launch)
{
    std::vector<std::string> argv{ProgramFile()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The comparison is made in upper case, so "/w=" from the caller also keeps the default work
    // folder from being added.
    const bool hasWork = std::any_of(arguments.begin(), arguments.end(), [](const std::string &a) {
        return upperAscii(a).starts_with("/W=");
    });
    if (!hasWork)
        argv.push_back("/W=" + settings.m_strWorkPath);
    return launch(argv);
}

uint16_t CVersionChoice::GetQWSVersion(const COptionWords &options) const
{
    return options.IsOptionOn(opt::kVersion) ? m_version : kVersion;
}

void CVersionChoice::Store(uint16_t version, uint16_t compat, bool confirmedAbove)
{
    // An unconfirmed 400 is stored as 320, while 300 is kept without confirmation.
    m_version = version > kVersion && !confirmedAbove ? kVersion : version;
    m_compat = compat;
}

std::string InitialCapIfUpper(std::string_view text)
{
    std::string s(text);
    // One lower-case ASCII letter is enough to leave the text alone: "McKAY" stays, "NEW YORK"
    // becomes "New york".
    if (std::any_of(s.begin(), s.end(), [](unsigned char c) { return c >= 'a' && c <= 'z'; }))
        return s;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] >= 'A' && s[i] <= 'Z')
            s[i] = char(s[i] + 32);
    return s;
}

std::string FormatElapsedHMS(uint64_t seconds)
{
    // 3725 seconds give "01:02:05".
    return StrPrintf("%02llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600), unsigned(seconds / 60 % 60),
                     unsigned(seconds % 60));
}

time_t ValidateTimeStamp(time_t when)
{
    // The year is taken in UTC, and a time gmtime_r cannot represent is replaced as well.
    struct tm t {};
    if (when < 0 || !gmtime_r(&when, &t) || t.tm_year + 1900 < 1980)
        return std::time(nullptr);
    return when;
}

void StepCounter16(uint16_t &counter, bool increment, bool reset)
{
    // Reset wins over increment.
    if (reset)
        counter = 0;
    else if (increment)
        ++counter;
    else if (counter)
        --counter;
}

bool IsSpanishKeyboard(std::string_view code)
{
    return code.find("SP") != std::string_view::npos;
}

} // namespace app
