// Where the web update goes and whom it trusts: values of the application's "Updates" key,
// each with a built-in default. Read once when the web-update object is made.
#pragma once

#include "support/QscInetExport.h"

#include <string>
#include <string_view>

namespace support::web {

inline constexpr std::string_view kDefaultBaseUrl = "https://update.qsc-orvex.com/orvexws/";
inline constexpr std::string_view kDefaultReportUrl = "https://update.qsc-orvex.com/cgi-bin/report";
inline constexpr std::string_view kDefaultReportRecipient = "updates@qsc-orvex.com";

struct QSC_INET_API WebUpdateSettings {
    // Folder URL of "update.txt" and its signature, with its final '/'.
    std::string baseUrl;
    // PEM file of the certificate authorities to trust; empty: the system's set.
    std::string caFile;
    // Ed25519 key of the update lists (base64 of 32 bytes).
    std::string publicKey;
    // Where update requests and download results are posted, to whom the script forwards them,
    // and whether the user allows it.
    std::string reportUrl;
    std::string reportRecipient;
    bool postReports = false;

    // "Base URL" (the creator's base URL when given), "CA File", "Public Key", "Report URL",
    // "Report Recipient", "Post Reports" ("Yes"/"No") of the application's "Updates" key.
    static WebUpdateSettings Load(std::string_view app, std::string_view creatorBaseUrl);
};

// A text value of the application's "Updates" key; empty when missing.
QSC_INET_API std::string ReadUpdatesText(std::string_view app, std::string_view name);
QSC_INET_API void WriteUpdatesText(std::string_view app, std::string_view name, std::string_view text);

} // namespace support::web
