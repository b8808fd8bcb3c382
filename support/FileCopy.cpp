// File copy and comparison; see FileCopy.h.
#include "support/FileCopy.h"

#include "support/AuxFormat.h"
#include "support/CMsgDlg.h"
#include "support/CallerWindow.h"
#include "support/DialogStrings.h"
#include "support/LibraryBoxes.h"
#include "support/MsgBoxes.h"
#include "support/TickSource.h"

#include "platform/filedescriptor.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using support::dialogs::fill;

// Copies and compares regular files in blocks of up to 1 MiB at explicit offsets, with an optional
// progress box. Both loops ask nextData where data continues, then either move past a hole or
// handle one block, and let the box take input between blocks. AuxCopyFile first settles whether
// the target may be replaced, and opens it for writing only once the source is open and known to
// be a different file. Where no window can be shown OpenFileProgressBox gives null, and CmpFiles
// then runs without progress or cancel.
constexpr size_t kBlock = 1 << 20;
constexpr unsigned kCopyAnimation = 230;
constexpr unsigned kCopyTemplate = 30732;

using platform::Fd;

// The size of an existing regular file; 0 for a missing or empty one.
uint64_t existingSize(const std::string &path)
{
    struct stat st {};
    // A directory, a device and a failed stat give 0 as well.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
}

// The next offset at or after pos that holds data; size when only a hole follows.
uint64_t nextData(int fd, uint64_t pos, uint64_t size)
{
    // This moves the descriptor's own offset, which does not matter here because pread is told its
    // offset on each call.
    const off_t data = ::lseek(fd, off_t(pos), SEEK_DATA);
    if (data < 0)
        return errno == ENXIO ? size : pos; // ENXIO: a hole up to the end; else no hole support
    return uint64_t(data);
}

// True only when the whole length was read. pread may deliver less than asked, so the loop goes on
// from where it stopped; reaching the end of the file early, as when it shrank meanwhile, is a
// failure.
bool readFull(int fd, uint8_t *buffer, size_t length, uint64_t offset)
{
    while (length) {
        const ssize_t got = ::pread(fd, buffer, length, off_t(offset));
        // A signal came before any byte was read; the same request is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        length -= size_t(got);
        offset += uint64_t(got);
    }
    return true;
}

