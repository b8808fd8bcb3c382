// Reading and writing the table file layout field by field.
#include "terminal/EmuTableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/bytes.h"
#include "terminal/Format.h"

namespace terminal {

namespace {
// Slot offsets are 16-bit, so no table file can use more bytes than they address.
constexpr size_t kMaxTableFileBytes = 0xFFFF;

[[noreturn]] void fail(std::string_view fileName, const std::string &what)
{
    throw TableFileError("table file " + std::string(fileName) + ": " + what);
}
} // namespace

EmuTableFile parseTableFile(std::span<const uint8_t> file, std::string_view fileName)
{
    EmuTableFile table;
    if (file.empty())
        fail(fileName, "the file is empty");
    if (file.size() > kMaxTableFileBytes)
        fail(fileName, strFormat("%zu bytes exceed the %zu bytes its offsets address", file.size(),
                                   kMaxTableFileBytes));
    platform::LeReader in(file);
    table.format = in.u8();
    if (file.size() < table.headerSize())
        fail(fileName, strFormat("%zu bytes are shorter than the header of the %s layout (%zu bytes)",
                                   file.size(), table.largeLayout() ? "large" : "small",
                                   table.headerSize()));
    auto header = in.bytes(kTableHeaderBytes);
    std::copy(header.begin(), header.end(), table.header.begin());
    std::array<uint16_t, kLargeLayoutSlots> offsets{};
    for (int s = 0; s < table.slotCount(); ++s)
        offsets[size_t(s)] = in.u16();

    for (int s = 0; s < table.slotCount(); ++s) {
        size_t at = offsets[size_t(s)];
        if (at == 0)
            continue;
        if (at < table.headerSize())
            fail(fileName, strFormat("offset 0x%04zX of slot %d lies inside the header (%zu bytes)",
                                       at, s, table.headerSize()));
        if (at >= file.size())
            fail(fileName, strFormat("offset 0x%04zX of slot %d lies past the end (%zu bytes)", at,
                                       s, file.size()));
        size_t len = file[at];
        if (at + 1 + len > file.size())
            fail(fileName,
                 strFormat("the string of slot %d at offset 0x%04zX (length %zu) runs past the end "
                           "(%zu bytes)",
                             s, at, len, file.size()));
        table.strings[size_t(s)].assign(reinterpret_cast<const char *>(&file[at + 1]), len);
    }
    return table;
}

EmuTableFile loadTableFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail(path.string(), strFormat("cannot be read (%s)", std::strerror(errno)));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        fail(path.string(), "read error");
    return parseTableFile(bytes, path.filename().string());
}

std::vector<uint8_t> writeTableFile(const EmuTableFile &table)
{
    std::vector<uint8_t> out;
    platform::LeWriter w(out);
    w.u8(table.format);
    w.bytes(table.header);
    size_t at = table.headerSize();
    for (int s = 0; s < table.slotCount(); ++s) {
        const std::string &str = table.strings[size_t(s)];
        if (str.size() > 0xFF)
            throw std::invalid_argument(strFormat("slot %d: %zu bytes exceed a string's 255", s, str.size()));
        w.u16(str.empty() ? 0 : uint16_t(at));
        at += str.empty() ? 0 : 1 + str.size();
        if (at > kMaxTableFileBytes)
            throw std::invalid_argument(strFormat("slot %d: the table exceeds %zu bytes", s, kMaxTableFileBytes));
    }
    for (int s = table.slotCount(); s < kLargeLayoutSlots; ++s)
        if (!table.strings[size_t(s)].empty())
            throw std::invalid_argument(strFormat("slot %d needs the large layout", s));
    for (int s = 0; s < table.slotCount(); ++s) {
        const std::string &str = table.strings[size_t(s)];
        if (str.empty())
            continue;
        w.u8(uint8_t(str.size()));
        w.bytes({reinterpret_cast<const uint8_t *>(str.data()), str.size()});
    }
    return out;
}

} // namespace terminal
