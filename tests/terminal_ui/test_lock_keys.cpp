// The keyboard's lock keys on the display: set through XKB and read back both by us and by
// xset, the X server's own client; on a display without access, no answer and no change.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>
#include <string>

#include "platform/keyboardlocks.h"

using namespace platform::keyboard;

namespace {

QGuiApplication &application()
{
    static int argc = 1;
    static char name[] = "test_lock_keys";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    return *app;
}

// "on" or "off" after the lock's name in xset's report.
std::string xsetState(const std::string &lock)
{
    std::string report;
    if (FILE *p = ::popen("xset q", "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            report.append(buf, n);
        ::pclose(p);
    }
    const size_t at = report.find(lock + ":");
    if (at == std::string::npos)
        return "missing";
    const size_t value = report.find_first_not_of(' ', at + lock.size() + 1);
    return report.substr(value, report.compare(value, 2, "on") == 0 ? 2 : 3);
}

} // namespace

TEST(LockKeys, SetAndReadOnTheX11Display)
{
    if (application().platformName() != "xcb")
        GTEST_SKIP() << "the X11 display's case";
    struct Lock {
        uint8_t bit;
        const char *name;
    };
    for (const Lock lock : {Lock{kNumLock, "Num Lock"}, Lock{kCapsLock, "Caps Lock"}}) {
        for (bool on : {true, false, true, false}) {
            ASSERT_TRUE(setLockKey(lock.bit, on)) << lock.name;
            EXPECT_EQ(xsetState(lock.name), on ? "on" : "off") << lock.name;
            const auto flags = lockKeyFlags();
            ASSERT_TRUE(flags);
            EXPECT_EQ(bool(*flags & lock.bit), on) << lock.name;
        }
    }
    EXPECT_FALSE(setLockKey(kScrollLock, true)) << "Scroll Lock locks no modifier";
}

TEST(LockKeys, NoAnswerWithoutTheX11Display)
{
    if (application().platformName() == "xcb")
        GTEST_SKIP() << "the case of other displays";
    EXPECT_FALSE(lockKeyFlags());
    EXPECT_FALSE(setLockKey(kNumLock, true));
}
