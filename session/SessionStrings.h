// The texts of the session wire by number (socket errors, waits, prompts), added to the
// program's string table on first use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace session {

// Adds the table; later calls do nothing.
void registerSessionStrings();

// The text of a number, empty when there is none.
std::string_view sessionText(uint32_t id);

// The text of a number used as a printf format for the arguments the program passes with it
// (the formats are this table's own, never a peer's). A missing number gives the text
// "MessageBox Error: (ID=%u) not found!!" with the number.
std::string formatSessionText(uint32_t id, ...);

} // namespace session
