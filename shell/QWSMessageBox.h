// The program's message boxes, by text or by string number, each one traced; they show through
// the support library's boxes (its box handler, with the box time-out of "/TIMEOUT="; headless,
// a box answers with its default button).
#pragma once

#include "support/LibraryBoxes.h"
#include "support/MsgBoxes.h"

#include <string>
#include <string_view>

namespace app {

// The box time-out and the record of the last box are the support library's.
using ::GetMsgBox_Traces;
using ::SetMsgBoxTimer;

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
