// The caption follows the profile's title mode: the server, the account the host reported and
// its number, the program, or the profile's own text; the host's process id while connected.
#include "ProgramSession.h"

#include "app/base/FrameSession.h"

#include <gtest/gtest.h>

namespace app::ui {
namespace {

class CaptionTest : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        sessiontest::CycleTestHost::Options options;
        // The host reports the login (account number 42, '*' on the wire) as its programs do.
        options.greeting = [](int16_t process) {
            return "READY " + std::to_string(process) + "\r\n\x1b-I*ALICE X,PAYROLL\r";
        };
        startHost(options);
    }

    // A profile of the case with this title, for the host or (connect false) for none.
    std::filesystem::path profileWith(const std::string &title, bool connect) const
    {
        const std::filesystem::path profile = profilePath("test_app_ui", caseName());
        std::ofstream out(profile, std::ios::binary);
        if (connect)
            out << "[Host]\r\nSERVER=CYCLEHOST\r\nIPADDRESS=127.0.0.1\r\nIPPORT=" << host->port() << "\r\n";
        out << "[Preferences]\r\nACCOUNT=ALICE\r\nPASSWORD="
            << session::crypt::PasswordScrambler().ScramblePassword("secret") << "\r\nTITLE=" << title << "\r\n";
        return profile;
    }

    std::string caption() const { return frame->windowTitle().toStdString(); }
};

struct TitleCase {
    const char *title;
    bool connect;
    const char *starts; // the caption's beginning; connected, the host's process id follows it
};

void PrintTo(const TitleCase &c, std::ostream *os) { *os << c.title << (c.connect ? ", connected" : ""); }

class CaptionByMode : public CaptionTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(CaptionByMode, ShowsWhatTheTitleModeNames)
{
    const TitleCase &c = GetParam();
    startProgram(profileWith(c.title, c.connect));
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::string programTitle = " - ORVEX Work Station";
    if (!c.connect) {
        // Unconnected, only a fixed title stands; the others give the window's number.
        const std::string session = c.starts == std::string("Session ") ? std::to_string(app.m_nwin) : "";
        EXPECT_EQ(caption(), c.starts + session + programTitle);
        return;
    }
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected(); })) << "not connected";
    ASSERT_TRUE(pumpFor([&] { return screenText().find("READY") != std::string::npos; })) << screenText();
    const std::string pid = "-[PID=" + std::to_string(frame->session()->HostProcess()) + "]" + programTitle;
    ASSERT_NE(frame->session()->HostProcess(), 0);
    EXPECT_TRUE(pumpFor([&] { return caption().rfind(c.starts, 0) == 0 && caption().find(pid) != std::string::npos; },
                        std::chrono::seconds(3)))
        << caption();
}

const TitleCase kTitleCases[] = {
    {"SERVER", true, "CYCLEHOST"},
    {"account", true, "[ALICE=42]"},
    {"PROGRAM", true, "<PAYROLL>"},
    {"FIXED My Fixed Title", true, "My Fixed Title"},
    {"FIXED My Fixed Title", false, "My Fixed Title"},
    {"SERVER", false, "Session "},
};
INSTANTIATE_TEST_SUITE_P(Modes, CaptionByMode, ::testing::ValuesIn(kTitleCases),
                         [](const ::testing::TestParamInfo<TitleCase> &p) {
                             std::string name = std::string(p.param.title).substr(0, p.param.title[0] == 'F' ? 5 : 7);
                             return name + (p.param.connect ? "Connected" : "Unconnected");
                         });

} // namespace
} // namespace app::ui
