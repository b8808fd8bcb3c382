// The tool box: the pane of control kinds. Choosing a tool arms the surface, whose next press
// places a control of that kind; a tool chosen with Ctrl held stays chosen after placing.
#pragma once

#include <QDockWidget>

class QListWidget;

namespace designer::ui {

class CToolBoxBarEx : public QDockWidget {
public:
    explicit CToolBoxBarEx(QWidget *parent);

    // item: the type code of the kind, -1 the pointer.
    void SelectTool(int item, bool sticky);
    // A control was placed: a tool that is not sticky gives way to the pointer.
    void Placed();
    int chosen() const { return m_chosen; }
    bool sticky() const { return m_sticky; }
    QListWidget *list() const { return m_list; }

private:
    void ShowChosen();

    QListWidget *m_list;
    int m_chosen = -1;
    bool m_sticky = false;
};

} // namespace designer::ui
