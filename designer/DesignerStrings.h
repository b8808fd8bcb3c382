// The designer's texts by their string number; empty for a number it does not have.
#pragma once

#include <string_view>

namespace designer {

std::string_view LoadDesignerString(int id);

} // namespace designer
