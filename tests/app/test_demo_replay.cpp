// A demo-host session recorded from the host's stream and played back: after the screen is
// cleared, the replay draws the same screen again, and the report tells the count.
#include "shell/CDebug.h"
#include "app/frame/CMainFrame.h"

#include "DemoTerminal.h"
#include "ProgramSession.h"
#include "support/LibraryBoxes.h"
#include "support/MsgBoxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace app::ui {
namespace {

class DemoReplay : public ::testing::Test, protected programtest::ProgramSession {};

TEST_F(DemoReplay, ARecordedSessionDrawsTheSameScreenAgain)
{
    demohost::DemoTerminal terminal{"DEMOHOST", "DEMO", "demo"};
    sessiontest::CycleTestHost::Options options;
    options.greeting = [&terminal](int16_t) { return terminal.Greeting(); };
    startHost(options);
    if (HasFatalFailure())
        return;
    theDebug.m_demos.InitDemoFolders(std::filesystem::path(ORVEXWS_TEST_ROOT) / "demo_replay");
    theDebug.m_bBinDbg = 1;
    const std::filesystem::path folder = theDebug.m_demos.folder(DemoRecorder::Emulation);
    const auto filesNow = [&] {
        std::set<std::filesystem::path> found;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path());
        return found;
    };
    const std::set<std::filesystem::path> before = filesNow();
    theDebug.m_demos.StartStopDemo(DemoRecorder::Emulation, false);
    ASSERT_TRUE(theDebug.m_demos.IsRecording(DemoRecorder::Emulation));
    std::filesystem::path recording;
    for (const std::filesystem::path &file : filesNow())
        if (!before.count(file))
            recording = file;
    ASSERT_FALSE(recording.empty()) << "the recording is a new file in " << folder;

    startProgram(writeProfile("test_app_dialogs", "DEMO_REPLAY"));
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(pumpFor([&] { return frame->IsConnected() && screenText().find("DEMOHOST") != std::string::npos; }))
        << screenText();
    const std::string screen = screenText();

    // Stopped without a new name: kept under its number, the switch stays on.
    theDebug.m_saveDemoAs = {};
    theDebug.ApplySwitches(true, false, false, false, false, false, false, false);
    theDebug.m_bBinDbg = 0;
    ASSERT_GT(std::filesystem::file_size(recording), 0u);

    // A clear screen and home in the terminal's own codes, played the same way.
    const std::filesystem::path clear = recording.parent_path() / "clear.emu";
    std::ofstream(clear, std::ios::binary) << "\x1b*";
    ASSERT_TRUE(frame->PlayDemoFile(clear.string()));
    ASSERT_NE(screenText(), screen);

    ASSERT_TRUE(frame->PlayDemoFile(recording.string()));
    EXPECT_EQ(screenText(), screen);
    const std::string boxes = GetMsgBox_Traces();
    EXPECT_NE(boxes.find("count=" + std::to_string(std::filesystem::file_size(recording)) + " cars"),
              std::string::npos)
        << boxes;
    EXPECT_FALSE(frame->PlayDemoFile((recording.parent_path() / "missing.emu").string()));
}

} // namespace
} // namespace app::ui
