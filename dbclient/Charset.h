// Text conversion between the Windows ANSI set (code page 1252) and the host's 8-bit set.
// The way leads through the OEM set (code page 437) as on the server's side: fixed tables
// ANSI <-> OEM, then the host's own OEM <-> host tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qdb::charset {

std::string toHost(std::string_view ansi);
void fromHost(std::span<uint8_t> text);

} // namespace qdb::charset
