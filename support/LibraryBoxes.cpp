// Message boxes of the core through a handler the dialogs layer installs; see LibraryBoxes.h.
#include "support/LibraryBoxes.h"

#include "support/MsgBoxes.h"

#include <atomic>

namespace {

std::atomic<LibraryBoxHandler> g_handler{nullptr};

} // namespace

LibraryBoxHandler SetLibraryBoxHandler(LibraryBoxHandler handler)
{
    return g_handler.exchange(handler);
}

int ShowLibraryBox(const std::string &text, unsigned type, unsigned timeoutMs)
{
    if (LibraryBoxHandler handler = g_handler.load())
        return handler(text, type, timeoutMs);
    return DefaultMsgAnswer(type);
}
