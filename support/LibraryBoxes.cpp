// Message boxes of the core through a handler the dialogs layer installs; see LibraryBoxes.h.
#include "support/LibraryBoxes.h"

#include <array>
#include <atomic>

namespace {

// The buttons of each box type, left to right; the default-button bits pick one of them.
constexpr std::array<std::array<int, 3>, 6> kButtons = {{
    {msgbox::kIdOk, 0, 0},
    {msgbox::kIdOk, msgbox::kIdCancel, 0},
    {msgbox::kIdAbort, msgbox::kIdRetry, msgbox::kIdIgnore},
    {msgbox::kIdYes, msgbox::kIdNo, msgbox::kIdCancel},
    {msgbox::kIdYes, msgbox::kIdNo, 0},
    {msgbox::kIdRetry, msgbox::kIdCancel, 0},
}};

std::atomic<LibraryBoxHandler> g_handler{nullptr};

} // namespace

int DefaultBoxAnswer(unsigned type)
{
    const unsigned kind = type & 0xf;
    if (kind >= kButtons.size())
        return msgbox::kIdOk;
    const auto &buttons = kButtons[kind];
    const unsigned pick = (type >> 8) & 0xf;
    return pick < buttons.size() && buttons[pick] ? buttons[pick] : buttons[0];
}

LibraryBoxHandler SetLibraryBoxHandler(LibraryBoxHandler handler)
{
    return g_handler.exchange(handler);
}

int ShowLibraryBox(const std::string &text, unsigned type, unsigned timeoutMs)
{
    if (LibraryBoxHandler handler = g_handler.load())
        return handler(text, type, timeoutMs);
    return DefaultBoxAnswer(type);
}
