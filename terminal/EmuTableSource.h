// The readable source of an emulation table: one line per slot with its number, its name, the
// sequence bytes and a comment, compiled to the table file layout.
//
//   format large                # or small (93 slots); large when omitted
//   header "Wyse 99GT"          # the 25 header bytes, zero-padded
//   12 dca ESC '=' 0x82 0x83    # cup=\E=%p1%' '%+%c%p2%' '%+%c
//
// A byte is a control name (NUL .. US, SP, DEL), a quoted character, or 0xNN; "-" is no sequence.
#pragma once

#include <stdexcept>
#include <string_view>

#include "terminal/EmuTableFile.h"

namespace terminal {

class TableSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// sourceName names the source in errors ("WY99GT.txt:12: ...").
EmuTableFile parseTableSource(std::string_view text, std::string_view sourceName);

} // namespace terminal
