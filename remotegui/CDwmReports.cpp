// The executor's error and warning reports: traced always, shown in a box while the option
// word asks for that kind, each with the show-again flag the user's "not again" clears.
#include "remotegui/CDwm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "remotegui/CommandTable.h"
#include "remotegui/DwmStrings.h"

namespace remotegui {

void CDwm::ReportCmdError(std::string_view text) { m_errorText = text; }

bool *CDwm::CommandReportFlag(uint16_t code) { return code < m_reportOn.size() ? &m_reportOn[code] : nullptr; }

bool CDwm::ReportBoxWanted(DwmReport kind) const
{
    // A pushing executor's host asked for its warnings itself.
    const uint32_t options = m_host.RemoteGuiOptions();
    return kind == DwmReport::Error ? (options & kDwmShowErrors) != 0 : m_push || (options & kDwmShowWarnings) != 0;
}

std::string CDwm::WithCommandContext(std::string text, uint16_t code) const
{
    // Which command failed, and on which window, as the trace would show them.
    auto add = [&text](const std::string &part) {
        if (!text.empty())
            text += "\n--------------\n";
        text += part;
    };
    if (code < kCommandCount) {
        const std::string_view name = GetCommandName(code);
        char line[96];
        std::snprintf(line, sizeof line, "Cmd#=%u(0x%04x)->%.*s", unsigned(code), unsigned(code), int(name.size()),
                      name.data());
        add(line);
    }
    if (m_currentObj)
        add(m_currentObj->DumpObject(false, true, {}, false));
    return text;
}

void CDwm::Report(DwmReport kind, const std::string &text, bool *showAgain)
{
    const char *banner = kind == DwmReport::Error ? "\n*************DWM_ERROR **********\n"
                                                  : "\n*************DWM_WARNING **********\n";
    m_host.Trace(banner + text + banner);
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
