// Memory and file dumps; see DbgDump.h.
#include "support/DbgDump.h"

#include "support/AuxFormat.h"
#include "support/CMsgDlg.h"
#include "support/FileCopy.h"
#include "support/LibraryBoxes.h"
#include "support/StrPrintf.h"
#include "support/TickSource.h"

#include "platform/paths.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr size_t kBytesPerLine = 16;
constexpr size_t kHexWidth = 36; // four groups of a blank and eight digits
constexpr size_t kFileBlock = 1024;
const std::string kOpenDashes(29, '-');
const std::string kCloseDashes(26, '-');

using File = std::unique_ptr<FILE, int (*)(FILE *)>;

File openFile(const std::string &path, const char *mode)
{
    return File(path.empty() ? nullptr : std::fopen(path.c_str(), mode), std::fclose);
}

} // namespace

std::string *DbgBinDumper(std::string *out, std::string_view title, std::span<const uint8_t> data,
                          std::string_view prefix)
{
    if (!out)
        return nullptr;
    const std::string p(prefix);
    *out += p + kOpenDashes + p;
    *out += std::string(title) + StrPrintf(" (len=%u bytes)\n", unsigned(data.size()));
    if (data.empty()) {
        *out += p + kCloseDashes + p;
        return out;
    }
    std::string pending = p + std::string(10, ' ');
    for (size_t d = 0; d < kBytesPerLine; ++d) {
        if (d % 4 == 0)
            pending += ' ';
        pending += StrPrintf("%2c", "0123456789ABCDEF"[d]);
    }
    std::string chars;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i % kBytesPerLine == 0) {
            if (!chars.empty())
                chars += '\'';
            *out += pending + chars + p + StrPrintf("0x%08X", unsigned(i));
            pending.clear();
            chars = "\t\t'";
        }
        if (i % 4 == 0)
            pending += ' ';
        pending += StrPrintf("%02x", unsigned(data[i]));
        chars += data[i] >= 32 ? char(data[i]) : '.';
    }
    chars += '\'';
    pending.resize(std::max(pending.size(), kHexWidth), ' ');
    *out += pending + chars + p + kCloseDashes + p;
    return out;
}

bool FileBinDumper(const std::string &source, const std::string &target)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(source, ec);
    if (ec || size == 0)
        return false;
    File in = openFile(source, "rb");
    if (!in) {
        ShowLibraryBox(StrPrintf("Failed to open '%s'", source.c_str()), msgbox::kOk);
        return false;
    }
    File out = openFile(target, "wb");
    if (!out) {
        ShowLibraryBox(StrPrintf("Failed to open temp target file '%s'", target.c_str()), msgbox::kOk);
        return false;
    }
    const std::string sizeText = FormatSize("bytes", size, 0, true);
    int cancelled = 0;
    const std::unique_ptr<CMsgDlg> box = OpenFileProgressBox("File Bin Dumper", &cancelled, source, size, target);
    const uint64_t start = support::TickCount();
    std::string text = StrPrintf("\n*********\nBinary Dump of %s file\nSize=%s\n********\n", source.c_str(),
                                 sizeText.c_str());
    std::vector<uint8_t> block(kFileBlock);
    for (uint64_t offset = 0;; ) {
        if (std::fwrite(text.data(), 1, text.size(), out.get()) != text.size())
            break;
        const size_t n = std::fread(block.data(), 1, block.size(), in.get());
        if (n == 0)
            break;
        text.clear();
        DbgBinDumper(&text, FormatSize("bytes", offset, 0, true), std::span(block.data(), n), "\n");
        offset += n;
        if (box && !FileProgress(*box, cancelled, start, offset, size)) {
            // What was dumped so far still reaches the file.
            std::fwrite(text.data(), 1, text.size(), out.get());
            break;
        }
    }
    if (box)
        box->StopAnimate();
    return true;
}

bool FileBinDumper(const std::string &source, std::string *target)
{
    std::string path = target ? *target : std::string();
    if (path.empty()) {
        try {
            path = platform::paths::makePrivateTempFile("qws").string();
        } catch (const std::exception &) {
            ShowLibraryBox("Failed to set temp target path", msgbox::kOk);
            path.clear();
        }
    }
    const bool ok = FileBinDumper(source, path);
    if (ok && target)
        *target = path;
    return ok;
}
