// Escape-data blocks of the print stream: the command dispatch, and the traces of headers that
// proved no block.
#include "print/winprt/CWinPrt.h"

#include "support/LibraryBoxes.h"
#include "print/winprt/WinPrtText.h"

#include <cstdio>

namespace print::winprt {

// Runs the commands carried by the print stream's escape blocks. OnStreamBlock passes a block to
// ExecCmd, which looks wCmd up in this table, pads the data, then runs the member function,
// records the command for later pages, or both. A refused block only leaves a trace. Numbers
// without an entry, such as 3 or 13, keep a null name and operation, and CommandDescription and
// ExecCmd test for that.
const std::array<CWinPrt::CommandSlot, 30> CWinPrt::kCommands = [] {
    std::array<CommandSlot, 30> t{};
    t[0] = {"PrintBitmap", 34, true, true, &CWinPrt::PrintBitmap};
    t[1] = {"ChangeFont", 70, true, true, &CWinPrt::ChangeFont};
    t[2] = {"SetDCA", 34, true, true, &CWinPrt::SetDCA};
    t[5] = {"PrtWindow", 24, false, true, &CWinPrt::PrtWindow};
    t[6] = {"SetFontName", 32, true, true, &CWinPrt::SetFontName};
    t[7] = {"SetFontSize", 12, true, true, &CWinPrt::SetFontSize};
    t[8] = {"SetFontStyle", 2, true, true, &CWinPrt::SetFontStyle};
    t[9] = {"SetFontColor", 8, true, true, &CWinPrt::SetFontColor};
    t[10] = {"SetFontAlign", 2, true, true, &CWinPrt::SetFontAlign};
    t[11] = {"SetPrtMode", 2, true, true, &CWinPrt::SetPrtMode};
    t[12] = {"PrtImage", 24, true, true, &CWinPrt::PrtImage};
    t[15] = {"PrtSelectArea", 8, true, true, &CWinPrt::PrtSelectArea};
    t[16] = {"PrtChangeArea", 12, false, true, &CWinPrt::PrtChangeArea};
    t[17] = {"SetRotation", 6, true, true, &CWinPrt::SetRotation};
    t[18] = {"SetDfltUnits", 8, true, true, &CWinPrt::SetDfltUnits};
    t[19] = {"SetPos", 14, true, true, &CWinPrt::SetPos};
    t[20] = {"PrintFile", 28, true, true, &CWinPrt::PrintHostFileCmd};
    // With neither flag set, RecPage runs at once even under record-only and is not recorded;
    // otherwise the command that ends a recording would itself be put off.
    t[21] = {"RecPage", 6, false, false, &CWinPrt::RecPage};
    t[22] = {"InsertField", 6, true, true, &CWinPrt::InsertField};
    t[23] = {"PrtRecord", 5, true, true, &CWinPrt::PrtRecord};
    t[24] = {"PrtFileRecords", 29, true, true, &CWinPrt::PrtFileRecords};
    t[25] = {"PrtLog", 6, false, false, &CWinPrt::PrtLog};
    t[26] = {"BarCodes", 48, true, true, &CWinPrt::BarCodes};
    return t;
}();

void CWinPrt::OnStreamBlock(const EscDataHeader &header, std::span<const uint8_t> data) { ExecCmd(header, data); }

void CWinPrt::OnStreamRefused(const EscDataHeader &header, bool badCheck)
{
    if (badCheck) {
        char line[64];
        std::snprintf(line, sizeof line, "--> Chk ERROR: computed wChk=0x%04x", header.ComputedCheck());
        m_shell.trace(line + std::string("\n") + CommandDescription(header.wCmd), true);
    } else {
        m_shell.trace("--> dwLen=" + std::to_string(header.dwLen) + " refused\n" + CommandDescription(header.wCmd),
                      false);
    }
}

std::string CWinPrt::CommandDescription(uint16_t command) const
{
    const int formatterPage = m_mapper.GetFormatterState();
    const bool known = command < kCommands.size() && kCommands[command].name;
    const std::string name = known ? kCommands[command].name : WinPrtText(ids::kNotValidCommand);
    char text[160];
    // Command 6 with formatter state 0 reads "Page #1, Cmd #6 (0x0006) -> SetFontName".
    std::snprintf(text, sizeof text, "Page #%u, Cmd #%u (0x%04x) -> %s", unsigned(formatterPage ? formatterPage : 1),
                  unsigned(command), unsigned(command), name.c_str());
    return text;
}

bool CWinPrt::ExecCmd(const EscDataHeader &header, std::span<const uint8_t> data)
{
    // A command can start a page, whose replay runs commands of its own inside this one.
    const bool outerCommand = m_bInCommand;
    m_bInCommand = true;
    // Text the stream still holds goes out first, so that a command such as ChangeFont cannot
    // affect it.
    m_stream.FlushText();
    const bool valid = header.wCmd < kCommands.size() && kCommands[header.wCmd].operation &&
                       header.wVersion <= kEscDataVersion;
    const std::string description = CommandDescription(header.wCmd);
    m_shell.trace("ExecCmd " + description, false);
    bool result = false;
    if (!valid) {
        // An unknown number or a newer version is reported without the abort question; the result
        // is false.
        m_shell.warnUnsupported("CWinPrt::ExecCmd()-Text Processor", description, header.wVersion, kEscDataVersion);
    } else if (m_shell.printCommandsSupported(description)) {
        const CommandSlot &slot = kCommands[header.wCmd];
        // Fields missing at the end of a short block read as zero.
        std::vector<uint8_t> args(data.begin(), data.end());
        // Handlers such as PrtRecord read fixed offsets without a size test, so minData must cover
        // them. SetRotation data of 2 bytes grows to 6; longer data keeps its length.
        if (args.size() < slot.minData)
            args.resize(slot.minData, 0);
        m_strCommandError.clear();
        std::unique_ptr<CPageAction> action;
        // The action keeps the data as received, since a replay comes through ExecCmd and pads it
        // again. It joins m_actions only after the operation succeeds, so a page opened by that
        // operation does not replay the same command.
        if (IsRecording() && slot.recorded)
            action = std::make_unique<CPageAction>(m_pageCondition, header, std::vector<uint8_t>(data.begin(), data.end()));
        // Under record-only a deferred command counts as done without being run.
        if ((IsRecordOnly() && slot.deferred) || (this->*slot.operation)(args)) {
            if (action)
                m_actions.push_back(std::move(action));
            result = true;
        } else if (showError(m_strCommandError.empty() ? description : description + ": " + m_strCommandError,
                             kCommandFailed, msgbox::kYesNo | msgbox::kIconQuestion) == msgbox::kIdYes) {
            // Any other answer leaves the abort flag alone, but the result is still false, which
            // ends a replay in PlayPageActions.
            m_bAbort = true;
        }
    }
    m_bInCommand = outerCommand;
    return result;
}

// ---- Commands of this file.

bool CWinPrt::PrtLog(std::span<const uint8_t>) { return true; }

} // namespace print::winprt
