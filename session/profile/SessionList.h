// The shared session list: a queue of profiles with remaining instance counts in the 5120-byte
// shared block "sessionsmemfilemap", guarded by the lock "SMPHR_SHARED_SESSIONS". An instance
// that starts others for its host appends its profile; each new instance takes the head.
#pragma once

#include "session/profile/CProfile.h"

#include "platform/namedlock.h"
#include "platform/sharedmem.h"

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace session::profile {

inline constexpr size_t kSessionListBlockSize = 5120;
inline constexpr size_t kSessionEntrySize = 2 + CProfile::kSessionRecordSize;
// Whole entries the block holds after its count: 2 + 8 x 581 = 4650 bytes; nine would not fit.
inline constexpr size_t kMaxSessionEntries = (kSessionListBlockSize - 2) / kSessionEntrySize;
static_assert(kMaxSessionEntries == 8);

struct CSess {
    std::unique_ptr<CProfile> profile;
    uint16_t count = 1;
};

class CSessObList {
public:
    std::vector<CSess> entries;

    // Reads the count and the entries; false (with what was wrong in error) for a count the
    // block cannot hold or a short block.
    bool Load(std::span<const uint8_t> block, std::string *error = nullptr);
    // The whole block image (zero after the entries); false for more entries than it holds.
    bool Save(std::span<uint8_t> block) const;
};

// The application's block and its lock.
class SessionListBlock {
public:
    static constexpr std::string_view kBlockName = "sessionsmemfilemap";
    static constexpr std::string_view kLockName = "SMPHR_SHARED_SESSIONS";
    // A holder that hangs is waited for this long before the operation gives up.
    static constexpr std::chrono::milliseconds kLockWait{10000};

    SessionListBlock();

    platform::SharedMemory &memory() { return m_memory; }
    platform::NamedLock &lock() { return m_lock; }

private:
    platform::SharedMemory m_memory;
    platform::NamedLock m_lock;
};

} // namespace session::profile
