// The capture of frames and films; see CVideoCapture.h.
#include "print/video/CVideoCapture.h"

#include "platform/atomicfile.h"
#include "platform/pathchecks.h"
#include "bitmap/CDib.h"
#include "print/image/PictureFile.h"
#include "support/AuxPaths.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <unistd.h>

namespace video {

namespace {

// Stores single frames and builds films from a video source. VideoCapture splits requests by
// flags: SaveFrame encodes one frame and writes it at once, while CaptureToFile keeps a film open
// across calls through m_film and the two file names. CaptureFrame opens the film at its first
// frame, and EndCapture closes it, sends it when a host name is set, and clears the names.
// Requests need a successful Connect first.
constexpr uint16_t kFormatFlags = CVideoCapture::kBmp | CVideoCapture::kJpeg | CVideoCapture::kNeither;

// A format flag outranks the name: kJpeg with a name ending in .bmp gives a JPEG. kNeither stops
// the name from deciding, so neither format is found.
bool isBmpTarget(const std::string &name, uint16_t flags)
{
    return (flags & CVideoCapture::kBmp) || (!(flags & kFormatFlags) && IsBMP(name));
}

bool isJpgTarget(const std::string &name, uint16_t flags)
{
    return (flags & CVideoCapture::kJpeg) || (!(flags & kFormatFlags) && IsJPG(name));
}

// Writes a new file: created here, never over another file or through a link.
bool writeNew(const std::filesystem::path &file, std::span<const uint8_t> bytes, std::string &error)
{
    const int fd = platform::CreateNewFile(file);
    if (fd < 0) {
        error = file.string() + ": " + std::strerror(errno);
        return false;
    }
    // write() may take fewer bytes than offered, so the loop goes on from where the last call
    // stopped.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    // The file counts as written once fsync has succeeded; otherwise the partial file is removed
    // below.
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        error = file.string() + ": cannot be written";
        std::filesystem::remove(file);
    }
    return ok;
}

} // namespace

CVideoCapture::CVideoCapture(VideoSource &source, CaptureHost &host, std::filesystem::path captureFolder)
    : m_source(source), m_host(host), m_captureFolder(std::move(captureFolder))
{
}

// An open film is finished before the device is released, and this may still send it to the host.
// Both the source and the host must therefore outlive this object.
CVideoCapture::~CVideoCapture()
{
    if (m_film)
        EndCapture();
    if (m_bConnected)
        m_source.Disconnect();
}

// Returns false so that callers can report and leave in one statement. A later success does not
// clear the text, so read Error() after a failure.
bool CVideoCapture::Fail(const std::string &why)
{
    m_strError = why;
    return false;
}

bool CVideoCapture::Connect(unsigned driver)
{
    m_bConnected = m_source.Connect(driver);
    if (!m_bConnected)
        return Fail("capture driver " + std::to_string(driver) + " is not there");
    // Connecting resets the preview rate, so a rate of the caller's own must be set after Connect.
    m_wPreviewRate = kDefaultPreviewRate;
    return SetPreview(true);
}

bool CVideoCapture::SetPreview(bool on)
{
    if (!m_bConnected)
        return false;
    m_bPreview = on;
    return true;
}

bool CVideoCapture::Allowed(Requester from)
{
    if (!m_bConnected)
        return Fail("no capture device is connected");
    // The device is checked first, so the host permission is not asked for when there is no camera
    // to use. A user's request needs no such permission.
    if (from == Requester::Host && !m_host.AllowCamera())
        return Fail("the camera is not allowed for the host");
    return true;
}

std::optional<std::filesystem::path> CVideoCapture::NewCaptureFile(const char *extension)
{
    std::error_code ec;
    std::filesystem::create_directories(m_captureFolder, ec);
    std::filesystem::permissions(m_captureFolder, std::filesystem::perms::owner_all, ec);
    std::random_device random;
    char name[32];
    // The name takes 3 + 16 + 4 characters and the terminator, 24 of the 32 bytes, with the
    // four-character extensions used here.
    std::snprintf(name, sizeof name, "qwb%08x%08x%s", random(), random(), extension);
    const std::filesystem::path file = m_captureFolder / name;
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    if (std::filesystem::exists(std::filesystem::symlink_status(file)))
        return std::nullopt;
    return file;
}

bool CVideoCapture::VideoCapture(const std::string &fileName, uint16_t flags, uint16_t value, Requester from)
{
    if (flags & (kAddFrame | kCloseFilm | kRecord))
        return CaptureToFile(fileName, flags, value, from);
    return SaveFrame(fileName, flags, from);
}

