// The executor's error and warning reports: traced always, shown in a box while the option
// word asks for that kind, each with the show-again flag the user's "not again" clears.
#include "remotegui/CDwm.h"

#include <algorithm>
#include <cctype>

#include "remotegui/DwmStrings.h"

namespace remotegui {

void CDwm::ReportCmdError(std::string_view text) { m_errorText = text; }

void CDwm::TraceLine(std::string_view text)
{
    if (m_host.TraceOn())
        m_host.Trace(text);
}

bool *CDwm::CommandReportFlag(uint16_t code) { return code < m_reportOn.size() ? &m_reportOn[code] : nullptr; }

bool CDwm::ReportBoxWanted(DwmReport kind) const
{
    // A pushing executor's host asked for its warnings itself.
    const uint32_t options = m_host.RemoteGuiOptions();
    return kind == DwmReport::Error ? (options & kDwmShowErrors) != 0 : m_push || (options & kDwmShowWarnings) != 0;
}

void CDwm::Report(DwmReport kind, const std::string &text, bool *showAgain)
{
    m_host.Trace(std::string(kind == DwmReport::Error ? "\nDWM error: " : "\nDWM warning: ") + text);
    // Without a box the host gets its answer at once: nobody may be there to click.
    if (m_muted || (showAgain && !*showAgain) || !ReportBoxWanted(kind))
        return;
    switch (m_host.ShowReport(kind, text + "\n\n" + ReportCancelText(), showAgain != nullptr)) {
    case ReportAnswer::Ok:
        break;
    case ReportAnswer::NotAgain:
        if (showAgain)
            *showAgain = false;
        break;
    case ReportAnswer::Cancel:
        // Hosts rely on Cancel ending the session; the box says so.
        m_muted = true;
        if (m_host.HasTerminalView())
            m_host.Disconnect();
        break;
    }
}

namespace {
std::string LowerName(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}
} // namespace

CDwm::NamedObject *CDwm::FindNamedObject(std::string_view name)
{
    const auto found = m_named.find(LowerName(name));
    return found == m_named.end() ? nullptr : &found->second;
}

CDwm::NamedObject *CDwm::NamedRecord(const std::string &name)
{
    if (name.empty() || !ReportBoxWanted(DwmReport::Warning))
        return nullptr;
    if (NamedObject *known = FindNamedObject(name))
        return known;
    // The map's nodes stay where they are: a pending record survives later insertions.
    return &m_named.emplace(LowerName(name), NamedObject{name}).first->second;
}

void CDwm::NoteNamedObject(const std::string &name)
{
    NamedObject *record = NamedRecord(name);
    if (!record || !m_inHostCommand) {
        ReportNamedObject(name);
        return;
    }
    m_pendingNamed = record;
}

void CDwm::ReportNamedObject(const std::string &name)
{
    if (name.empty())
        return;
    NamedObject *record = NamedRecord(name);
    Report(DwmReport::Warning, name, record ? &record->showAgain : nullptr);
}

} // namespace remotegui
