// The start-up argument that is no profile file: a host the text names connects the program to
// that host with its account; a name that is neither says so, and the program runs unconnected.
#include "ProgramSession.h"

#include "shell/ShellStrings.h"
#include "app/base/FrameSession.h"
#include "app/frame/FrameStrings.h"
#include "platform/resources.h"
#include "session/profile/CProfile.h"
#include "session/profile/ProfileShell.h"
#include "connection/ui/SessionDialogs.h"
#include "support/LibraryBoxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace app::ui {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> g_boxes;

int noteBox(const std::string &text, unsigned, unsigned)
{
    g_boxes.push_back(text);
    return msgbox::kIdOk;
}

class HostArgument : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        g_boxes.clear();
        m_oldBox = SetLibraryBoxHandler(noteBox);
        startHost();
    }
    void TearDown() override { SetLibraryBoxHandler(m_oldBox); }

    std::string text(unsigned id, const std::string &name) const
    {
        return fillText(platform::resources::text(id), {name});
    }

private:
    LibraryBoxHandler m_oldBox = nullptr;
};

TEST_F(HostArgument, AHostSpecificationConnectsWithItsAccount)
{
    if (HasFatalFailure())
        return;
    startProgram("ALICE:secret@127.0.0.1:" + std::to_string(host->port()));
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); }, 10s)) << (g_boxes.empty() ? "" : g_boxes.front());
    const auto sessions = host->sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].account, "ALICE");
    const session::profile::CProfile *profile = frame->session()->Profile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->m_ip, "127.0.0.1");
    EXPECT_EQ(profile->m_strAccount, "ALICE");
    EXPECT_TRUE(profile->m_strProfileFile.empty()) << "no profile file is named after the host";
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
}

struct NotAHost {
    std::string label, argument, name;
    bool hostQuestion; // the host's message follows the profile's
};

void PrintTo(const NotAHost &c, std::ostream *os) { *os << c.argument; }

class NeitherFileNorHost : public HostArgument, public ::testing::WithParamInterface<NotAHost> {};

TEST_P(NeitherFileNorHost, IsToldAndNothingConnects)
{
    if (HasFatalFailure())
        return;
    const NotAHost &c = GetParam();
    startProgram(c.argument);
    if (IsSkipped() || HasFatalFailure())
        return;
    platform::pumpUntil([] { return false; }, 300ms);
    std::string box = text(ids::kProfileNotOpened, c.name);
    if (c.hostQuestion)
        box += "\n\n" + text(connection::ui::ids::kServerNotFound, c.name);
    EXPECT_EQ(g_boxes, std::vector<std::string>{box});
    EXPECT_FALSE(frame->IsConnected());
    EXPECT_TRUE(host->sessions().empty());
}

INSTANTIATE_TEST_SUITE_P(HostArgument, NeitherFileNorHost,
                         ::testing::Values(
                             // An account with no host after it.
                             NotAHost{"AccountWithoutHost", "ALICE@", "ALICE@", true},
                             // A profile file that is not there is never taken for a host.
                             NotAHost{"MissingProfileFile", "/nowhere/GONE.QPF", "GONE.QPF", false}),
                         [](const ::testing::TestParamInfo<NotAHost> &c) { return c.param.label; });

} // namespace
} // namespace app::ui

namespace app::ui {
namespace {

// A shell in which the profile counts as connected, so that it writes its temporary file as a
// running session does.
class ConnectedProfileShell : public session::profile::ProfileShell {
public:
    bool hasMainFrame() const override { return true; }
    bool isConnected() const override { return true; }
};

// A session handed over in its temporary file (by a recovery, or another instance) comes back
// with its values and connects; the binary file is taken, never read or rewritten as a profile.
TEST_F(HostArgument, ATemporarySessionFileGivesTheSessionBack)
{
    if (HasFatalFailure())
        return;
    std::string file;
    {
        ConnectedProfileShell connected;
        session::profile::setProfileShell(&connected);
        session::profile::CProfile handed;
        handed.SetDefaults();
        handed.m_server = "CYCLEHOST";
        handed.m_ip = "127.0.0.1";
        handed.m_wIPPort = host->port();
        handed.m_strAccount = "ALICE";
        handed.m_strPassword = session::crypt::PasswordScrambler().ScramblePassword("secret");
        handed.m_nRows = 30;
        handed.m_strFixedTitle = "Handed over";
        handed.WriteTempProfile(false);
        file = handed.m_strTempFile;
        handed.CloseTempFile(); // kept, as an instance that ends while connected keeps it
        session::profile::setProfileShell(nullptr);
    }
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(std::filesystem::file_size(file), session::profile::CProfile::kTempFileSize);

    startProgram(file);
    if (IsSkipped() || HasFatalFailure())
        return;
    const session::profile::CProfile *profile = frame->session()->Profile();
    EXPECT_EQ(profile->m_server, "CYCLEHOST");
    EXPECT_EQ(profile->m_wIPPort, host->port());
    EXPECT_EQ(profile->m_nRows, 30);
    EXPECT_EQ(profile->m_strFixedTitle, "Handed over");
    EXPECT_TRUE(profile->m_strProfileFile.empty()) << "the hand-over file is no profile of the session";
    // Taken: the file is gone, not left behind as a profile written over it.
    EXPECT_FALSE(std::filesystem::exists(file));
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); }, 10s)) << (g_boxes.empty() ? "" : g_boxes.front());
    const auto sessions = host->sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].account, "ALICE");
}

// A session file that cannot be taken (cut short here) is told by its name; the profile starts
// with its defaults, nothing connects, and the file is not left behind.
TEST_F(HostArgument, ABrokenSessionFileIsTold)
{
    if (HasFatalFailure())
        return;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qhp" + std::to_string(::getpid() % 10000) + ".TMP");
    std::ofstream(file, std::ios::binary) << std::string(100, 'x');
    startProgram(file.string());
    if (IsSkipped() || HasFatalFailure())
        return;
    platform::pumpUntil([] { return false; }, 300ms);
    EXPECT_EQ(g_boxes, std::vector<std::string>{text(ids::kSessionFileUnreadable, file.string())});
    EXPECT_FALSE(frame->IsConnected());
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

} // namespace
} // namespace app::ui
