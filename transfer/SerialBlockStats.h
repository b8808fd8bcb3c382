// The record of good and failed blocks of a serial line, by block size and escalation level,
// and what it recommends: the block size of serial file transfers and the level of the next
// packet. Its 128-byte form is the port's statistics file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>

namespace transfer {

class SerialBlockStats {
public:
    static constexpr size_t kFileSize = 128;
    static constexpr int kLevels = 6, kSizeClasses = 5;
    static constexpr uint32_t kMaxRecorded = 65535;

    struct Pair {
        uint16_t good = 0, failed = 0;
    };

    SerialBlockStats() { ResetStats(); }

    static int SizeClass(size_t length);
    // The best level for the size class of the length; it becomes the current level.
    int GetLevelForSize(size_t length);
    // The recommended block size (107, 235, 491, 1003 or 2027); its level becomes current.
    uint16_t ComputeBlockSize();
    // One block at the current level; the level to use next.
    int RecordResult(bool success, size_t length);
    // A failed block sent with the level: the level for sending it again.
    int RecordFailure(size_t length, int level);
    void ResetStats();

    // False when the file cannot be read whole (the table stays as it was where it was not read).
    bool LoadStats(const std::filesystem::path &file);
    bool SaveStats(const std::filesystem::path &file) const;
    std::array<uint8_t, kFileSize> bytes() const;
    void setBytes(std::span<const uint8_t> bytes);

    const Pair &pair(int level, int sizeClass) const { return m_pairs[size_t(level * kSizeClasses + sizeClass)]; }
    int score(int level, int sizeClass) const;
    int currentLevel() const { return m_level; }
    uint32_t recorded() const { return m_recorded; }
    uint16_t limit1 = 10, limit2 = 20;

private:
    int bestLevel(int sizeClass) const;
    std::array<Pair, kLevels * kSizeClasses> m_pairs{};
    uint32_t m_recorded = 0;
    int m_level = 0;
    uint16_t m_blockSize = 2027;
};

// The statistics file of a COM port in the user's data folder ("QWSCOM<n>.CFG").
std::filesystem::path SerialStatsFile(int port);

} // namespace transfer
