// The whole program against the cycle test host, headless: a link the host drops while the
// session runs is taken up again (the same host session), and a disconnect whose STOP the host
// answers by closing ends the session without a reconnection.
#include "app/ui/FrameSession.h"

#include "ProgramSession.h"

#include "platform/messagequeue.h"

#include <gtest/gtest.h>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

constexpr int16_t kStop = 102, kConnect = 104, kReconnect = 506;

class FrameLinkTest : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        startHost();
        if (HasFatalFailure())
            return;
        startProgram(writeProfile("test_app_frame", std::string("LINK_") +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    }
};

TEST_F(FrameLinkTest, ALinkTheHostDropsIsTakenUpAgain)
{
    const auto before = host->sessions();
    ASSERT_EQ(before.size(), 1u);
    host->resetLinks();
    ASSERT_TRUE(pumpFor([&] { return host->count(kConnect) + host->count(kReconnect) >= 1 && frame->IsConnected(); }))
        << "the program did not connect again";
    const auto after = host->sessions();
    ASSERT_EQ(after.size(), 1u) << "no second host session";
    EXPECT_EQ(after[0].process, before[0].process);
    EXPECT_TRUE(pumpFor([&] { return host->sessions()[0].attached; }));
}

TEST_F(FrameLinkTest, ADisconnectTheHostAnswersByClosingEndsWithoutReconnecting)
{
    platform::sendMessage(frame->id(), wm::WM_COMMAND, cmd::kDisconnect);
    ASSERT_TRUE(pumpFor([&] { return !frame->IsConnected(); }));
    EXPECT_EQ(host->count(kStop), 1u);
    platform::pumpUntil([] { return false; }, 300ms);
    EXPECT_FALSE(frame->IsConnected());
    EXPECT_EQ(host->count(kConnect) + host->count(kReconnect), 0u);
}

} // namespace
} // namespace app::ui
