// The CD table of contents and disc information through a fake drive, and CD commands of the
// MCI channel on it.
#include "print/media/CdAudio.h"
#include "print/media/CMCIWnd.h"
#include "print/media/MciTime.h"
#include "print/media/MediaCodes.h"
#include "print/media/QtMciChannel.h"

#include "MediaPeers.h"

#include "platform/messagepump.h"

#include <gtest/gtest.h>

#include <array>

using namespace media;

namespace {

using mediatest::Drives;
using mediatest::FakeDrive;
using mediatest::threeTracks;

} // namespace

// The length field does not count its own two bytes: 2 bytes for the track range and 4 entries of
// 8 make 34, and the whole is 36. The lead-out is 50:10:74 plus 0:05:00, thus 50:15:74, and one
// frame more carries to 50:16:00 at 75 frames a second.
TEST(CdAudio, TableOfContentsBytes)
{
    FakeDrive drive(threeTracks());
    std::array<uint8_t, kCdTocSize> toc;
    ASSERT_TRUE(GetCDTOC(drive, toc));
    const std::vector<uint8_t> want = {
        0x00, 34, 1, 3,                               // length 34, tracks 1 to 3
        0, 0x10, 1, 0, 0, 0, 2, 0,                    // audio track 1 at 00:02:00
        0, 0x10, 2, 0, 0, 3, 2, 10,                   // audio track 2
        0, 0x14, 3, 0, 0, 50, 10, 74,                 // data track 3 at 50:10:74
        0, 0x14, 0xAA, 0, 0, 50, 16, 0,               // lead-out: + 0:05:00 + one frame
    };
    ASSERT_EQ(cdTocBytesForHost(toc), 36u);
    EXPECT_EQ(std::vector<uint8_t>(toc.begin(), toc.begin() + 36), want);
    // The array starts uninitialised, so this shows that GetCDTOC clears the part it does not
    // fill.
    EXPECT_TRUE(std::all_of(toc.begin() + 36, toc.end(), [](uint8_t b) { return b == 0; }));
}

TEST(CdAudio, NoDiscManyTracksAndTheDriveList)
{
    std::array<uint8_t, kCdTocSize> toc;
    // The drive has a track list but no disc, so the refusal must come from the missing disc.
    FakeDrive empty(threeTracks(), false);
    EXPECT_FALSE(GetCDTOC(empty, toc));
    EXPECT_EQ(GetCDInfo(empty, 100).tracks, 0u);

    std::vector<CdTrack> many;
    // The tracks are 10 seconds long, 750 frames each, and the first starts at frame 150, which is
    // 0:02:00.
    for (int i = 0; i < 120; ++i)
        many.push_back({uint8_t(i + 1), true, Msf::fromFrames(150 + uint32_t(i) * 750), {0, 10, 0}});
    FakeDrive full(many);
    ASSERT_TRUE(GetCDTOC(full, toc));
    // 804 bytes hold 100 entries: 99 tracks and the lead-out.
    EXPECT_EQ(toc[3], 99);
    EXPECT_EQ(cdTocBytesForHost(toc), kCdTocSize);
    // The lead-out is the hundredth entry, after the 4 header bytes and 99 entries of 8, and its
    // third byte holds the track number.
    EXPECT_EQ(toc[4 + 8 * 99 + 2], 0xAA);

    Drives drives;
    EXPECT_EQ(cdDriveList(drives), (std::vector<uint8_t>{1, 0, 'E'}));
}

TEST(CdAudio, DiscInformation)
{
    FakeDrive drive(threeTracks());
    const CdInfo info = GetCDInfo(drive, 100);
    EXPECT_EQ(info.tracks, 3u);
    // The drive's product name is longer than this and arrives cut to 19 characters.
    EXPECT_EQ(info.product.size(), 19u);
    EXPECT_EQ(info.upc, "0123456789012");
    ASSERT_EQ(info.lengths.size(), 2u) << "audio tracks only";
    // The track number is in the lowest byte, then minutes, seconds and frames: track 2 lasts
    // 47:08:64.
    EXPECT_EQ(info.lengths[1], 2u | 47u << 8 | 8u << 16 | 64u << 24);
    // The second argument limits the number of lengths, here to one of the two audio tracks.
    EXPECT_EQ(GetCDInfo(drive, 1).lengths.size(), 1u);
}

// Drives makes a new FakeDrive at each opening, so what the drive was told is read from static
// members that outlive the object.
TEST(CdAudio, DoorAndTracksThroughTheMciChannel)
{
    Drives drives;
    mediatest::PumpingShell shell;
    QtMciChannel channel(drives);
    CMCIWnd wnd(channel, shell);
    ASSERT_TRUE(wnd.SetCDDoor('E', true, 3)) << wnd.lastError();
    ASSERT_TRUE(wnd.SetCDDoor('E', false, 3));
    EXPECT_EQ(FakeDrive::doors, (std::vector<bool>{true, false}));
    EXPECT_FALSE(wnd.SetCDDoor('F', true, 3));
    EXPECT_EQ(wnd.lastError().rfind("MCI Error=" + std::to_string(kMciErrInvalidDeviceName) + ":", 0), 0u)
        << wnd.lastError();

    uint32_t n = 0;
    ASSERT_TRUE(wnd.PlayCDTrack(&n, 'E', nullptr, 2, 3)) << wnd.lastError();
    // Playing from 2 to 3 ends where track 3 starts: 3:02:10 plus the length 47:08:64 is 50:10:74.
    const std::pair<uint32_t, uint32_t> track2{Msf{3, 2, 10}.totalFrames(), Msf{50, 10, 74}.totalFrames()};
    EXPECT_EQ(FakeDrive::played, track2);
    // The drive stands in track 1: the length is that track's, not the disc's.
    std::vector<uint32_t> info(3);
    ASSERT_TRUE(wnd.GetTrackInfo(n, kTrackLength | kTrackState, info));
    EXPECT_EQ(info[0], packTmsf(0, 3, 0, 10).value);
    EXPECT_EQ(info[1], kStatePlaying);
    EXPECT_FALSE(wnd.PlayCDTrack(&n, 'E', nullptr, 3, 0)) << "the drive plays already";
    ASSERT_TRUE(wnd.CloseMedia(n));
    // The item goes with the stop's notification.
    platform::pumpUntil([&] { return wnd.items().empty(); }, std::chrono::milliseconds(2000));
    ASSERT_TRUE(wnd.PlayCDTrack(&n, 'E', nullptr, 3, 0)) << wnd.lastError();
    // An end track of 0 plays to the end of the disc: track 3 starts at 50:10:74 and lasts
    // 0:05:00. This is one frame before the lead-out in the table of contents.
    EXPECT_EQ(FakeDrive::played.second, (Msf{50, 15, 74}.totalFrames())) << "the last track plays to the end";
}
