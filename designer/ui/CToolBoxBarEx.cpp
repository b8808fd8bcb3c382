// The tool box's one page of tools, in list mode.
#include "designer/ui/CToolBoxBarEx.h"

#include <QApplication>
#include <QListWidget>

#include "designer/CommandRules.h"

namespace designer::ui {

namespace {
// Lists the control kinds and remembers which one is chosen. Each row carries its command id under
// this role; a click or activation turns that id into a type code for SelectTool, which stores it
// and has ShowChosen move the highlight. Placed later drops a tool that is not sticky.
constexpr int kCommandRole = Qt::UserRole;
}

CToolBoxBarEx::CToolBoxBarEx(QWidget *parent)
    : QDockWidget(QStringLiteral("Toolbox"), parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("ToolBox"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_list->setObjectName(QStringLiteral("WindowsForms"));
    m_list->setViewMode(QListView::ListMode);
    for (int i = 0; i < kToolCount; ++i) {
        auto *item = new QListWidgetItem(QString::fromUtf8(ToolName(i).data(), int(ToolName(i).size())), m_list);
        const int command = ToolCommandId(i);
        item->setData(kCommandRole, command);
        // Worked out once, for an open form: a kind disabled even then stays grey for the pane's
        // lifetime.
        if (!StateOfCommand(command, DesignerState{.formOpen = true}).enabled)
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    setWidget(m_list);
    // A click, or Return on the keyboard; with Ctrl held the tool stays chosen.
    auto choose = [this](QListWidgetItem *item) {
        // A click reaches a greyed tool too.
        if (!(item->flags() & Qt::ItemIsEnabled))
            return;
        // The id's distance from kIdFirstTool is the type code: kIdFirstTool + 3 gives 3, whatever
        // the row.
        SelectTool(item->data(kCommandRole).toInt() - kIdFirstTool,
                   QApplication::keyboardModifiers() & Qt::ControlModifier);
    };
    connect(m_list, &QListWidget::itemClicked, this, choose);
    connect(m_list, &QListWidget::itemActivated, this, choose);
    ShowChosen();
}

void CToolBoxBarEx::SelectTool(int item, bool sticky)
{
    m_chosen = item;
    m_sticky = sticky;
    ShowChosen();
}

void CToolBoxBarEx::Placed()
{
    if (!m_sticky)
        SelectTool(-1, false);
}

void CToolBoxBarEx::ShowChosen()
{
    // Matches codes, not rows; a code without a row leaves the highlight where it was.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(kCommandRole).toInt() - kIdFirstTool == m_chosen)
            m_list->setCurrentRow(i);
}

} // namespace designer::ui