bool CVideoCapture::SaveFrame(const std::string &fileName, uint16_t flags, Requester from)
{
    if (fileName.empty())
        return Fail("no file name");
    // When both format flags are set, BMP wins. Name and format are settled before Allowed, so an
    // unusable request does not lead to a permission question.
    const bool bmp = isBmpTarget(fileName, flags), jpeg = !bmp && isJpgTarget(fileName, flags);
    // A frame with no format named has nothing to be stored as.
    if (!bmp && !jpeg)
        return Fail(fileName + ": neither a BMP nor a JPEG frame was asked for");
    if (!Allowed(from))
        return false;
    const QImage frame = m_source.CurrentFrame();
    if (frame.isNull())
        return Fail("the device gave no frame");
    const print::CDib dib(frame, 24);
    std::vector<uint8_t> bytes;
    if (bmp) {
        bytes.assign(dib.Block().begin(), dib.Block().end());
    } else if (!print::EncodeJpeg(dib, kJpegQuality, bytes, m_strError)) {
        return false;
    }
    // Both conditions are needed: a host request carrying kLocal still ends in the capture folder.
    if (from == Requester::User && (flags & kLocal)) {
        // The user chose this file in a save dialog that asked before replacing it.
        try {
            platform::saveFileAtomically(fileName,
                                         std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
        } catch (const platform::FileSaveError &e) {
            return Fail(e.what());
        }
        return true;
    }
    const auto local = NewCaptureFile(bmp ? ".bmp" : ".jpg");
    if (!local)
        return Fail("no capture file can be made in " + m_captureFolder.string());
    if (!writeNew(*local, bytes, m_strError))
        return false;
    return m_host.TransferFile(*local, fileName);
}

// Adds a frame to a film, records a timed one or closes it. The name matters while no film is
// open; further frames go to the open film whatever name comes with them.
bool CVideoCapture::CaptureToFile(const std::string &fileName, uint16_t flags, uint16_t value, Requester from)
{
    if (m_film && (flags & kRecord) && !(flags & kAddFrame))
        EndCapture();
    if (!m_film && (flags & (kAddFrame | kRecord)) && !fileName.empty()) {
        if (!Allowed(from))
            return false;
        if (from == Requester::User && (flags & kLocal)) {
            m_strLocalFile = fileName;
            m_strHostFile.clear();
        } else {
            const auto local = NewCaptureFile(".avi");
            if (!local)
                return Fail("no capture file can be made in " + m_captureFolder.string());
            m_strLocalFile = *local;
            m_strHostFile = fileName;
        }
    }
    bool ok = true;
    // kCloseFilm outranks the other two: 0x60 closes an open film without adding a frame.
    // kAddFrame outranks kRecord: 0xA0 adds one frame and leaves the film open.
    if (!(flags & kCloseFilm)) {
        if (m_strLocalFile.empty())
            return Fail("no film is open");
        if (flags & kAddFrame)
            ok = CaptureFrame();
        else if (flags & kRecord)
            ok = RecordSequence(value);
    }
    // EndCapture stands before ok so that it runs even after a failed recording; the frames stored
    // until then are still closed into a film and handed on.
    if ((flags & kCloseFilm) || ((flags & kRecord) && !(flags & kAddFrame)))
        ok = EndCapture() && ok;
    return ok;
}

bool CVideoCapture::CaptureFrame()
{
    const QImage frame = m_source.CurrentFrame();
    if (frame.isNull())
        return Fail("the device gave no frame");
    // The film is opened here because its width and height come from the first frame.
    if (!m_film) {
        m_film = std::make_unique<media::MjpegAviWriter>();
        // The interval in milliseconds becomes frames per second: 33 gives 30. An interval over
        // 1000 would give 0, so Open gets at least 1.
        const unsigned rate = 1000 / std::max(1u, m_wPreviewRate);
        if (!m_film->Open(m_strLocalFile, uint32_t(frame.width()), uint32_t(frame.height()), std::max(1u, rate))) {
            // The text must be copied before reset() destroys the writer that holds it.
            m_strError = m_film->Error();
            m_film.reset();
            m_strLocalFile.clear();
            return false;
        }
    }
    std::vector<uint8_t> jpeg;
    if (!print::EncodeJpeg(print::CDib(frame, 24), kJpegQuality, jpeg, m_strError))
        return false;
    if (!m_film->AddFrame(jpeg))
        return Fail(m_film->Error());
    return true;
}

bool CVideoCapture::RecordSequence(unsigned seconds)
{
    if (m_film)
        return true;
    if (!m_host.ConfirmRecording(seconds))
        return Fail("the user did not start the recording");
    // Widened to 64 bits before multiplying, so long recordings cannot overflow. The end is fixed
    // at the start, so slow frames reduce their number and not the recording time.
    const uint64_t start = m_host.NowMs(), end = start + uint64_t(seconds) * 1000;
    for (uint64_t now = start; now < end; now = m_host.NowMs()) {
        if (!CaptureFrame())
            return false;
        m_host.WaitMs(m_wPreviewRate);
    }
    return true;
}

bool CVideoCapture::EndCapture()
{
    if (!m_film)
        return Fail("no film is open");
    bool ok = m_film->Close();
    if (!ok)
        m_strError = m_film->Error();
    m_film.reset();
    // Sent after Close, when the film is complete. A user's local film has an empty host name and
    // stays where it is.
    if (ok && !m_strHostFile.empty())
        ok = m_host.TransferFile(m_strLocalFile, m_strHostFile);
    m_strLocalFile.clear();
    m_strHostFile.clear();
    return ok;
}

} // namespace video
