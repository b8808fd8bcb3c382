/*
 * Keeps counts of good and failed blocks per level and size class, and scores each pair to choose
 * how the next blocks are sent. Results are booked under the current level, which the choosing
 * methods also change, so a result must be recorded before another choice is made, or its level
 * passed to RecordFailure. The whole table travels through a fixed 128-byte form when loaded or
 * saved.
 */
#include "transfer/SerialBlockStats.h"

#include "platform/bytes.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace transfer {

int SerialBlockStats::SizeClass(size_t length)
{
    return length < 128 ? 0 : length < 256 ? 1 : length < 512 ? 2 : length < 1024 ? 3 : 4;
}

int SerialBlockStats::score(int level, int sizeClass) const
{
    const Pair &p = pair(level, sizeClass);
    const unsigned total = unsigned(p.good) + p.failed;
    // Up to limit1 blocks a pair counts as perfect, so untried levels get a chance. With the
    // default limits, 18 good and 2 failed at level 1, class 4 score 90 + 20 - 25 - 20 = 65.
    const unsigned percent = total <= limit1 ? 100 : p.good * 100u / total;
    if (percent == 0)
        return 0;
    return std::max(0, int(percent) + 5 * sizeClass - 25 - int(limit2) * level);
}

int SerialBlockStats::bestLevel(int sizeClass) const
{
    int best = 0, bestScore = 0;
    for (int level = 0; level < kLevels; ++level) {
        const int s = score(level, sizeClass);
        if (s > bestScore) {
            best = level, bestScore = s;
        } else if (bestScore > 0) {
            // The climb ends at the first level that does not beat a positive best. If level 0 of
            // class 4 falls to 50 percent it scores 45, untried level 1 scores 75 and level 2 only
            // 55, so level 1 is taken.
            break;
        }
    }
    return best;
}

int SerialBlockStats::GetLevelForSize(size_t length) { return m_level = bestLevel(SizeClass(length)); }

uint16_t SerialBlockStats::ComputeBlockSize()
{
    int winner = 4, winnerLevel = 0, winnerScore = -1;
    for (int c = 4; c >= 0; --c) {
        const int level = bestLevel(c);
        const int s = score(level, c);
        // Classes run from large to small and only a higher score wins, so a tie keeps the larger
        // block.
        if (s > winnerScore)
            winner = c, winnerLevel = level, winnerScore = s;
    }
    if (winnerScore <= 0)
        winner = 4, winnerLevel = 0;
    m_level = winnerLevel;
    // Class 0 gives 128 - 21 = 107 and class 4 gives 2048 - 21 = 2027; each size falls in its own
    // class under SizeClass.
    return m_blockSize = uint16_t(128 * (1 << winner) - 21);
}

int SerialBlockStats::RecordResult(bool success, size_t length)
{
    // A full record is frozen: nothing more is counted and the level stays.
    if (m_recorded >= kMaxRecorded)
        return m_level;
    ++m_recorded;
    Pair &p = m_pairs[size_t(m_level * kSizeClasses + SizeClass(length))];
    if (success) {
        p.good = uint16_t(std::min<unsigned>(p.good + 1u, 0xFFFF));
        return m_level;
    }
    p.failed = uint16_t(std::min<unsigned>(p.failed + 1u, 0xFFFF));
    // ComputeBlockSize overwrites m_level, so the level the block was sent with is saved first;
    // the retry goes one above it, up to the last.
    const int sentWith = m_level;
    ComputeBlockSize();
    return m_level = std::min(sentWith + 1, kLevels - 1);
}

int SerialBlockStats::RecordFailure(size_t length, int level)
{
    // The level becomes part of an array index in RecordResult, so it is forced into range.
    m_level = std::clamp(level, 0, kLevels - 1);
    return RecordResult(false, length);
}

void SerialBlockStats::ResetStats()
{
    // The limits and the current level are left as they are.
    m_pairs.fill({});
    m_recorded = 0;
}

std::array<uint8_t, SerialBlockStats::kFileSize> SerialBlockStats::bytes() const
{
    std::array<uint8_t, kFileSize> out{};
    // The 30 pairs take 4 bytes each, filling bytes 0 to 119; the limits and the count follow.
    for (size_t i = 0; i < m_pairs.size(); ++i) {
        platform::storeLe16(&out[i * 4], m_pairs[i].good);
        platform::storeLe16(&out[i * 4 + 2], m_pairs[i].failed);
    }
    platform::storeLe16(&out[120], limit1);
    platform::storeLe16(&out[122], limit2);
    platform::storeLe32(&out[124], m_recorded);
    return out;
}

void SerialBlockStats::setBytes(std::span<const uint8_t> b)
{
    // A short file fills what it holds: whole pairs, then the limits and the count.
    for (size_t i = 0; i < m_pairs.size() && i * 4 + 4 <= b.size(); ++i)
        m_pairs[i] = {platform::loadLe16(&b[i * 4]), platform::loadLe16(&b[i * 4 + 2])};
    if (b.size() >= 122)
        limit1 = platform::loadLe16(&b[120]);
    if (b.size() >= 124)
        limit2 = platform::loadLe16(&b[122]);
    if (b.size() >= 128)
        m_recorded = std::min(platform::loadLe32(&b[124]), kMaxRecorded);
}

bool SerialBlockStats::LoadStats(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::array<uint8_t, kFileSize> b{};
    in.read(reinterpret_cast<char *>(b.data()), b.size());
    // Only the bytes really read are passed on, so the zero padding of a short file does not
    // overwrite counts.
    setBytes(std::span(b).first(size_t(in.gcount())));
    return in.gcount() == std::streamsize(kFileSize);
}

bool SerialBlockStats::SaveStats(const std::filesystem::path &file) const
{
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // O_NOFOLLOW makes the open fail if the file name itself is a symbolic link. An error from
    // creating the folder shows up here as well.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const auto b = bytes();
    const bool ok = ::write(fd, b.data(), b.size()) == ssize_t(b.size());
    // The close comes first in the test so that it runs even after a short write.
    return ::close(fd) == 0 && ok;
}

std::filesystem::path SerialStatsFile(int port)
{
    // The user's data folder: what the program writes of its own lives there, not beside it.
    return platform::paths::userDataDir() / ("QWSCOM" + std::to_string(port) + ".CFG");
}

} // namespace transfer
