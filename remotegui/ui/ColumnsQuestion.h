// The question a list asks once when its texts line up in columns: Yes or No (Yes the default
// when asked so), with a check box that stops further questions. The program's extended
// message box shows it.
#pragma once

#include <optional>

#include "remotegui/ui/CWMListCtrl.h"

class QWidget;

namespace remotegui::ui {

std::optional<ListColumnChoice::Answer> AskShowColumns(int columns, bool yesDefault, QWidget *parent);

} // namespace remotegui::ui
