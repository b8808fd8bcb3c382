// The host's character set for file names, patterns and listings: two 256-byte tables over
// the PC's OEM code page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace session {

// Changeable: six entries follow the keyboard layout (AdjustCharTablesForKeyboard).
extern std::array<uint8_t, 256> kPcToHost;
extern std::array<uint8_t, 256> kHostToPc;

// Sets the entries that depend on the PC keyboard: the Spanish values for a code that
// contains "SP", the others for any other code. Run once at start-up.
void AdjustCharTablesForKeyboard(std::string_view keyboardCode);

// One byte between ANSI and the host: through the OEM code page and the tables, except the
// host's euro sign 0xE7 and the ANSI one 0x80, which stand for each other directly.
uint8_t AnsiByteToHost(uint8_t ansi);
uint8_t HostByteToAnsi(uint8_t host);

// ANSI text -> OEM -> host bytes.
std::string ansiToHost(std::string_view ansi);
// Host bytes -> OEM -> ANSI; dollarToUnderscore turns '$' into '_' between the steps.
std::string hostToAnsi(std::string_view host, bool dollarToUnderscore = false);

} // namespace session