bool writeFull(int fd, const uint8_t *buffer, size_t length, uint64_t offset)
{
    while (length) {
        // A short write is continued: if 600000 of 1048576 bytes went out, the next call writes
        // the other 448576 at an offset 600000 further on.
        const ssize_t put = ::pwrite(fd, buffer, length, off_t(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        buffer += put;
        length -= size_t(put);
        offset += uint64_t(put);
    }
    return true;
}

void report(unsigned flags, const std::string &text)
{
    if (flags & _COPY_SHOW_ERRORS)
        DLL_MessageBox(text, msgbox::kOk);
}

// Lets the box's Cancel button be pressed between blocks.
void keepResponsive()
{
    if (support::CanShowWindows())
        QCoreApplication::processEvents();
}

} // namespace

std::unique_ptr<CMsgDlg> OpenFileProgressBox(const char *title, int *cancelled, const std::string &first,
                                             uint64_t size, const std::string &second)
{
    if (!support::CanShowWindows())
        return nullptr;
    // The switch is static and so not tied to one box; it is on only while this one is
    // constructed.
    CMsgDlg::SetDLL_Resources(true);
    auto box = std::make_unique<CMsgDlg>(kCopyTemplate, title, nullptr, true, true, 0, cancelled, nullptr, nullptr,
                                         nullptr, true, true, 0, 0);
    CMsgDlg::SetDLL_Resources(false);
    ShowFileProgressTexts(*box, first, size, second);
    return box;
}

void ShowFileProgressTexts(CMsgDlg &box, const std::string &first, uint64_t size, const std::string &second)
{
    box.DispMsg(first + " [" + FormatSize("bytes", size, 0, true) + "]", 0);
    box.DispMsg(second, 1);
    box.DispMsg("", 2);
    box.DispMsg("", 3);
    box.Animate(kCopyAnimation);
}

bool FileProgress(CMsgDlg &box, const int &cancelled, uint64_t start, uint64_t done, uint64_t all)
{
    // Events come first, so that a waiting press of Cancel has reached the flag behind cancelled
    // before it is tested.
    keepResponsive();
    if (cancelled)
        return false;
    box.ReportProgress(done, all);
    box.Time2Go(start, all, done, false);
    return true;
}

bool CmpFiles(std::string_view firstName, std::string_view secondName)
{
    const std::string first(firstName), second(secondName);
    const uint64_t size = existingSize(first);
    if (size == 0 || existingSize(second) != size)
        return false;
    const Fd a(::open(first.c_str(), O_RDONLY | O_CLOEXEC)), b(::open(second.c_str(), O_RDONLY | O_CLOEXEC));
    if (!a || !b)
        return false;

    // Declared before the box, which is given its address, so that it is destroyed after the box.
    int cancelled = 0;
    const std::unique_ptr<CMsgDlg> box = OpenFileProgressBox("File Comparer", &cancelled, first, size, second);

    const uint64_t start = support::TickCount();
    std::vector<uint8_t> left(kBlock), right(kBlock);
    bool same = true;
    uint64_t pos = 0;
    while (pos < size && same) {
        // Where both files have a hole, both read as zeros: skip it.
        const uint64_t skip = std::min(nextData(a.get(), pos, size), nextData(b.get(), pos, size));
        // The smaller offset decides: with data from 4 MiB in one file and from 6 MiB in the
        // other, only 4 MiB are skipped, as the next bytes may differ. Going round again tests pos
        // against size before a block is read.
        if (skip > pos) {
            pos = skip;
            continue;
        }
        const size_t length = size_t(std::min<uint64_t>(kBlock, size - pos));
        // A read error counts as a difference, and memcmp runs only when both blocks are complete.
        same = readFull(a.get(), left.data(), length, pos) && readFull(b.get(), right.data(), length, pos) &&
               std::memcmp(left.data(), right.data(), length) == 0;
        pos += length;
        if (box && !FileProgress(*box, cancelled, start, pos, size))
            break;
    }
    if (box)
        box->StopAnimate();
    // A cancel after an equal block leaves same true, so the flag has to be tested too.
    return same && !cancelled;
}

bool AuxCopyFile(std::string_view sourceName, std::string_view targetName, CMsgDlg *box, unsigned flags)
{
    using namespace support::dialogs;
    const std::string source(sourceName), target(targetName);
    if (existingSize(source) == 0) {
        report(flags, fill(text(kCopyNoSource), {source}));
        return false;
    }
    if (existingSize(target) != 0) {
        // The low three bits are compared as one number, so _COPY_SHOW_ERRORS can be combined with
        // each mode. A target that exists but is empty gets here with size 0 and is replaced
        // without a question.
        if ((flags & 7) == _COPY_PROMPT) {
            const int answer = DLL_MessageBox(fill(text(kCopyReplace), {target, target, source}),
                                              msgbox::kYesNo | msgbox::kIconQuestion);
            if (answer == msgbox::kIdNo)
                return false; // text 471 says why; the user knows it already
        } else if ((flags & 7) == _COPY_SKIP) {
            report(flags, fill(text(kCopySkipped), {target}));
            return false;
        }
    }

    const Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!in || ::fstat(in.get(), &st) != 0) {
        report(flags, fill(text(kCopyOpenError), {std::to_string(errno), source}));
        return false;
    }
    // A target that is the source under another name (itself, "./x", a hard link) would be
    // truncated before a byte of it was read: refuse it before anything is opened for writing.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
        report(flags, fill(text(kCopyOpenError), {std::to_string(EBUSY), target}));
        return false;
    }
    // O_TRUNC empties the target at once, so each refusal has to come before this line. The
    // source's permission bits matter only when the file is newly created, and the umask still
    // applies to them.
    const Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777));
    if (!out) {
        report(flags, fill(text(kCopyOpenError), {std::to_string(errno), target}));
        return false;
    }
    // Taken from the open descriptor, so it belongs to the file being read even if the name was
    // given to another file since the first check.
    const uint64_t size = uint64_t(st.st_size);
    if (box)
        ShowFileProgressTexts(*box, source, size, target);

    const uint64_t start = support::TickCount();
    std::vector<uint8_t> buffer(kBlock);
    uint64_t copied = 0;
    bool failed = false;
    while (copied < size) {
        const uint64_t data = nextData(in.get(), copied, size);
        if (data > copied) {
            copied = data; // a hole stays a hole: the final size below makes it
        } else {
            const size_t length = size_t(std::min<uint64_t>(kBlock, size - copied));
            if (!readFull(in.get(), buffer.data(), length, copied)) {
                report(flags, fill(text(kCopyOpenError), {std::to_string(errno), source}));
                failed = true;
                break;
            }
            if (!writeFull(out.get(), buffer.data(), length, copied)) {
                report(flags, fill(text(kCopyWriteError), {std::to_string(errno), target}));
                failed = true;
                break;
            }
            copied += length;
        }
        if (box) {
            keepResponsive();
            // A cancel is not marked as failed: the target is still cut to the bytes copied so far
            // and stays on disk. If it is seen after the last block, copied equals size and the
            // copy counts as complete.
            if (box->IsCanceled())
                break;
            box->ReportProgress(copied, size);
            box->Time2Go(start, size, copied, false);
        }
    }
    // Gives the target its length where no write reached. For a 10 MiB file with data only in the
    // first 1 MiB, one block is written, copied jumps to 10 MiB, and this call extends the target
    // over the hole.
    if (!failed && ::ftruncate(out.get(), off_t(copied)) != 0) {
        report(flags, fill(text(kCopyWriteError), {std::to_string(errno), target}));
        failed = true;
    }
    if (box)
        box->StopAnimate();
    return !failed && copied == size;
}
