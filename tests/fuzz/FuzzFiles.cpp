/*
 * Gives fuzz entries file paths inside one temporary folder that is created on first use and
 * deleted, with whatever is left in it, at static destruction.
 */
#include "FuzzFiles.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fuzz {
namespace {

struct Scratch {
    std::filesystem::path dir;
    Scratch()
    {
        // Memory when there is some: entries write and remove files for every input.
        std::error_code ec;
        // The error_code overload makes a missing /dev/shm a plain false, so the temporary folder
        // is chosen instead of an exception.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        // mkdtemp overwrites the six X's in place, so it needs a writable string, and dir is set
        // only afterwards.
        std::string templ = (base / "orvexws-fuzz.XXXXXX").string();
        if (!::mkdtemp(templ.data()))
            throw std::runtime_error("fuzz: no scratch folder");
        dir = templ;
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

} // namespace

std::filesystem::path scratchDir()
{
    // Built on the first call; if the constructor throws, the next call tries again.
    static Scratch scratch;
    return scratch.dir;
}

std::filesystem::path scratchFile(const char *name) { return scratchDir() / name; }

std::string writeScratch(const char *name, std::span<const uint8_t> bytes)
{
    const std::filesystem::path p = scratchFile(name);
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the caller gets the path. Truncating keeps a longer earlier input from leaving its
    // tail.
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(bytes.data()),
                                                               std::streamsize(bytes.size()));
    return p.string();
}

} // namespace fuzz
