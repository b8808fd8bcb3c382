// The library's message box with a check box under its text ("do not ask again").
#pragma once

#include "support/QscInetExport.h"

#include <string>
#include <string_view>

// ZAV_MessageBox with a check box of checkText under the text; checked gives its state and
// takes the state the box closed with (unchanged when nobody answered).
QSC_INET_API int ZAV_CheckMsgBox(std::string_view text, unsigned type, const std::string &checkText, bool &checked);
