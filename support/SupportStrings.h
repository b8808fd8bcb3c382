// The support library's own texts by number (English), looked up in the platform's string
// tables under the support module; the table is added on first use.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace support::strings {

inline constexpr uint32_t kViewReleaseNotes = 4054;

// The web update's texts.
inline constexpr uint32_t kLastWebQuery = 461;         // hours
inline constexpr uint32_t kResumeDownload = 462;       // version, product
inline constexpr uint32_t kResumeInstall = 463;        // version, product
inline constexpr uint32_t kInstallNow = 464;           // version, product, product, version, product
inline constexpr uint32_t kDownloadingTitle = 465;     // product
inline constexpr uint32_t kNotInstalled = 466;
inline constexpr uint32_t kExitCancelsDownloads = 467; // product list
inline constexpr uint32_t kKeepDownloadCopy = 468;     // file
inline constexpr uint32_t kNoNewVersions = 475;
inline constexpr uint32_t kWebQueryFailed = 476;
inline constexpr uint32_t kCloseRunning = 477;         // application, application
inline constexpr uint32_t kInstallerTitle = 478;
inline constexpr uint32_t kInstallFileMissing = 479;   // file
inline constexpr uint32_t kVersionStaged = 480;        // version, product, application
inline constexpr uint32_t kPackageManaged = 481;       // version, product, file
inline constexpr uint32_t kInstallFailed = 482;        // version, product, cause
inline constexpr uint32_t kDownloadFailed = 483;       // product, cause
inline constexpr uint32_t kUpdateBusy = 484;           // products being downloaded
inline constexpr uint32_t kLabelProduct = 8000;        // 8000-8005: the product dialog's labels

// Adds the table to the support module (once; any thread); text() does it on first use.
QSC_INET_API void registerSupportStrings();

// The text of the number with each conversion ("%s", "%u", "%02u", ...) replaced by the next
// argument, which the caller has formatted already; the text itself is never a printf format.
QSC_INET_API std::string text(uint32_t id, std::initializer_list<std::string_view> args = {});

} // namespace support::strings
