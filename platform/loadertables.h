// The dynamic loader's tables in every loaded object (its relocations, read once while the
// loader binds it, and its symbol tables, hashes and names, read by later look-ups) are
// read-only pages of the file that a start maps whole: 2.8 MiB of relocations and 5 MiB of
// symbol tables for the program and its libraries. Given back once they were read, a later
// look-up maps again from the page cache only the pages it reads.
#pragma once

#include <cstddef>

namespace platform {

// Gives back the loader's table pages of every object loaded now, where they lie in a segment
// that was never writable (its pages still hold the file's bytes); returns the bytes given back.
std::size_t releaseLoaderTables();

} // namespace platform
