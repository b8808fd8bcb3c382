// Page actions and fields: recording under RecPage, the replay at the start of each page, and
// InsertField's page number, date, time and allowed environment variables.
#include "print/winprt/CWinPrt.h"

#include "platform/bytes.h"
#include "platform/codepage.h"
#include "print/winprt/FieldFormat.h"
#include "print/winprt/PrintProgress.h"
#include "print/winprt/WinPrtText.h"
#include "support/CMsgDlg.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace print::winprt {

namespace {

// A field's text has room for 300 characters.
constexpr size_t kMaxFieldText = 300;

} // namespace

bool CWinPrt::IsRecording() const
{
    return !m_bReplaying && m_pageCondition &&
           (m_pageCondition->flags & PageCondition::kModeMask) == PageCondition::kRecording;
}

bool CWinPrt::IsRecordOnly() const { return IsRecording() && (m_pageCondition->flags & PageCondition::kRecordOnly); }

void CWinPrt::RecordByte(uint8_t byte)
{
    if (!m_actions.empty() && m_actions.back()->IsText() && !m_actions.back()->text().empty()) {
        m_actions.back()->text().push_back(char(byte));
        return;
    }
    m_actions.push_back(std::make_unique<CPageAction>(m_pageCondition, byte));
}

bool CWinPrt::RecPage(std::span<const uint8_t> d)
{
    const PageCondition condition{platform::loadLe16(&d[0]), platform::loadLe16(&d[2]), platform::loadLe16(&d[4])};
    if ((condition.flags & PageCondition::kModeMask) == 0) {
        m_pageCondition.reset();
        return true;
    }
    OpenPage();
    m_pageCondition = condition;
    return true;
}

bool CWinPrt::PlayPageActions(int page)
{
    if (m_bReplaying)
        return false;
    terminal::CPrtRect *rect = m_mapper.GetCurrPrintRect();
    m_bReplaying = true;
    const bool any = !m_actions.empty();
    // The box shows the replay at a level of its own, and comes back as it was.
    CMsgDlg *box = any ? m_pPrgDlg : nullptr;
    if (box) {
        box->IncrProgressContext(1);
        box->DispMsg(WinPrtText(ids::kPageActions), kProgressFileLine);
    }
    // The line the formatter is wrapping onto the new page waits until the actions have played
    // (they print through the same formatter), and the counters count the actions meanwhile.
    terminal::CTextFormatter *formatter = m_mapper.GetTextFormatter();
    std::optional<terminal::CTextFormatter::WrapContext> parked;
    const CPrtPrgStatus progress(m_progress);
    if (any) {
        const terminal::LineState *line = formatter ? &formatter->line() : nullptr;
        if (line && (!line->currLine.empty() || !line->pending.empty() || !line->wrapped.empty()))
            parked = formatter->takeLineText();
        ProgressInit(m_actions.size());
    }
    bool allPlayed = true;
    for (size_t i = 0; i < m_actions.size() && allPlayed;) {
        CPageAction &action = *m_actions[i];
        if (action.PlaysOn(page)) {
            if (action.IsText()) {
                const std::string text = action.text();
                allPlayed = PrintData(std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()), false);
            } else {
                allPlayed = ExecCmd(*action.header(), action.data());
            }
            ++i;
        } else if (action.ExpiresOn(page)) {
            m_actions.erase(m_actions.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
        ReportProgress(1, true, false);
    }
    m_bReplaying = false;
    m_mapper.SelectPrintRect(DC(), rect);
    if (box && allPlayed && box->GetLevel() > 1)
        ReportProgress(0, false, true);
    // The carried line goes on after the actions, from its first word.
    if (parked)
        formatter->putLineText(std::move(*parked));
    if (box && m_pPrgDlg == box)
        box->IncrProgressContext(-1);
    progress.Restore(m_progress);
    if (any)
        ShowProgress();
    return allPlayed;
}

bool CWinPrt::InsertField(std::span<const uint8_t> d)
{
    const uint16_t type = platform::loadLe16(&d[0]);
    std::string text;
    for (size_t i = 2; i < d.size() && d[i]; ++i)
        text.push_back(char(d[i]));
    // The host's text is in the PC set.
    text = platform::codepage::oemToUtf8(text);
    std::string result;
    switch (type) {
    case 0: {
        const int page = m_mapper.GetFormatterState();
        result = FormatPageNumber(text, unsigned(page ? page : 1));
        break;
    }
    case 1:
        result = FormatFieldDate(m_shell.now().date(), text);
        break;
    case 2:
        result = FormatFieldTime(m_shell.now().time(), text);
        break;
    case 3: {
        // Only the variables a setting names: the host reads no other part of the environment.
        const std::vector<std::string> allowed = m_shell.fieldVariables();
        const char *value = nullptr;
        if (!text.empty() && std::find(allowed.begin(), allowed.end(), text) != allowed.end())
            value = std::getenv(text.c_str());
        if (!value) {
            m_strCommandError = "the variable '" + text + "' is not one the settings allow to print, or not set";
            return false;
        }
        result = value;
        break;
    }
    default:
        m_strCommandError = "no field of type " + std::to_string(type);
        return false;
    }
    if (result.empty() && type != 3) {
        m_strCommandError = "the field gave no text";
        return false;
    }
    std::string ansi = platform::codepage::utf8ToAnsi(result);
    if (ansi.size() > kMaxFieldText)
        ansi.resize(kMaxFieldText);
    std::string oem;
    for (const char c : ansi)
        oem += uint8_t(c) == 0x80 ? std::string(1, char(0x9F)) : platform::codepage::ansiToOem(std::string(1, c));
    return PrintData(std::span(reinterpret_cast<const uint8_t *>(oem.data()), oem.size()), false);
}

} // namespace print::winprt
