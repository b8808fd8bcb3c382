// The program's message boxes, by text or by string number, each one traced; they show through
// the support library's box handler, which the windows layer installs (headless, a box answers
// with its default button). Also the box time-out of "/TIMEOUT=".
#pragma once

#include "support/LibraryBoxes.h"

#include <string>
#include <string_view>

namespace app {

// Seconds after which boxes close by themselves with their default answer (0: never).
void SetMsgBoxTimer(unsigned seconds);
unsigned GetMsgBoxTimer();

// The last box and its answer as a trace text.
const std::string &GetMsgBox_Traces();

int QWSMessageBox(std::string_view text, unsigned type, unsigned helpId = 0, bool trace = true);
int QWSMessageBox(unsigned stringId, unsigned type, unsigned helpId = 0, bool trace = true);

// Without a report: QWSMessageBox. With one: the box untraced, then "\n<caller><record>"
// appended to the report when trace is set.
int TracedMessageBox(bool trace, std::string_view text, unsigned type, std::string_view caller, unsigned helpId,
                     std::string *report);
int TracedMessageBox(bool trace, unsigned stringId, unsigned type, std::string_view caller, unsigned helpId);

// The text of a string number, or the "not found" text (force-traced) when it is missing.
std::string BoxText(unsigned stringId);

} // namespace app
