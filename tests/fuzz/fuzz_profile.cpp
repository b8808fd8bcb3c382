// Fuzz entry of the ".QPF" profile: whatever text a profile reads, what it writes reads again
// and writes the same text. The profile's text stays in memory: the reading and writing are
// those of LoadFromFile and SaveToFile, without their file and settings work around them.
#include "session/profile/CProfile.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace {

using session::profile::CProfile;
using session::profile::IniTextStore;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_profile: %s\n", what);
    std::abort();
}

// What a profile read from the text writes into an empty file.
std::string readAndWrite(std::string_view text, const char *whenWriteFails)
{
    IniTextStore source(platform::IniFile::parse(text));
    CProfile p;
    p.SetDefaults();
    p.ReadProfile(source, false, true);
    IniTextStore written;
    try {
        p.WriteProfile(written);
    } catch (const std::exception &) {
        fail(whenWriteFails);
    }
    return written.ini().text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string first =
        readAndWrite(std::string_view(reinterpret_cast<const char *>(data), size), "a profile that loaded cannot be saved");
    if (readAndWrite(first, "a saved profile cannot be saved again") != first)
        fail("a saved profile does not save the same again");
    return 0;
}
