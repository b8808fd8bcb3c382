// The handlers that make, place and close host windows, and the caption properties that the
// property commands share with them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace terminal {
class CWMObj;
}

namespace remotegui {

class CDwm;

int32_t DoCreate(CDwm &, std::span<uint8_t>);
int32_t DoNew(CDwm &, std::span<uint8_t>);
int32_t DoClose(CDwm &, std::span<uint8_t>);
int32_t DoSize(CDwm &, std::span<uint8_t>);
int32_t DoMsgBox(CDwm &, std::span<uint8_t>);
int32_t DoSetCaption(CDwm &, std::span<uint8_t>);

// A caption-like text property set (the text in OEM, none: not given) or read into the data
// answer.
int32_t SetGetCaption(CDwm &dwm, terminal::CWMObj &obj, unsigned property, bool set, const std::string *oemText);
// A window's title or text from the host's OEM text: every window, a terminal text window's
// caption too, shows it as ANSI.
void SetWindowTextFromOem(terminal::CWMObj &obj, const std::string &oem);
// cwReadText's body: the window text, converted to the host set, into the data answer (at
// most maximum bytes with its zero; 0: all of it); -1 without a window.
int32_t ReadWindowText(CDwm &dwm, terminal::CWMObj &obj, uint32_t maximum);

} // namespace remotegui
