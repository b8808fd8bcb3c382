// The web update's settings; see WebUpdateSettings.h.
#include "support/WebUpdateSettings.h"

#include "support/RegStore.h"
#include "support/UpdateSignature.h"

#include <strings.h>

namespace support::web {

std::string ReadUpdatesText(std::string_view app, std::string_view name)
{
    std::string key;
    FormSection(key, "Updates", app);
    constexpr uint32_t kMaxText = 4096;
    std::string buf(kMaxText, '\0');
    uint32_t length = kMaxText;
    if (!GetRegistryEntry(key, name, buf.data(), length))
        return {};
    return std::string(buf.c_str());
}

void WriteUpdatesText(std::string_view app, std::string_view name, std::string_view text)
{
    std::string key;
    FormSection(key, "Updates", app);
    const std::string copy(text);
    SetRegistryEntry(key, std::string(name).c_str(), copy.c_str(), uint32_t(copy.size() + 1), REG_SZ);
}

WebUpdateSettings WebUpdateSettings::Load(std::string_view app, std::string_view creatorBaseUrl)
{
    auto orDefault = [](std::string value, std::string_view fallback) {
        return value.empty() ? std::string(fallback) : value;
    };
    WebUpdateSettings s;
    s.baseUrl = orDefault(ReadUpdatesText(app, "Base URL"), creatorBaseUrl.empty() ? kDefaultBaseUrl : creatorBaseUrl);
    if (s.baseUrl.back() != '/')
        s.baseUrl += '/';
    s.caFile = ReadUpdatesText(app, "CA File");
    s.publicKey = orDefault(ReadUpdatesText(app, "Public Key"), kBuiltInPublicKey);
    s.reportUrl = orDefault(ReadUpdatesText(app, "Report URL"), kDefaultReportUrl);
    s.reportRecipient = orDefault(ReadUpdatesText(app, "Report Recipient"), kDefaultReportRecipient);
    s.postReports = strcasecmp(ReadUpdatesText(app, "Post Reports").c_str(), "Yes") == 0;
    return s;
}

} // namespace support::web
