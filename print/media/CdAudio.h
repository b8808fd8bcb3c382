// Audio CDs: the drive behind an interface (Linux cdrom ioctls in LinuxCdDrive, a fake in the
// tests), the host's table of contents and the sound dialog's disc information built from it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace media {

struct Msf {
    uint8_t minutes = 0, seconds = 0, frames = 0; // 75 frames a second
    uint32_t totalFrames() const { return (uint32_t(minutes) * 60 + seconds) * 75 + frames; }
    static Msf fromFrames(uint32_t frames);
};

struct CdTrack {
    uint8_t number = 0;
    bool audio = true;
    Msf start;
    Msf length;
};

class CdDrive {
public:
    virtual ~CdDrive() = default;
    virtual bool mediaPresent() = 0;
    // The disc's tracks in order; none when it cannot be read.
    virtual std::optional<std::vector<CdTrack>> tracks() = 0;
    virtual bool setDoor(bool open) = 0;
    virtual bool playMsf(Msf from, Msf to) = 0;
    virtual bool pause() = 0;
    virtual bool resume() = 0;
    virtual bool stop() = 0;
    // Where the drive is playing; none when it is not.
    virtual std::optional<Msf> position() = 0;
    virtual bool playing() = 0;
    virtual std::string product() = 0;
    virtual std::string upc() = 0;
};

// The CD drives of the machine by drive letter. Linux has no letters: the drives /dev/sr0,
// /dev/sr1 ... answer as D:, E: ..., the letters a Windows PC with one hard disk gives.
class CdDrives {
public:
    virtual ~CdDrives() = default;
    virtual std::string letters() = 0;
    virtual std::unique_ptr<CdDrive> open(char letter) = 0;
};
std::unique_ptr<CdDrives> systemCdDrives();

inline constexpr size_t kCdTocSize = 804;
// The 804 bytes hold 100 entries, the lead-out among them.
inline constexpr size_t kMaxCdTocTracks = 99;
inline constexpr size_t kMaxCdTracks = 100;

// The Windows layout of a CD table of contents: big-endian length, first and last track, and
// one 8-byte entry per track plus the lead-out. False when there is no disc.
bool GetCDTOC(CdDrive &drive, std::array<uint8_t, kCdTocSize> &toc);
// How many bytes of the table of contents the host receives: its length field + 2.
size_t cdTocBytesForHost(const std::array<uint8_t, kCdTocSize> &toc);

// The drive list record of cwGetCd: a 16-bit count and one letter per drive.
std::vector<uint8_t> cdDriveList(CdDrives &drives);

struct CdInfo {
    std::string upc, identity, product; // each at most 19 characters
    std::vector<uint32_t> lengths;      // packed track/minutes/seconds/frames of the audio tracks
    uint32_t tracks = 0;
};
// The disc's texts and the lengths of its audio tracks, at most `capacity`; 0 tracks when the
// disc cannot be read.
CdInfo GetCDInfo(CdDrive &drive, size_t capacity);

} // namespace media
