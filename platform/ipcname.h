// Names of the objects that instances share (shared memory blocks, named locks): a program's
// name such as "InstancesShrMem" or "Global\WTS_Clients" made safe for a file or POSIX name.
#pragma once

#include <string>
#include <string_view>

namespace platform::detail {

// Longest program name accepted, in bytes; the system names built from it stay well below
// NAME_MAX (255).
constexpr size_t kMaxIpcNameLength = 64;

// Letters, digits, '-' and '_' stay; every other byte becomes %XX, so two different names
// never meet under one system name ("a\b" and "a_b" stay apart). Names keep their case,
// as the program's object names always have. Throws std::invalid_argument for an empty or
// overlong name.
std::string encodeIpcName(std::string_view name);

} // namespace platform::detail
