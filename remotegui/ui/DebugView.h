// The debug view of the host's windows (Ctrl with the right button on a control): the boxes
// that show a window object's dump, one an object, closed by the user or with the object;
// and the marks on the widgets, a blue frame round the one looked at and the window numbers.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/messagetarget.h"

class CMsgDlg;
class QWidget;

namespace terminal {
class CWMObj;
}

namespace remotegui::ui {

class DebugBoxes : public platform::MessageTarget {
public:
    DebugBoxes();
    ~DebugBoxes() override;

    // False when the box cannot be shown.
    bool Open(terminal::CWMObj &obj, const std::string &caption, const std::string &text, QWidget *parent);
    void Close(terminal::CWMObj &obj);
    // The user closed a box: its object's debug view goes off.
    platform::LResult OnBoxClosed(const platform::Message &m);

private:

    std::map<terminal::CWMObj *, CMsgDlg *> m_boxes;
};

// The marks of the debug view on a widget, drawn over its children.
void ShowDebugFrame(QWidget &widget, bool on);
void ShowWindowNumber(QWidget &widget, std::optional<int> number);

} // namespace remotegui::ui
