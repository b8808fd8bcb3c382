// Checks on outside-chosen local paths; see pathchecks.h.
#include "platform/pathchecks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// What a file's content must be for its kind: a viewer's handler is chosen by the name, but
// some handlers (and xdg-open's own sniffing) look at the content, so both must agree.
enum class Content { Text, Png, Jpeg, Gif, Bmp, Tiff, Webp, Pdf, OfficeOpenXml, OpenDocument };

struct ViewedKind {
    std::string_view extension;
    Content content;
};

// The kinds a viewer shows without running anything of the file: pictures, PDF, plain text,
// and office documents of the forms that hold no macros. Everything else is no document here
// (pages run scripts, ".docm" and the older office forms hold macros, archives unpack).
constexpr std::array kViewedKinds = {
    ViewedKind{"txt", Content::Text},           ViewedKind{"log", Content::Text},
    ViewedKind{"csv", Content::Text},           ViewedKind{"png", Content::Png},
    ViewedKind{"jpg", Content::Jpeg},           ViewedKind{"jpeg", Content::Jpeg},
    ViewedKind{"gif", Content::Gif},            ViewedKind{"bmp", Content::Bmp},
    ViewedKind{"tif", Content::Tiff},           ViewedKind{"tiff", Content::Tiff},
    ViewedKind{"webp", Content::Webp},          ViewedKind{"pdf", Content::Pdf},
    ViewedKind{"docx", Content::OfficeOpenXml}, ViewedKind{"xlsx", Content::OfficeOpenXml},
    ViewedKind{"pptx", Content::OfficeOpenXml}, ViewedKind{"odt", Content::OpenDocument},
    ViewedKind{"ods", Content::OpenDocument},   ViewedKind{"odp", Content::OpenDocument},
};

// Longer files are not read through for the marks below, and so are not taken.
constexpr off_t kMaxCheckedSize = 64 << 20;

// The whole file, when it is not longer than the limit.
std::optional<std::string> readWhole(int fd, off_t size)
{
    if (size > kMaxCheckedSize)
        return std::nullopt;
    std::string bytes(size_t(size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            return std::nullopt;
        got += size_t(n);
    }
    return bytes;
}

bool holdsAny(std::string_view bytes, std::initializer_list<std::string_view> marks)
{
    return std::ranges::any_of(marks, [bytes](std::string_view m) { return bytes.find(m) != bytes.npos; });
}

bool contentIs(Content kind, std::string_view b)
{
    using namespace std::string_view_literals;
    switch (kind) {
    case Content::Text:
        // A script's interpreter line, a program, a desktop entry anywhere in it: the
        // desktop's sniffing could take it for what it is.
        return b.find('\0') == b.npos && !b.starts_with("#!") && !holdsAny(b, {"[Desktop Entry]"});
    case Content::Png:
        return b.starts_with("\x89PNG\r\n\x1a\n");
    case Content::Jpeg:
        return b.starts_with("\xFF\xD8\xFF");
    case Content::Gif:
        return b.starts_with("GIF87a") || b.starts_with("GIF89a");
    case Content::Bmp:
        return b.starts_with("BM");
    case Content::Tiff:
        return b.starts_with("II*\0"sv) || b.starts_with("MM\0*"sv);
    case Content::Webp:
        return b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP";
    case Content::Pdf:
        return b.starts_with("%PDF-");
    case Content::OfficeOpenXml:
        // Part names stand uncompressed in a zip: a macro project names itself.
        return b.starts_with("PK\x03\x04") && !holdsAny(b, {"vbaProject", "vbaData", "macroEnabled"});
    case Content::OpenDocument:
        return b.starts_with("PK\x03\x04") && !holdsAny(b, {"Basic/", "Scripts/"});
    }
    return false;
}

std::string lowered(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

fs::path ResolvedPath(const fs::path &path, const fs::path &base)
{
    if (path.empty())
        return {};
    std::error_code ec;
    fs::path absolute = path;
    if (absolute.is_relative())
        absolute = (base.empty() ? fs::current_path(ec) : ResolvedPath(base)) / path;
    if (ec || absolute.is_relative())
        return {};
    fs::path out = fs::weakly_canonical(absolute, ec);
    return ec ? fs::path() : out;
}

bool IsInsideFolder(const fs::path &path, const fs::path &folder)
{
    const fs::path f = ResolvedPath(path), d = ResolvedPath(folder);
    if (f.empty() || d.empty())
        return false;
    const auto [end, rest] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    // A folder path that ends in a separator has an empty last element.
    return (end == d.end() || (std::next(end) == d.end() && end->empty())) && rest != f.end() && !rest->empty();
}

bool IsPlainFileInside(const fs::path &file, const fs::path &folder)
{
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsInsideFolder(file, folder);
}

bool IsProgramFile(const fs::path &file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

namespace {

const ViewedKind *viewedKind(const fs::path &file)
{
    const std::string name = lowered(file.filename().string());
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return nullptr;
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    const auto kind = std::ranges::find(kViewedKinds, extension, &ViewedKind::extension);
    return kind == kViewedKinds.end() ? nullptr : &*kind;
}

} // namespace

bool DesktopViewerName(const fs::path &file) { return viewedKind(file) != nullptr; }

bool DesktopViewerShows(const fs::path &file)
{
    const ViewedKind *kind = viewedKind(file);
    if (!kind)
        return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
        bytes = readWhole(fd, st.st_size);
    ::close(fd);
    return bytes && contentIs(kind->content, *bytes);
}

int CreateNewFile(const fs::path &file)
{
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::vector<std::string> SplitWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string current;
    bool quoted = false, inWord = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord)
                words.push_back(std::exchange(current, {}));
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(current);
    return words;
}

} // namespace platform
