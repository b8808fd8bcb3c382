// The terminal view's mark: selection mode and its cursor keys, the mark of the whole screen,
// copy into the clipboard and the X selection, and the pastes that type text to the host.
#include "terminal/ui/COrvexwsView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>

#include <algorithm>
#include <string>

#include "platform/codepage.h"
#include "terminal/ScreenSelection.h"

namespace terminal::ui {

void COrvexwsView::StartSelection()
{
    if (m_host.isPasting()) {
        m_keys.setPasteCancel(true);
        return;
    }
    unmark();
    ScreenSelection &sel = ScreenSelection::process();
    if (sel.selectMode())
        sel.end();
    sel.begin(this);
    m_selCursor = {0, 0};
    m_dragArmed = true;
    followCaret();
}

void COrvexwsView::SelectAll()
{
    if (m_host.isPasting()) {
        m_keys.setPasteCancel(true);
        return;
    }
    ScreenSelection::process().selectAll(this, buffer().cols(), buffer().rows());
    markAllDirty();
}

void COrvexwsView::CancelSelection(bool leaveMode)
{
    ScreenSelection &sel = ScreenSelection::process();
    if (const CellRect *r = sel.rect())
        invalidate(*r);
    sel.clear();
    if (leaveMode)
        sel.end();
    followCaret();
}

// Copy takes whatever is marked: the mouse's mark as PRIMARY holds it (the mark stays, as in
// any X terminal), or the selection of selection mode, which ends with the copy.
void COrvexwsView::CopySelection()
{
    ScreenSelection &sel = ScreenSelection::process();
    const bool marked = sel.markedBy(this);
    if (!marked && (!sel.ownedBy(this) || !sel.exists()))
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    if (marked) {
        clipboard->setText(markedText());
        return;
    }
    const std::string oem = selectionText(shownBuffer(), *sel.rect(), m_host.genFlags() & kGenKeepTrailingSpaces);
    clipboard->setText(QString::fromStdString(platform::codepage::oemToUtf8(oem)));
    CancelSelection(true);
}

void COrvexwsView::moveSelectionCursor(int dCol, int dRow, bool extend)
{
    const int col = m_selCursor.col + dCol, row = m_selCursor.row + dRow;
    if (col < 0 || row < 0 || col >= buffer().cols() || row >= buffer().rows()) {
        beep();
        return;
    }
    const Pos before = m_selCursor;
    m_selCursor = {uint16_t(col), uint16_t(row)};
    if (extend) {
        ScreenSelection &sel = ScreenSelection::process();
        if (auto old = sel.extendTo({col, row}, {before.col, before.row}))
            invalidate(*old);
        invalidate(*sel.rect());
    }
    followCaret();
}

bool COrvexwsView::selectionKey(QKeyEvent *event)
{
    if (!ScreenSelection::process().ownedBy(this))
        return false;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left: moveSelectionCursor(-1, 0, shift); return true;
    case Qt::Key_Right: moveSelectionCursor(1, 0, shift); return true;
    case Qt::Key_Up: moveSelectionCursor(0, -1, shift); return true;
    case Qt::Key_Down: moveSelectionCursor(0, 1, shift); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: CopySelection(); return true;
    case Qt::Key_Escape: CancelSelection(true); return true;
    case Qt::Key_Shift: return true;
    // Ctrl+Ins and Ctrl+Shift+C come as a press of the modifier first: the selection stays for
    // the key it goes with, and the host hears the modifier as always.
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta: return false;
    default: CancelSelection(true); return false;
    }
}

QPoint COrvexwsView::cellAt(QPoint pixel) const
{
    return {std::clamp(pixel.x() / std::max(1, m_mapper.cellWidth()), 0, int(buffer().cols()) - 1),
            std::clamp(pixel.y() / std::max(1, m_mapper.cellHeight()), 0, int(buffer().rows()) - 1)};
}

// ---- Paste ---------------------------------------------------------------------------------

void COrvexwsView::EditPaste(unsigned index)
{
    if (index == 0) {
        // A paste by its keys (Shift+Ins, Ctrl+Shift+V) starts with them down at the host.
        m_keys.ReleaseHeldKeys(QGuiApplication::keyboardModifiers() &
                               (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        m_host.setPasting(true);
    }
    if (m_keys.pasteCancelled() && m_host.isPasting() && m_host.askStopPaste())
        m_host.setPasting(false);
    m_keys.setPasteCancel(false);
    if (m_host.isPasting()) {
        // The clipboard is read and converted once: the paste types what was copied when it began.
        if (index == 0) {
            QClipboard *clipboard = QGuiApplication::clipboard();
            m_pasteText =
                clipboard ? platform::codepage::utf8ToOem(clipboard->text(m_pasteMode).toStdString()) : std::string();
            m_pasteMode = QClipboard::Clipboard;
        }
        if (m_pasteText.empty() || index >= m_pasteText.size()) {
            m_host.setPasting(false); // no text, or its terminating zero
        } else {
            m_host.pasteRunning(true);
            uint8_t c = uint8_t(m_pasteText[index]);
            const bool afterCr = index > 0 && m_pasteText[index - 1] == '\r';
            // CR LF types one Enter; a line feed alone (a Linux line end) is an Enter too.
            if (c == '\n' && !afterCr)
                c = '\r';
            if (c != '\n')
                m_keys.SimulateKbd(c);
            if (c == '\r' || (index & 0x50))
                m_host.pasteLineHook();
            QMetaObject::invokeMethod(this, [this, index] { EditPaste(index + 1); }, Qt::QueuedConnection);
        }
    }
    if (!m_host.isPasting()) {
        m_pasteText.clear();
        m_host.pasteRunning(false);
    }
}

void COrvexwsView::PastePrimary()
{
    if (m_host.isPasting() || !m_host.isConnected())
        return;
    m_pasteMode = QClipboard::Selection;
    EditPaste(0);
}

} // namespace terminal::ui
