// Reading the printer-setup strings; see PrtSetupFile.h.
#include "print/spool/PrtSetupFile.h"

#include "platform/bytes.h"

#include <fstream>
#include <system_error>

namespace print {

// Offsets are 16-bit and a string at most 255 bytes long: nothing past this can be reached.
static constexpr size_t kReachableSize = 0x10000 + 256;

std::vector<uint8_t> SetupStringOfClass(std::span<const uint8_t> file, int prtClass)
{
    if (prtClass < 0)
        return {};
    // Class 3 has its entry in bytes 6 and 7, so the file must hold at least 8 bytes.
    const size_t entryAt = size_t(prtClass) * 2;
    if (entryAt + 2 > file.size())
        return {};
    const size_t offset = platform::loadLe16(file.data() + entryAt);
    if (offset == 0 || offset >= file.size())
        return {};
    const size_t length = file[offset];
    // A string may end exactly at the file's end: offset 10 with length 5 takes bytes 11 to 15 and
    // needs 16 bytes.
    if (offset + 1 + length > file.size())
        return {};
    return {file.begin() + offset + 1, file.begin() + offset + 1 + length};
}

std::vector<uint8_t> ReadPrinterSetup(const std::vector<std::filesystem::path> &folders, int prtClass)
{
    for (const auto &folder : folders) {
        const auto path = folder / kPrtSetupFileName;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            continue;
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes(kReachableSize);
        in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
        // A file shorter than the buffer sets only eofbit and failbit, so it passes here; one that
        // did not open leaves gcount at 0 and ends as an empty result, without trying the next
        // folder.
        if (in.bad())
            return {};
        // Cuts the zero-filled tail, so the bounds checks work on the bytes really read.
        bytes.resize(size_t(in.gcount()));
        return SetupStringOfClass(bytes, prtClass);
    }
    return {};
}

} // namespace print
