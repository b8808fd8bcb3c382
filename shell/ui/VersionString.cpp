// The program's version text; see VersionString.h.
#include "shell/ui/VersionString.h"

#include "shell/COptionWords.h"
#include "shell/ShellStrings.h"
#include "shell/ui/DialogHost.h"
#include "shell/ui/DialogStrings.h"

#include "platform/resources.h"

#include <cstdio>
#include <sstream>

namespace app::ui {

namespace {

// Builds the program's version text from these constants and the compile date and time. On request
// it adds lines about the connected host and the version reported to it, both taken from the
// dialog host. The wording comes from the numbered texts, which are registered before the first
// lookup. The web-update query is passed on to the same dialog host.
constexpr const char *kMajor = "3", *kMinor = "20";
constexpr int kBuild = 1;
// The version reported to the host when the user chose none.
constexpr unsigned kOwnVersion = 320;

// Pads to at least two digits: 1 gives "01" and 20 gives "20", while a longer number is kept
// whole.
std::string twoDigits(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02u", value);
    return text;
}

// __DATE__ is "Mmm dd yyyy" with the day padded by a blank.
std::string compileDate()
{
    // Extraction by words skips runs of blanks, so the padding before a one-digit day shrinks to
    // the single blank added below.
    std::istringstream in(__DATE__);
    std::string month, day, year;
    in >> month >> day >> year;
    return month + " " + day + " " + year;
}

} // namespace

// The caller's string is overwritten, not extended, and a copy of it is returned.
std::string GetVersionString(std::string &text, bool details)
{
    RegisterDialogStrings();
    const std::optional<std::string_view> format = platform::resources::findText(ids::kVersionFormat);
    // Without the format text, the numbers are joined directly as "3.20".
    text = "Beta " + (format ? fillText(*format, {kMajor, kMinor}) : std::string(kMajor) + "." + kMinor);
    text.append(".").append(twoDigits(kBuild)).append(" [").append(compileDate()).append(" - " __TIME__ "] ");
    const DialogHost *host = dialogHost();
    if (!details || !host)
        return text;
    // Versions are carried as major times 100 plus minor: 305 is shown as 3 and "05".
    if (const std::optional<ConnectedHost> connected = host->connectedHost()) {
        text.append("\n").append(
            fillText(platform::resources::text(ids::kHostServerVersion),
                     {std::to_string(connected->serverVersion / 100), twoDigits(connected->serverVersion % 100)}));
        // Algorithm number 0 leaves out the bracketed cipher part.
        if (connected->encryptAlgorithm != 0)
            text.append(" [")
                .append(fillText(platform::resources::text(ids::kEncryptedWith),
                                 {connected->algorithmName, std::to_string(connected->encryptAlgorithm)}))
                .append("]");
    }
    // The line appears only if the option is on and the number differs from the program's own 320.
    if (host->isOptionOn(opt::kVersion) && host->reportedVersion() != kOwnVersion) {
        const unsigned reported = host->reportedVersion();
        text.append("\n")
            .append(platform::resources::text(ids::kReportedVersion))
            .append(": ")
            .append(std::to_string(reported / 100))
            .append(".")
            .append(twoDigits(reported % 100));
    }
    return text;
}

bool QueryWebUpdate()
{
    DialogHost *host = dialogHost();
    // Without a dialog host no query can start, so the answer is false.
    return host && host->queryWebUpdate();
}

} // namespace app::ui
