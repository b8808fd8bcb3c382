// The "not available yet" notices; see NotAvailable.h.
#include "app/ui/NotAvailable.h"

#include "shell/QWSMessageBox.h"
#include "shell/ShellStrings.h"
#include "app/ui/FrameStrings.h"

#include "platform/resources.h"

#include <array>
#include <utility>

namespace app::ui {

namespace {

constexpr std::array<std::pair<Feature, std::string_view>, 9> kFeatureNames = {{
    {Feature::RemoteGui, "The remote GUI"},
    {Feature::FileTransfer, "File transfer"},
    {Feature::Serial, "Serial and modem connection"},
    {Feature::Printing, "Printing"},
    {Feature::SessionDialogs, "This session dialog"},
    {Feature::Preferences, "The preferences dialog"},
    {Feature::Encryption, "The file encryption tool"},
    {Feature::Diagnostics, "This diagnostics command"},
    {Feature::Scripts, "The session script"},
}};

} // namespace

std::string_view FeatureName(Feature feature)
{
    for (const auto &[f, name] : kFeatureNames)
        if (f == feature)
            return name;
    return "This feature";
}

void NotAvailableYet(Feature feature)
{
    const std::string text = fillText(platform::resources::text(ids::kNotAvailable), {FeatureName(feature)});
    QWSMessageBox(text, msgbox::kOk);
}

} // namespace app::ui
