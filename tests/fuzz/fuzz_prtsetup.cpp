// Fuzz entry of the "PRTSETUP.CLS" reader: the setup string of every class the file's table
// can name, from the bytes and from the file in a private folder. A string is the length
// byte's count of bytes that follow it inside the file, and the file gives what the bytes give.
#include "FuzzFiles.h"

#include "print/spool/PrtSetupFile.h"

#include "platform/bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_prtsetup: %s does not hold\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::span<const uint8_t> file(data, size);
    const int classes = int(size / 2) + 2;
    for (int prtClass = -1; prtClass < classes; ++prtClass) {
        const std::vector<uint8_t> setup = print::SetupStringOfClass(file, prtClass);
        if (setup.empty())
            continue;
        const size_t offset = platform::loadLe16(data + size_t(prtClass) * 2);
        mustHold(file[offset] == setup.size(), "a string is as long as its length byte");
        mustHold(std::equal(setup.begin(), setup.end(), data + offset + 1), "a string is the file's bytes");
    }
    fuzz::writeScratch(print::kPrtSetupFileName, file);
    const int prtClass = size ? data[0] % 8 : 0;
    mustHold(print::ReadPrinterSetup({fuzz::scratchFile("none"), fuzz::scratchDir()}, prtClass) ==
                 print::SetupStringOfClass(file, prtClass),
             "the file gives what its bytes give");
    return 0;
}
