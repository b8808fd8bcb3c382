// The host server's features; see HostFeatures.h.
#include "connection/HostFeatures.h"

#include "connection/CycleMessages.h"
#include "connection/CycleShell.h"
#include "session/SessionTrace.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace connection {
namespace {

// Decides whether the host server is new enough for a feature, and tells the user when it is not.
// Both IsFeatureSupported overloads and the report go through checkFeature, which finds the table
// entry, settles the required version and hands the comparison, traces and dialog to checkVersion.
// Warnings already given are kept as bits in the profile's m_dwFeaturesWarned; callers that must
// not warn pass no mask. The server version has to be set in the profile before a check means
// anything.
constexpr const char *kSeparator = "\n-------------\n";

// The report of all features traces once for the whole list.
enum class Traces { On, Off };

// The index matters beyond the lookup: checkFeature turns it into the feature's bit in the warned
// mask.
std::optional<size_t> featureIndex(std::span<const Feature> table, int stringId)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].stringId == stringId)
            return i;
    return std::nullopt;
}

// Entries with version 0 never win, so they can take this result as their own requirement. For
// kFeatures it is 310; an empty table gives 0.
uint16_t highestRequired(std::span<const Feature> table)
{
    uint16_t v = 0;
    for (const Feature &f : table)
        v = std::max(v, f.requiredVersion);
    return v;
}

// The minor number is padded to two digits: 235 becomes 2.35 and 305 becomes 3.05.
std::string versionText(uint16_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u", unsigned(v / 100), unsigned(v % 100));
    return text;
}

bool checkVersion(const session::profile::CProfile &p, const VersionRequest &r, Traces traces)
{
    // Skipping the version check makes any server pass, whatever version it reported.
    const bool supported = p.m_bSkipVersionCheck || p.m_wServerVersion >= r.requiredVersion;
    std::string report = kSeparator;
    if (msg::hasText(msg::kNotSupportedList))
        report += msg::format(msg::kNotSupportedList);
    report += "\n" + r.featureText;
    if (traces == Traces::On) {
        if (r.versionFromTable)
            session::trace("\n\n******* %s ******\n%s\n\n%s\n****************************\n\n",
                           msg::format(msg::kFeatureNeedsNewestServer, r.featureText).c_str(), report.c_str(),
                           msg::format(msg::kNewestServerAdvice).c_str());
        else if (!supported)
            session::trace("\n\n******* Unsupported *********************\n%s\nRequired version %s\nSupported version is "
                           "%s\n****************************\n\n",
                           report.c_str(), versionText(r.requiredVersion).c_str(),
                           versionText(p.m_wServerVersion).c_str());
    }
    // Checks that only want the answer end here, after the traces.
    if (!r.showDialog)
        return supported;
    std::string text;
    if (r.versionFromTable && !r.featureText.empty()) {
        text = kSeparator + msg::format(msg::kFeatureNeedsNewestServer, r.featureText) + "\n" +
               msg::format(msg::kNewestServerAdvice) + kSeparator;
    } else if (supported) {
        return true;
    } else {
        text = report;
        // The line with both versions is added only if the caller named a message and that message
        // has text.
        if (r.versionLineFormat && msg::hasText(r.versionLineFormat))
            text += kSeparator + msg::format(r.versionLineFormat, versionText(p.m_wServerVersion),
                                             versionText(r.requiredVersion));
    }
    // What only the newest server has is told without the choice to silence it.
    cycleShell().warnUpgrade({text, r.versionFromTable ? UpgradeWarning::Box::None : UpgradeWarning::Box::DoNotShowAgain});
    return supported;
}

// The feature check; warned is null for a check that never warns.
bool checkFeature(const session::profile::CProfile &p, const FeatureRequest &r, std::span<const Feature> table,
                  uint32_t *warned, Traces traces)
{
    std::string text;
    // A feature whose description is missing gets a substitute text with its id and a message box,
    // even in a check that does not warn. The check itself still goes on.
    if (msg::hasText(r.stringId)) {
        text = msg::format(r.stringId);
    } else {
        text = msg::format(msg::kFeatureTextMissing, std::to_string(r.stringId));
        cycleShell().ask({msg::kFeatureTextMissing, text, Buttons::Ok});
    }
    // Filled before the table lookup, so the caller has a text even when the id is unknown, and
    // before the extra text is appended, which it therefore lacks.
    if (r.description)
        *r.description = text;
    const std::optional<size_t> i = featureIndex(table, r.stringId);
    if (!i) {
        cycleShell().ask({msg::kFeatureNotInTable,
                          msg::format(msg::kFeatureNotInTable, std::to_string(r.stringId), text), Buttons::Ok});
        return false;
    }
    const Feature &f = table[*i];
    // The bit follows the entry's position: Video at index 8 has 0x100. A table may hold at most
    // 32 entries, and reordering one changes what the bits mean.
    const uint32_t bit = 1u << *i;
    VersionRequest v{f.requiredVersion, false, text, false, r.versionLineFormat};
    // A version of 0 is replaced by the table's highest, 310 for kFeatures, and the flag remembers
    // that the number was derived.
    if (v.requiredVersion == 0) {
        v.requiredVersion = highestRequired(table);
        v.versionFromTable = true;
    }
    // The mask pointer is tested before it is read, so a null mask simply means no dialog. A set
    // bit keeps the dialog from coming up again.
    v.showDialog = r.showDialog && warned && f.enabled && !p.m_bLiveReconnect && !(*warned & bit);
    if (!r.extraText.empty())
        v.featureText.append("\n")
            .append(r.extraTextLabelled ? kSeparator + msg::format(msg::kFeatureAskedBy) : "")
            .append(r.extraText);
    // A feature above the work station's own version fails before the server is looked at, even
    // when version checks are skipped.
    if (v.requiredVersion > kWorkStationVersion) {
        if (traces == Traces::On)
            session::trace("\n\n******* Unsupported functionality under current ORVEXWS Version *******\n%s\n"
                           "Required=%u.%02d Current=%u.%02d\n****************************\n\n",
                           v.featureText.c_str(), unsigned(v.requiredVersion / 100), int(v.requiredVersion % 100),
                           unsigned(kWorkStationVersion / 100), int(kWorkStationVersion % 100));
        return false;
    }
    const bool supported = checkVersion(p, v, traces);
    if (!supported && warned && (v.showDialog || v.versionFromTable))
        *warned |= bit;
    return supported;
}

} // namespace

