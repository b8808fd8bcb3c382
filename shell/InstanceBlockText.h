// The text form of the shared instance block: numbers in decimal each followed by one blank,
// texts followed by one zero byte, from the block's first byte:
//   lockWnd counter colourSlot nInstances {hWnd profile\0 server\0 keyboard\0 address\0
//   port colourSlot connected instance hostPid tsClient}* nProfiles {name\0 count}*
// Bytes after the text keep whatever they held.
#pragma once

#include "shell/CInstance.h"
#include "shell/CQpfSess.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

struct InstanceBlockContents {
    uint32_t m_hLockWnd = 0;
    int32_t m_nCounter = 1;
    uint8_t m_nColorSlot = 1;
    std::vector<CInstance> instances;
    std::vector<CQpfSess> profiles;

    bool operator==(const InstanceBlockContents &) const = default;
};

inline constexpr size_t kInstanceBlockSize = 4096;
// Longest text a reader takes; a longer one cannot be stored.
inline constexpr size_t kBlockTextMax = 255;

// A text survives a write and a read: not too long, no zero byte, and no leading white space
// (the reader skips white space after the number before it).
bool fitsBlockText(std::string_view text);

// The form in which a text is kept in the block: up to its first zero byte, without leading
// white space and cut to kBlockTextMax bytes. A profile path longer than the block holds is
// still listed; questions about it compare the same cut form.
std::string blockText(std::string_view text);

// The text form, or nothing (with the reason in error) when a text cannot be stored or the
// whole does not fit into capacity bytes. Never writes a partial block.
std::optional<std::string> formatInstanceBlock(const InstanceBlockContents &contents, size_t capacity,
                                               std::string *error = nullptr);

// Reads the block. An all-zero block (no text yet) reads as the fresh block: counter 1,
// colour slot 1, empty lists. Nothing (with the reason in error) for a text that is cut off,
// a malformed number, or a count larger than the block could hold.
std::optional<InstanceBlockContents> parseInstanceBlock(std::span<const uint8_t> block,
                                                        std::string *error = nullptr);

} // namespace app
