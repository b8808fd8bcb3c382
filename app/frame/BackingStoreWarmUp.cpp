#include "app/frame/BackingStoreWarmUp.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace app::ui {

namespace {

// A chunk at a time: the address space's lock, which each call holds, is given back between
// chunks to the main thread's own mappings.
constexpr std::uintptr_t kChunkPages = 16;

void makePages(std::uintptr_t begin, std::uintptr_t end)
{
    const std::uintptr_t chunk = kChunkPages * std::uintptr_t(::sysconf(_SC_PAGESIZE));
    for (std::uintptr_t at = begin; at < end; at += chunk)
        if (::madvise(reinterpret_cast<void *>(at), std::min(chunk, end - at), MADV_POPULATE_WRITE) != 0)
            return; // a kernel without it, or the store replaced meanwhile: the paint makes them
}

} // namespace

void BackingStoreWarmUp::start(QWidget &window)
{
    QBackingStore *store = window.isVisible() ? window.backingStore() : nullptr;
    if (!store || m_touch.joinable())
        return;
    if (store->size() != window.size())
        store->resize(window.size());
    const auto *image = dynamic_cast<const QImage *>(store->paintDevice());
    if (!image || image->isNull())
        return;
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(image->constBits());
    const std::uintptr_t begin = first & ~(page - 1), end = first + std::uintptr_t(image->sizeInBytes());
    m_touch = platform::OtherCoreThread([begin, end] { makePages(begin, end); });
}

} // namespace app::ui