uint16_t HostFeatures::SetServerVersion(session::profile::CProfile &p, uint16_t version)
{
    // A newer server is held down to the work station's version, so 330 is kept as 320. A server
    // that gave no version counts as 235 and fails every kFeatures entry unless checks are
    // skipped.
    p.m_wServerVersion = version == 0 ? kUnknownServerVersion : std::min(version, kWorkStationVersion);
    return p.m_wServerVersion;
}

bool HostFeatures::IsFeatureSupported(session::profile::CProfile &p, const FeatureRequest &r,
                                      std::span<const Feature> table)
{
    return checkFeature(p, r, table, &p.m_dwFeaturesWarned, Traces::On);
}

bool HostFeatures::IsFeatureSupported(const session::profile::CProfile &p, int stringId)
{
    // The null mask rules out a dialog and lets the profile stay const, as no bit is recorded.
    return checkFeature(p, {stringId}, kFeatures, nullptr, Traces::On);
}

bool HostFeatures::CheckRequiredVersion(const session::profile::CProfile &p, const VersionRequest &r)
{
    // Compares a version directly, without the table or the warned mask, so a caller that asks for
    // the dialog must itself limit repeats.
    return checkVersion(p, r, Traces::On);
}

FeaturesReport HostFeatures::UnsupportedFeaturesReport(const session::profile::CProfile &p, bool bForce, bool withDwm)
{
    const uint16_t newest = highestRequired(kFeatures);
    std::string lacking, present;
    uint16_t highestNeeded = 0;
    std::vector<uint16_t> versions;
    // Collects the distinct versions; for kFeatures the fourteen entries shrink to 300 and 310,
    // with DWM falling under 310.
    for (const Feature &f : kFeatures)
        versions.push_back(f.requiredVersion ? f.requiredVersion : newest);
    std::sort(versions.begin(), versions.end());
    versions.erase(std::unique(versions.begin(), versions.end()), versions.end());
    // One group per required version, in rising order; the version-0 entry needs the newest.
    for (uint16_t version : versions) {
        std::string group;
        for (const Feature &f : kFeatures) {
            // Each pass takes only the entries of its version, so a feature is checked once over
            // all passes.
            if ((f.requiredVersion ? f.requiredVersion : newest) != version || (f.stringId == feature::kDwm && !withDwm))
                continue;
            std::string text;
            // No mask and no traces: building the report neither marks features as warned nor
            // fills the trace with a block per feature.
            const bool supported = checkFeature(p, {f.stringId, false, &text, {}, false, msg::kServerLacksFeatures},
                                                kFeatures, nullptr, Traces::Off);
            std::string line = "\n" + text;
            if (f.requiredVersion == 0)
                line += " <<- " + msg::format(msg::kNeedsNewestServer);
            if (supported) {
                present += line;
            } else if (version <= kWorkStationVersion) {
                // A feature too new for this work station lands in neither list, since upgrading
                // the server alone would not bring it.
                group += line;
                highestNeeded = std::max(highestNeeded, version);
            }
        }
        // The heading is written only over a group with lines. A 3.00 server gets no heading for
        // 3.00 and one for 3.10.
        if (!group.empty())
            lacking.append("\n").append(msg::format(msg::kFeaturesOfVersion, versionText(version))).append(group);
    }
    FeaturesReport report;
    report.lacksSome = !lacking.empty();
    // Returns with empty text, so the caller can tell that there is nothing to show.
    if (!report.lacksSome && !bForce)
        return report;
    if (report.lacksSome)
        report.text = "------------\n" +
                      msg::format(msg::kServerLacksFeatures, versionText(p.m_wServerVersion), versionText(highestNeeded)) +
                      "\n------------\n\n" + msg::format(msg::kNotSupportedList) + lacking;
    if (bForce)
        report.text += msg::format(msg::kSupportedList) + present;
    return report;
}

} // namespace connection
