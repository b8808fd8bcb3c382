// Fuzz entry of the bitmap in memory (CDib): a ".bmp" image, or after a first byte with its top
// bit set the archive form, loaded, made into a picture, rotated by the first byte's angle and
// whitened. Whatever the bytes hold, a picture that loaded keeps a block its own checks take:
// it stores and restores to the same block.
#include "bitmap/CDib.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void mustHold(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_dib: %s does not hold\n", what);
    std::abort();
}

void mustRestore(const print::CDib &dib, const char *what)
{
    std::stringstream archive;
    dib.Store(archive);
    print::CDib again;
    mustHold(again.Restore(archive) && std::ranges::equal(again.Block(), dib.Block()), what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A rotation lets the program's messages run while it works.
    static int argc = 1;
    static char name[] = "fuzz_dib";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size < 2)
        return 0;
    const uint8_t choice = data[0];
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    print::CDib dib;
    if (choice & 0x80) {
        std::stringstream archive(std::string(bytes.begin(), bytes.end()));
        if (!dib.Restore(archive) || dib.IsEmpty())
            return 0;
    } else if (!dib.LoadFromMemory(bytes)) {
        return 0;
    }
    mustRestore(dib, "a loaded picture restores from its archive");
    QSize shown;
    const QImage picture = dib.MakeBitmap(shown);
    QSize bitmap;
    mustHold(dib.GetSize(&bitmap) && (picture.isNull() || (picture.size() == shown && shown == bitmap)),
             "the picture has the bitmap's size");
    if (dib.Rotate((choice & 0x7F) * 360.0 / 128))
        mustRestore(dib, "a rotated picture restores from its archive");
    if (dib.WhitenBackground())
        mustRestore(dib, "a whitened picture restores from its archive");
    return 0;
}
