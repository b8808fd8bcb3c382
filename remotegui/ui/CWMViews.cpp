/*
 * Sets the cursor of a form's client views from their owner object. Both views ask the owner again
 * whenever the mouse enters, so a pointer changed meanwhile shows at the next entry; without an
 * owner or a pointer the widget's own cursor is removed.
 */
#include "remotegui/ui/CWMViews.h"

#include "remotegui/ui/PointerCursor.h"
#include "terminal/WMEvents.h"

namespace remotegui::ui {

using namespace terminal;

void ApplyOwnerPointer(QWidget &widget, const CWMObj *owner)
{
    const std::optional<MousePointer> pointer = owner ? owner->mousePointer() : std::nullopt;
    if (pointer)
        widget.setCursor(CursorOf(pointer->shape));
    else
        widget.unsetCursor();
}

void CWMFormView::SetOwnerObj(CWMObj *owner)
{
    m_owner = owner;
    if (owner)
        owner->EnableEvent(wEVENT_Click, kEventNoCallback);
}

void CWMFormView::enterEvent(QEnterEvent *event)
{
    ApplyOwnerPointer(*this, m_owner);
    QWidget::enterEvent(event);
}

CWMView::CWMView(QWidget *parent) : QWidget(parent), CWMObj(1, wCLASS_GENERIC, nullptr, 0) {}

void CWMView::enterEvent(QEnterEvent *event)
{
    ApplyOwnerPointer(*this, m_owner);
    QWidget::enterEvent(event);
}

} // namespace remotegui::ui
