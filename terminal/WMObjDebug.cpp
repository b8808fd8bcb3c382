// The window objects' debugging aids: the dump of an object, the debug view that shows it in a
// box beside a framed window, and the window numbers painted on the windows.
#include <string>

#include "terminal/CWMObj.h"
#include "terminal/Format.h"

namespace terminal {

std::string CWMObj::DumpObject(bool verbose, bool sonsAsNumbers, std::string_view prefix, bool full) const
{
    std::string text = Describe(full, prefix);
    const CWMObj *parent = m_nFatherWnr && remoteGui() ? remoteGui()->LookupWindow(m_nFatherWnr) : nullptr;
    text += "\nParent=" + (parent ? parent->Describe(false) : std::string());
    const std::string pre(prefix);
    if (verbose) {
        text += strFormat("%s\t(m_pWnd=%p, m_hWnd=%p, m_pWnd->m_hWnd=%p)", pre.c_str(), static_cast<const void *>(m_pWnd),
                       static_cast<const void *>(this), static_cast<const void *>(m_pWnd));
        text += strFormat("%s\tEvents---------------\n\t", pre.c_str()) + ListEvents(true);
    } else {
        text += "\nEvents=" + ListEvents(false);
    }
    text += "\nSons=";
    for (size_t i = 0; i < m_sons.size(); ++i) {
        if (sonsAsNumbers) {
            text += (i ? ", " : "") + std::to_string(unsigned(m_sons[i]->m_nWnr));
            continue;
        }
        text += "\t-------------" + m_sons[i]->DumpObject(verbose, true, pre + "\t", false) + "-------------\n";
    }
    if (!full)
        return text;
    text += "\nGroup=" + GetGroupText();
    text += strFormat("\nStyle=0x%08x - ExStyle=0x%08x", unsigned(m_wStyle), 0u);
    const CellRect pixels = windowScreenRect().value_or(CellRect{0, 0, 0, 0});
    const CellPlacement cells = GetCellRect();
    text += strFormat("\nPixels(%u, %u, cx=%u, cy=%u)\nCols/Rows(%u, %u, cx=%u, cy=%u)", unsigned(pixels.left),
                   unsigned(pixels.top), unsigned(pixels.right - pixels.left), unsigned(pixels.bottom - pixels.top),
                   unsigned(cells.col), unsigned(cells.row), unsigned(cells.width), unsigned(cells.height));
    text += "\nSt_Line=" + m_strStatusLine;
    text += "\nCursor=" + m_strMousePointer;
    if (m_nType == wCLASS_FORM) {
        const CWMObj *button = GetDefButton();
        text += strFormat("\nDefButton=%u (%s)", unsigned(button ? button->m_nWnr : 0),
                       button && button->m_pWnd ? button->m_pWnd->text().c_str() : "");
    }
    for (const bool vertical : {false, true}) {
        const ObjWindow::ScrollBarState bar =
            (m_pWnd ? m_pWnd->scrollBar(vertical) : std::nullopt).value_or(ObjWindow::ScrollBarState{0, 0, 0, 0});
        text += strFormat(vertical ? "\nVert_Scroll=%u/(%u..%u) - Page=%u" : "\nHorz_Scroll=%u/(%u..%u)- Page=%u",
                          unsigned(bar.pos), unsigned(bar.min), unsigned(bar.max), unsigned(bar.page));
    }
    return text;
}

int CWMObj::DebugHighlight(bool on, std::string_view extraText)
{
    if (on && m_pWnd) {
        if (!m_bDbgBox && remoteGui()) {
            std::string text = DumpObject(false, true, {}, true);
            if (!extraText.empty())
                text.append("\n").append(extraText);
            const std::string firstLine = text.substr(0, text.find('\n'));
            m_bDbgBox = remoteGui()->OpenDebugBox(*this, strFormat("DWM Dbg: %s", firstLine.c_str()), text);
        }
        m_pWnd->showDebugFrame(true);
    } else if (!on) {
        CloseDebugView();
    }
    ShowWindowNumbers(on);
    return 1;
}

void CWMObj::CloseDebugView()
{
    if (m_bDbgBox && remoteGui())
        remoteGui()->CloseDebugBox(*this);
    m_bDbgBox = false;
    if (m_pWnd)
        m_pWnd->showDebugFrame(false);
}

void CWMObj::ShowWindowNumbers(bool on)
{
    const auto number = [on](const CWMObj &o) { return on ? std::optional<int32_t>(o.m_nWnr) : std::nullopt; };
    if (m_pWnd)
        m_pWnd->showWindowNumber(number(*this));
    for (const CWMObj *child : m_sons)
        if (child->m_pWnd)
            child->m_pWnd->showWindowNumber(number(*child));
}

} // namespace terminal
