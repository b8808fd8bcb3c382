// The PC keyboard code of the machine ("US", "SP", "FR", ...), as DOS keyboard drivers name
// national keyboards, and the small keyboard number the host is told.
//
// Linux answers: the session's active layout is the first entry of $XKB_DEFAULT_LAYOUT; when
// it is not set, the machine's configured layouts (XKBLAYOUT of /etc/default/keyboard, a
// comma list) play the part of the preloaded layouts, the preferred code winning. XKB layout
// names map to the codes through one table. No X server or setxkbmap is asked.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The dialog that lets a debugging user pick another code; installed by the dialogs layer.
// Returns true when the user chose (code then holds the choice).
using KbdChooser = bool (*)(std::string &code);
QSC_INET_API KbdChooser SetKbdChooser(KbdChooser chooser);

// The code into out (nothing for a null out); with both flags the chooser is offered.
QSC_INET_API void GetKbd(std::string *out, bool select = false, bool debug = false);
QSC_INET_API uint8_t GetClassNr(std::string *trace = nullptr, bool select = false, bool debug = false);
QSC_INET_API uint8_t KbdName2Nr(std::string_view code);
QSC_INET_API bool AllowQcomByDefault();

// The code of one XKB layout name (such as "es"); empty when the layout is not known.
QSC_INET_API void WhatKbd(std::string &out, std::string_view layout);
// Best rank after this code among the preferred codes SP (0), FR (1), PO (2); -1 for none.
QSC_INET_API int AnyProtected(int &best, std::string_view code);
// The code of a list of layouts: the preferred one when one is there, else the last known.
QSC_INET_API std::string PreloadedPCKbd(const std::vector<std::string> &layouts);
// Upper case, cut at the first '.', what follows "KBD" when it is there (KBDSP.DLL is SP);
// an empty result, "DV" or "USX" becomes "US".
QSC_INET_API std::string NormalizePCKbd(std::string_view text);
// The configured layouts' code, "SP" when none is known, normalised.
QSC_INET_API void GetPCKeyboard(std::string &out);
