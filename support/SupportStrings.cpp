// The support library's string table; see SupportStrings.h.
#include "support/SupportStrings.h"

#include "platform/resources.h"

#include <array>
#include <mutex>

namespace support::strings {
namespace {

using platform::resources::StringEntry;

constexpr std::array<StringEntry, 25> kStrings = {{
    {kViewReleaseNotes, "Welcome to '%s' version %u.%02u.\n\nDo you want to view the release notes for this version ?"},
    {kLastWebQuery, "Last Web Query for Version Updating was %u hours ago.\nDo you want to query web now again ?"},
    {kResumeDownload, "Ok to continue downloading the upgrade version %s of %s ?"},
    {kResumeInstall, "Ok to continue installing the upgrade version %s of %s ?"},
    {kInstallNow,
     "Upgrade version %s of %s has been succesfully downloaded. To install it now you will be prompted to exit all "
     "the instances of %s currently running.\nOk to install the upgrade version %s of %s  right now ?"},
    {kDownloadingTitle, "Downloading (%s)"},
    {kNotInstalled, "Unknown/Not Installed"},
    {kExitCancelsDownloads, "WARNING: Exiting now will cancel the next download processes currently in progress:\n%s"
                            "\n\nOK to exit now and cancel those downloads ?"},
    {kKeepDownloadCopy, "WARNING: The downloaded file '%s'  is located in a temporary files folder and it will "
                        "deleted.\nDo you want to save it  to a different folder for future reference (recommended) ?"},
    {kNoNewVersions, "No new versions have been found.  Your version is current."},
    {kWebQueryFailed, "A failure happened trying to query for update versions throughout Internet."},
    {kCloseRunning, "'%s' is currently running. \nPrior to continue, this setup will try to close all of these "
                    "instances of '%s' currently running.\nIf any of them remain unclosed, please do manually exit "
                    "it and then retry."},
    {kInstallerTitle, "Installer"},
    {kInstallFileMissing, "Error, file '%s' required for the installation was not found."},
    {kVersionStaged, "Version %s of %s is installed. It runs from the next start of %s."},
    {kPackageManaged, "The verified upgrade version %s of %s was kept as '%s'.\nThis installation is managed by "
                      "the system's package tool: install the new version with it, or ask your administrator."},
    {kInstallFailed, "The upgrade version %s of %s could not be installed:\n%s"},
    {kDownloadFailed, "The download of %s did not complete:\n%s"},
    {kUpdateBusy, "The web update is still transferring downloads or reports:%s\n\nQuery for update versions "
                  "again when they have ended."},
    {kLabelProduct, "Product"},
    {kLabelProduct + 1, "Update Version"},
    {kLabelProduct + 2, "Size"},
    {kLabelProduct + 3, "Date"},
    {kLabelProduct + 4, "Installed Version"},
    {kLabelProduct + 5, "Platform"},
}};
static_assert(platform::resources::idsAreUnique(kStrings));

} // namespace

void registerSupportStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::resources::addStrings(platform::resources::Module::Support, "QSC_Inet", kStrings);
    });
}

std::string text(uint32_t id, std::initializer_list<std::string_view> args)
{
    registerSupportStrings();
    const std::string_view fmt = platform::resources::text(id, platform::resources::Module::Support);
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%' || arg == args.end()) {
            out += fmt[i];
            continue;
        }
        // Flags and width, then the conversion letter.
        const size_t letter = fmt.find_first_not_of("0123456789-+ #.l", i + 1);
        if (letter == std::string_view::npos || fmt[letter] == '%') {
            out += fmt[i];
            continue;
        }
        out += *arg++;
        i = letter;
    }
    return out;
}

} // namespace support::strings
