// Fuzz entry of the designer core: the first byte chooses the target. Even: the bytes are a
// resource script, read as the designer reads it and run against creators that do nothing;
// saved untouched it gives its own bytes; saved with every resource written from its model, and
// written so by the writer alone, it settles: from the second save on, every save gives the same
// text. (The first may differ: a control line without a name, for one, takes its next word as
// the name, and the writer writes that.)
// Odd: the bytes are "DIALOG" clipboard data. Built with libFuzzer under clang, and replayed by
// the g++ tests.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "designer/CQhResFile.h"
#include "designer/DialogTemplate.h"
#include "tests/common/NoHostFileCache.h"

namespace {

using namespace designer;

class NullGui : public LocalCreators {
public:
    CoordinateMode GetCoordinateMode() const override { return {}; }
    void SetCoordinateMode(CoordinateMode) override {}
    int LocalCreateForm(int, int, int, int, int, const std::string &) override { return 1; }
    int LocalCreateLabel(int, int, int, int, int, const std::string &) override { return 2; }
    int LocalCreateFrame(int, int, int, int, int, const std::string &) override { return 2; }
    int LocalCreateButton(int, int, int, int, int, const std::string &, const std::string &) override { return 2; }
    int LocalCreateCheck(int, int, int, int, int, const std::string &, const std::string &, bool) override { return 2; }
    int LocalCreateOption(int, int, int, int, int, const std::string &, const std::string &, bool) override { return 2; }
    int LocalCreateTextBox(int, int, int, int, int, int, const std::string &, const std::string &, const std::string &, uint32_t, int32_t) override { return 2; }
    int LocalCreateComboBox(int, int, int, int, int, int, const std::string &, const std::string &) override { return 2; }
    int LocalCreateListBox(int, int, int, int, int, const std::string &, const std::string &) override { return 2; }
    int LocalCreateSpinButton(int, int, int, int, int, int, const std::string &, const std::string &, const std::array<int32_t, 5> &) override { return 2; }
    int LocalCreatePicture(int, int, int, int, int, int, int, int, const std::string &) override { return 2; }
    int LocalCreateImage(int, int, int, int, int) override { return 2; }
    int LocalCreateProgress(int, int, int, int, int, int, const std::string &, const std::string &, int, int) override { return 2; }
    int LocalCreateDateTime(int, int, int, int, int, uint32_t, const std::string &) override { return 2; }
    int LocalEnable(int, uint32_t) override { return 0; }
    int LocalFocus(int) override { return 0; }
    int LocalRefresh(int) override { return 0; }
    int LocalSetFrame(int, int, int, int) override { return 0; }
    int LocalLoadPicture(int, const std::string &, int, int) override { return 0; }
    int LocalSetCaption(int, int, const std::string &) override { return 0; }
    int LocalSetProperty(int, int, int32_t) override { return 0; }
    int SetWindowFont(int, const std::string &, int) override { return 0; }
    int LocalSetMenu(int, const MenuEntry &) override { return 0; }
    int LocalSetContext(int, const MenuEntry &) override { return 0; }
};

std::unique_ptr<CQhResFile> read(const std::string &text)
{
    auto file = std::make_unique<CQhResFile>("fuzz.rc");
    file->LoadFromBytes(text);
    file->ParseForEditing();
    file->ForEachRes([](CQhRes &r) { r.MarkChanged(); });
    return file;
}

// Saved, or written by the writer alone, with every resource written from its model.
std::string rewritten(const std::string &text, bool alone)
{
    auto file = read(text);
    return alone ? file->ModelText() : file->Serialize();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 1) {
        std::string error;
        if (auto t = ReadClipboardTemplate(rest, error)) {
            // What was read builds a block that reads back the same.
            auto again = ReadTemplate(BuildTemplate(*t), error);
            if (!again || !(*again == *t))
                std::abort();
        }
        return 0;
    }
    std::string text(reinterpret_cast<const char *>(rest.data()), rest.size());
    CQhResFile file("fuzz.rc");
    file.LoadFromBytes(text);
    file.ParseForEditing();
    NullGui gui;
    NoHostFileCache cache;
    file.ForEachRes([&](CQhRes &r) {
        r.RunForm(gui, cache);
        r.SetInitialFocus(gui);
        r.AttachMenu(gui, 1, false);
        r.FindItemId("x");
    });
    if (file.Serialize() != text)
        std::abort();
    for (const bool alone : {false, true}) {
        const std::string settled = rewritten(rewritten(text, alone), alone);
        if (rewritten(settled, alone) != settled)
            std::abort();
    }
    return 0;
}
