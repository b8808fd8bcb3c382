// The real Qt control that shows a record on the design surface. It takes no input of its
// own: the mouse goes through it to the surface, and a disabled record's control is shown
// enabled so that it can be chosen, while the record keeps its style.
#pragma once

#include <QWidget>

#include "designer/ControlRec.h"

namespace designer::ui {

// Null for the kinds the surface does not show (the menu and image-list placeholders).
QWidget *CreateControlWidget(const ControlRec &record, QWidget *parent);

} // namespace designer::ui
