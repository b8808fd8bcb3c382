// Text dumps of memory blocks and whole files: offsets, hexadecimal bytes and the printable
// characters of each 16-byte line.
#pragma once

#include "support/QscInetExport.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Appends the dump of the block to out, each line starting with prefix (normally "\n").
// Returns out; nothing happens for a null out.
QSC_INET_API std::string *DbgBinDumper(std::string *out, std::string_view title,
                                       std::span<const uint8_t> data, std::string_view prefix = "\n");

// Dumps the whole source file into the target text file. False for a missing or empty source
// (quietly), or when a file cannot be opened (with a message). A write failure ends the dump
// early and still answers true, as both files were opened.
QSC_INET_API bool FileBinDumper(const std::string &source, const std::string &target);
// As above; an empty or null target becomes a new private temporary file "qws...", whose
// name is stored in target on success.
QSC_INET_API bool FileBinDumper(const std::string &source, std::string *target);
