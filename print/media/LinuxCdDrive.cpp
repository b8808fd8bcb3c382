// The CD drives of a Linux machine through the cdrom ioctls (linux/cdrom.h).
#include "print/media/CdAudio.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace media {

namespace {

// The first letter a CD drive gets on a PC with one hard disk (C:).
constexpr char kFirstCdLetter = 'D';
// D is the fourth letter, so 23 drives fit up to Z.
constexpr int kMaxDrives = 26 - (kFirstCdLetter - 'A');

std::string devicePath(int index) { return "/dev/sr" + std::to_string(index); }

Msf toMsf(const cdrom_msf0 &m) { return {m.minute, m.second, m.frame}; }

// Owns one open device descriptor until destruction and asks the kernel through it. A failed ioctl
// comes back as false, none or an empty text, never as an exception.
class LinuxCdDrive final : public CdDrive {
public:
    explicit LinuxCdDrive(int fd) : m_fd(fd) {}
    ~LinuxCdDrive() override { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    LinuxCdDrive(const LinuxCdDrive &) = delete;
    LinuxCdDrive &operator=(const LinuxCdDrive &) = delete;

    bool mediaPresent() override { return ::ioctl(m_fd, CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_DISC_OK; }

    std::optional<std::vector<CdTrack>> tracks() override
    {
        cdrom_tochdr hdr{};
        // A first track of 0, or a last one below the first, is treated like a table that cannot
        // be read.
        if (::ioctl(m_fd, CDROMREADTOCHDR, &hdr) != 0 || hdr.cdth_trk0 == 0 || hdr.cdth_trk1 < hdr.cdth_trk0)
            return std::nullopt;
        std::vector<CdTrack> out;
        std::vector<uint32_t> starts;
        // The loop goes one step past the last track to fetch the lead-out: for tracks 1 to 3, n =
        // 4 asks for it. So `starts` ends up one longer than `out`, and starts[i + 1] below exists
        // for the last track too.
        for (int n = hdr.cdth_trk0; n <= hdr.cdth_trk1 + 1; ++n) {
            cdrom_tocentry e{};
            e.cdte_track = uint8_t(n <= hdr.cdth_trk1 ? n : CDROM_LEADOUT);
            e.cdte_format = CDROM_MSF;
            // One unreadable entry drops the whole list, since the lengths depend on neighbouring
            // starts.
            if (::ioctl(m_fd, CDROMREADTOCENTRY, &e) != 0)
                return std::nullopt;
            starts.push_back(toMsf(e.cdte_addr.msf).totalFrames());
            if (n <= hdr.cdth_trk1)
                out.push_back({uint8_t(n), !(e.cdte_ctrl & CDROM_DATA_TRACK), toMsf(e.cdte_addr.msf), {}});
        }
        // A track runs to the next one's start; the last one ends a frame before the lead-out.
        for (size_t i = 0; i < out.size(); ++i) {
            // With a start of 10000 and the lead-out at 20000, the last track gets 9999 frames;
            // GetCDTOC counts on this missing frame.
            const uint32_t next = starts[i + 1] - (i + 1 == out.size() ? 1 : 0);
            // An end that is not past the start gives length 0, where the unsigned subtraction
            // would wrap.
            out[i].length = Msf::fromFrames(next > starts[i] ? next - starts[i] : 0);
        }
        return out;
    }

    bool setDoor(bool open) override
    {
        return ::ioctl(m_fd, open ? CDROMEJECT : CDROMCLOSETRAY, 0) == 0;
    }
    bool playMsf(Msf from, Msf to) override
    {
        cdrom_msf m{from.minutes, from.seconds, from.frames, to.minutes, to.seconds, to.frames};
        return ::ioctl(m_fd, CDROMPLAYMSF, &m) == 0;
    }
    bool pause() override { return ::ioctl(m_fd, CDROMPAUSE) == 0; }
    bool resume() override { return ::ioctl(m_fd, CDROMRESUME) == 0; }
    bool stop() override { return ::ioctl(m_fd, CDROMSTOP) == 0; }
    std::optional<Msf> position() override
    {
        cdrom_subchnl s{};
        s.cdsc_format = CDROM_MSF;
        if (::ioctl(m_fd, CDROMSUBCHNL, &s) != 0)
            return std::nullopt;
        return toMsf(s.cdsc_absaddr.msf);
    }
    bool playing() override
    {
        cdrom_subchnl s{};
        s.cdsc_format = CDROM_MSF;
        // A failed query counts as not playing, and so does a paused disc.
        return ::ioctl(m_fd, CDROMSUBCHNL, &s) == 0 && s.cdsc_audiostatus == CDROM_AUDIO_PLAY;
    }
    std::string product() override { return "CD-ROM"; }
    std::string upc() override
    {
        cdrom_mcn mcn{};
        if (::ioctl(m_fd, CDROM_GET_MCN, &mcn) != 0)
            return {};
        // Reading stops at the terminator or after 13 characters, so a number that fills all 13
        // needs no terminator.
        return std::string(reinterpret_cast<const char *>(mcn.medium_catalog_number),
                           ::strnlen(reinterpret_cast<const char *>(mcn.medium_catalog_number), 13));
    }

private:
    int m_fd;
};

class LinuxCdDrives final : public CdDrives {
public:
    std::string letters() override
    {
        std::string out;
        // Every index is tried because the device numbers may have gaps: sr0 and sr2 alone give
        // "DF", and open() maps F back to sr2.
        for (int i = 0; i < kMaxDrives; ++i)
            if (std::filesystem::exists(devicePath(i)))
                out += char(kFirstCdLetter + i);
        return out;
    }
    std::unique_ptr<CdDrive> open(char letter) override
    {
        // Clearing bit 0x20 turns a lower-case letter into its capital, so 'd' and 'D' both give
        // index 0. Other characters that land outside 0 to 22 are turned away below.
        const int index = (letter & ~0x20) - kFirstCdLetter;
        if (index < 0 || index >= kMaxDrives)
            return nullptr;
        // O_NONBLOCK lets the drive open with no disc in it, so that mediaPresent() and setDoor()
        // can work on an empty drive.
        const int fd = ::open(devicePath(index).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        return std::make_unique<LinuxCdDrive>(fd);
    }
};

} // namespace

std::unique_ptr<CdDrives> systemCdDrives() { return std::make_unique<LinuxCdDrives>(); }

} // namespace media
