// The paste test; see CPasteTestDlg.h.
#include "shell/ui/CPasteTestDlg.h"

#include "platform/messagepump.h"
#include "support/CMsgDlg.h"
#include "terminal/ScanCodeKeyboard.h"

#include <cstdio>

namespace app::ui {

namespace {
constexpr unsigned kProgressTemplate = 158;
constexpr const char *kTitle = "TestPaste";
} // namespace

CPasteTestDlg::CPasteTestDlg(terminal::ScanCodeKeyboard *keys, uint16_t charPacing, QWidget *parent)
    : CTemplateDlg(kTemplate, parent), m_keys(keys), m_charPacing(charPacing)
{}

CPasteTestDlg::~CPasteTestDlg() = default;

void CPasteTestDlg::DoDataExchange(DataExchange &dx)
{
    DDX_Text(dx, kText, m_strText);
    DDX_Check(dx, kAddReturn, m_bAddReturn);
}

void CPasteTestDlg::OnCommand(int id)
{
    if (id == kTypeText)
        TypeText();
    else if (id == kCharTable)
        TypeCharTable();
}

void CPasteTestDlg::TypeText()
{
    if (!UpdateData(true) || !m_keys)
        return;
    // The return goes with this typing only; the member keeps the user's text.
    m_keys->SimulateKbdStr(m_bAddReturn ? m_strText + "\r" : m_strText);
}

void CPasteTestDlg::TypeCharTable()
{
    if (!m_keys || m_progress)
        return;
    m_cancel = 0;
    const char *const texts[] = {kTitle, nullptr};
    m_progress = std::make_unique<CMsgDlg>(kProgressTemplate, kTitle, texts, true, false, 0, &m_cancel, nullptr, this,
                                           nullptr, true, false, platform::TargetId{}, 0);
    m_progress->DispMsg(kTitle, 0);
    char line[96];
    std::snprintf(line, sizeof line, "\nASCII Windows Table: [0..255]- Char Pacing=%u msec\n", unsigned(m_charPacing));
    m_keys->SimulateKbdStr(line);
    for (int code = 0; code < 256 && !m_cancel; ++code) {
        m_keys->SimulateKbd(uint8_t(code));
        std::snprintf(line, sizeof line, "TestPaste[%d/%d]", code, 256);
        m_progress->DispMsg(line, 0);
        // The box's Cancel is served between characters.
        platform::peekAndPump();
    }
    m_keys->SimulateKbdStr("\n-----------------------------\n");
    m_progress.reset();
}

} // namespace app::ui
