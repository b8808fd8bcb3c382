// The terminal view's history of rows: scrolling back into it with Shift+Page Up/Down, the
// wheel and an overlay scroll bar, the search with Ctrl+Shift+F, and the return to the live
// screen with any key typed.
#include "terminal/ui/COrvexwsView.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>

#include "platform/codepage.h"

namespace terminal::ui {

void COrvexwsView::ScrollBack(ptrdiff_t rows)
{
    const ptrdiff_t wanted = ptrdiff_t(m_backRows) + rows;
    const size_t back = size_t(std::clamp<ptrdiff_t>(wanted, 0, ptrdiff_t(m_history.size())));
    if (back == m_backRows)
        return;
    // Marked cells belong to what was shown.
    if (ScreenSelection::process().markedBy(this))
        ScreenSelection::process().end();
    m_backRows = back;
    composeBack();
    placeScrollBar();
    markAllDirty();
}

void COrvexwsView::composeBack()
{
    if (m_backRows)
        m_history.compose(shownBuffer(), usableRows(), m_backRows, m_backView);
}

// Rows the screen just gave the history: a window looking back keeps showing the same rows.
void COrvexwsView::keepRows(size_t added)
{
    if (m_backRows)
        m_backRows = std::min(m_backRows + added, m_history.size());
    composeBack();
    placeScrollBar();
}

// The bar is shown only while the window looks back; its value is the first line shown.
void COrvexwsView::placeScrollBar()
{
    if (!m_scrollBar) {
        m_scrollBar = new QScrollBar(Qt::Vertical, this);
        m_scrollBar->setObjectName("HistoryScrollBar");
        m_scrollBar->setFocusPolicy(Qt::NoFocus);
        connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int first) {
            ScrollBack(ptrdiff_t(m_history.size()) - first - ptrdiff_t(m_backRows));
        });
    }
    const QSignalBlocker quiet(m_scrollBar);
    m_scrollBar->setRange(0, int(m_history.size()));
    m_scrollBar->setPageStep(std::max(1, int(usableRows())));
    m_scrollBar->setValue(int(m_history.size() - m_backRows));
    const int width = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(QWidget::width() - width, 0, width, QWidget::height());
    m_scrollBar->setVisible(m_backRows > 0);
}

bool COrvexwsView::historyKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const ptrdiff_t page = std::max<ptrdiff_t>(1, ptrdiff_t(usableRows()) - 1);
    // Shift turns the keypad's 9 and 3 into Page Up and Down while Num Lock is on: those stay
    // the host's keys, only the navigation block's pages scroll back.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (mods == Qt::ShiftModifier && !keypad && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        ScrollBack(event->key() == Qt::Key_PageUp ? page : -page);
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_F) {
        AskFind();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return false;
    default:
        ReturnToLive(); // the key goes on to the host, which shows the live screen
        return false;
    }
}

void COrvexwsView::AskFind()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Find"));
    auto *text = new QLineEdit(QString::fromStdString(m_lastFind), &dialog);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QPushButton *previous = buttons->addButton(tr("Find &Previous"), QDialogButtonBox::ActionRole);
    QPushButton *next = buttons->addButton(tr("Find &Next"), QDialogButtonBox::ActionRole);
    previous->setDefault(true);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(tr("Find in the history and on the screen:"), &dialog));
    layout->addWidget(text);
    layout->addWidget(buttons);
    // The dialog stays for the next search; each button searches its way from the last find.
    const auto find = [this, text](bool up) {
        if (text->text().isEmpty())
            return;
        m_lastFind = text->text().toStdString();
        if (!FindInHistory(platform::codepage::utf8ToOem(m_lastFind), up)) {
            const std::string said = "\"" + m_lastFind + "\" not found";
            if (m_frame)
                m_frame->showStatus(said);
            beep();
        } else if (m_frame) {
            m_frame->showStatus({});
        }
    };
    connect(previous, &QPushButton::clicked, &dialog, [find] { find(true); });
    connect(next, &QPushButton::clicked, &dialog, [find] { find(false); });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.exec();
}

bool COrvexwsView::FindInHistory(std::string_view text, bool up)
{
    // Lines count through the history and on into the live screen; the search goes from the
    // line it found last while that line is still marked, else from the rows shown.
    const size_t top = m_history.size() - m_backRows, rows = usableRows();
    const ScreenSelection &sel = ScreenSelection::process();
    const bool marked = sel.markedBy(this) && sel.rect();
    const size_t markedLine = marked ? top + size_t(sel.rect()->top) : 0;
    const auto found = up ? m_history.findBackwards(shownBuffer(), rows, text, marked ? markedLine : top + rows)
                          : m_history.findForwards(shownBuffer(), rows, text, marked ? markedLine + 1 : top);
    if (!found)
        return false;
    if (found->line < top)
        ScrollBack(ptrdiff_t(top - found->line));
    else if (found->line >= top + rows)
        ScrollBack(-ptrdiff_t(found->line - (top + rows) + 1));
    const int row = int(found->line - (m_history.size() - m_backRows));
    markCells({found->col, row}, {found->col + int(text.size()) - 1, row}, false);
    return true;
}

} // namespace terminal::ui
