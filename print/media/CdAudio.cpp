/*
 * Turns what a CdDrive reports into the host's table of contents, the drive list record and the
 * sound dialog's disc information. GetCDTOC writes the table through putEntry, and
 * cdTocBytesForHost later reads the length field from it, so both must agree on the layout. Both
 * disc readers ask for the medium before the tracks, and nothing is kept between calls.
 */
#include "print/media/CdAudio.h"

#include "print/media/MediaText.h"

#include "platform/bytes.h"

#include <algorithm>

namespace media {

namespace {

constexpr uint8_t kControlAudio = 0x10;
constexpr uint8_t kControlData = 0x14;
constexpr uint8_t kLeadOut = 0xAA;
constexpr size_t kInfoText = 19;

void putEntry(std::array<uint8_t, kCdTocSize> &toc, size_t k, uint8_t control, uint8_t number, Msf at)
{
    uint8_t *e = &toc[4 + 8 * k];
    e[1] = control;
    e[2] = number;
    e[5] = at.minutes;
    e[6] = at.seconds;
    e[7] = at.frames;
}

} // namespace

Msf Msf::fromFrames(uint32_t frames)
{
    // Minutes are held at 255 because the 8-bit cast would wrap; seconds and frames are remainders
    // and fit. 10000 frames give 2:13:25.
    const uint32_t minutes = std::min<uint32_t>(frames / 75 / 60, 255);
    return {uint8_t(minutes), uint8_t(frames / 75 % 60), uint8_t(frames % 75)};
}

bool GetCDTOC(CdDrive &drive, std::array<uint8_t, kCdTocSize> &toc)
{
    toc.fill(0);
    if (!drive.mediaPresent())
        return false;
    const auto tracks = drive.tracks();
    if (!tracks)
        return false;
    const size_t count = std::min(tracks->size(), kMaxCdTocTracks);
    if (count == 0)
        return true;
    for (size_t k = 0; k < count; ++k) {
        const CdTrack &t = (*tracks)[k];
        putEntry(toc, k, t.audio ? kControlAudio : kControlData, t.number, t.start);
    }
    toc[2] = (*tracks)[0].number;
    toc[3] = (*tracks)[count - 1].number;
    const CdTrack &last = (*tracks)[count - 1];
    // The lead-out follows the last track. A track list's last length ends one frame before it,
    // hence the 1: start 10000 and length 9999 give 20000.
    putEntry(toc, count, kControlData, kLeadOut,
             Msf::fromFrames(last.start.totalFrames() + last.length.totalFrames() + 1));
    // The length leaves out its own two bytes: ten tracks give 8 * 11 + 2 = 90, and
    // cdTocBytesForHost adds the 2 back for 92.
    const uint16_t length = uint16_t(8 * (count + 1) + 2);
    toc[0] = uint8_t(length >> 8);
    toc[1] = uint8_t(length);
    return true;
}

size_t cdTocBytesForHost(const std::array<uint8_t, kCdTocSize> &toc)
{
    return std::min<size_t>(size_t(toc[0] << 8 | toc[1]) + 2, kCdTocSize);
}

std::vector<uint8_t> cdDriveList(CdDrives &drives)
{
    const std::string letters = drives.letters();
    std::vector<uint8_t> out;
    platform::LeWriter w(out);
    w.u16(uint16_t(letters.size()));
    w.bytes(std::span(reinterpret_cast<const uint8_t *>(letters.data()), letters.size()));
    return out;
}

CdInfo GetCDInfo(CdDrive &drive, size_t capacity)
{
    CdInfo info;
    if (!drive.mediaPresent())
        return info;
    info.product = drive.product().substr(0, kInfoText);
    info.upc = drive.upc().substr(0, kInfoText);
    const auto tracks = drive.tracks();
    if (!tracks)
        return info;
    // The disc's identity: its length in frames, as a hexadecimal text.
    if (!tracks->empty()) {
        const CdTrack &last = tracks->back();
        info.identity = format("%x", last.start.totalFrames() + last.length.totalFrames()).substr(0, kInfoText);
    }
    info.tracks = uint32_t(std::min(tracks->size(), kMaxCdTracks));
    // Data tracks count in `tracks` but add no length, so `lengths` can be shorter even below
    // `capacity`.
    for (const CdTrack &t : *tracks) {
        if (info.lengths.size() >= capacity)
            break;
        if (t.audio)
            info.lengths.push_back(uint32_t(t.number) | uint32_t(t.length.minutes) << 8 |
                                   uint32_t(t.length.seconds) << 16 | uint32_t(t.length.frames) << 24);
    }
    return info;
}

} // namespace media
