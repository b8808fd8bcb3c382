// Fuzz entry of the ".QPF" profile: whatever file a profile loads from, what it saves loads
// again and saves to the same bytes.
#include "FuzzFiles.h"

#include "session/profile/CProfile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

namespace {

std::string slurp(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using session::profile::CProfile;
    const std::string source = fuzz::writeScratch("in.QPF", std::span(data, size));
    const std::string first = fuzz::scratchFile("first.QPF").string(), second = fuzz::scratchFile("second.QPF").string();
    std::remove(first.c_str());
    std::remove(second.c_str());
    CProfile p;
    p.SetDefaults();
    std::string path;
    if (!p.LoadFromFile(source, path))
        return 0;
    if (!p.SaveToFile(true, first)) {
        std::fprintf(stderr, "fuzz_profile: a profile that loaded cannot be saved\n");
        std::abort();
    }
    CProfile q;
    q.SetDefaults();
    if (!q.LoadFromFile(first, path) || !q.SaveToFile(true, second) || slurp(first) != slurp(second)) {
        std::fprintf(stderr, "fuzz_profile: a saved profile does not save the same again\n");
        std::abort();
    }
    return 0;
}
