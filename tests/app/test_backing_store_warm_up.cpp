// The frame's backing store made and its pages touched before the first paint.
#include "app/frame/BackingStoreWarmUp.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace app::ui {
namespace {

// How many of the picture's pages are in memory.
std::size_t residentPages(const QImage &image)
{
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(image.constBits());
    const std::uintptr_t begin = first & ~(page - 1), end = first + std::uintptr_t(image.sizeInBytes());
    std::vector<unsigned char> in((end - begin + page - 1) / page);
    if (::mincore(reinterpret_cast<void *>(begin), end - begin, in.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (unsigned char flags : in)
        resident += flags & 1;
    return resident;
}

TEST(BackingStoreWarmUp, AShownWindowsStoreIsMadeForItsSizeWithEveryPageBeforeItsFirstPaint)
{
    QWidget window;
    window.resize(1280, 1024);
    window.show();
    BackingStoreWarmUp warmUp;
    warmUp.start(window);
    warmUp.wait();
    QBackingStore *store = window.backingStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), window.size());
    const auto *image = dynamic_cast<const QImage *>(store->paintDevice());
    ASSERT_NE(image, nullptr);
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t pages = (std::size_t(image->sizeInBytes()) + page - 1) / page;
    EXPECT_GE(residentPages(*image), pages);
    // The first paint then draws what it always drew.
    QWidget plain;
    plain.resize(window.size());
    EXPECT_EQ(window.grab().toImage(), plain.grab().toImage());
}

TEST(BackingStoreWarmUp, AHiddenWindowIsLeft)
{
    QWidget window;
    window.resize(400, 300);
    BackingStoreWarmUp warmUp;
    warmUp.start(window);
    warmUp.wait();
    EXPECT_TRUE(window.backingStore() == nullptr || window.backingStore()->size().isEmpty());
}

} // namespace
} // namespace app::ui
