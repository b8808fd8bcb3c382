// "PRTSETUP.CLS": the printer-setup strings by printer class, written at the start of each
// captured job. A table of 16-bit offsets (one per class, 0 for none; the file's size bounds
// it), each pointing at a length byte and that many setup bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace print {

inline constexpr const char *kPrtSetupFileName = "PRTSETUP.CLS";

// The setup bytes of a class; empty for a negative class, an entry outside the file, an
// entry of 0, or a string that would run past the end.
std::vector<uint8_t> SetupStringOfClass(std::span<const uint8_t> file, int prtClass);

// The setup bytes of a class from the first folder holding the file; empty when none does
// or it cannot be read.
std::vector<uint8_t> ReadPrinterSetup(const std::vector<std::filesystem::path> &folders, int prtClass);

} // namespace print
