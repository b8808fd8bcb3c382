// A profile file carries the program's settings: opened on the command line, its "Frame Info",
// "General Cfg" and its own sections are what the program runs with, and what it saves at
// the end goes back into the file, not into the program's own settings.
#include "ProgramSession.h"

#include "app/base/FrameIds.h"
#include "app/base/FrameSession.h"

#include "session/profile/CProfile.h"

#include "platform/inifile.h"
#include "platform/messagequeue.h"

#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace app::ui {
namespace {

class ProfileSettingsTest : public ::testing::Test, protected programtest::ProgramSession {
protected:
    void SetUp() override
    {
        startHost();
        if (HasFatalFailure())
            return;
        profileFile = profilePath("test_app_ui", caseName());
        // The program's own settings say otherwise than the profiles below.
        CSettingsStore &own = app.m_settings;
        own.WriteProfileStringEx("Frame Info", "ToolBar", "Yes", "");
        own.WriteProfileStringEx("General Cfg", "Char Pacing", "3", "");
        own.WriteProfileStringEx("General Cfg", "Encriptation", "yes", "");
    }

    // A profile with no host: the program opens it and stays unconnected.
    void writeProfile(const std::string &text) { std::ofstream(profileFile, std::ios::binary) << text; }

    std::optional<std::string> own(const char *section, const char *key) const
    {
        std::string out;
        if (app.m_settings.GetProfileStringEx(section, key, "", out, 256, app.m_settings.m_strCfgIniPath) == 0)
            return std::nullopt;
        return out;
    }

    // The end a SIGTERM brings.
    int terminate()
    {
        app.OnTerminationRequest();
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { platform::postQuitMessage(99); });
        guard.start(8000);
        return app.Run();
    }

    std::filesystem::path profileFile;
};

TEST_F(ProfileSettingsTest, TheOpenProfileFileTakesAndKeepsTheProgramsSettings)
{
    writeProfile("[Frame Info]\r\nToolBar=No\r\nSave Setting On Exit=ALWAYS_SAVE\r\n"
                 "[General Cfg]\r\nChar Pacing=7\r\nKeepAlive=2\r\n"
                 "[Display]\r\nSCREEN=100 30\r\n");
    startProgram(profileFile);
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_FALSE(app.m_model.m_bToolBar);
    EXPECT_FALSE(frame->findChild<QToolBar *>()->isVisibleTo(frame)) << "the tool bar shows as the profile says";
    EXPECT_EQ(app.m_model.m_wCharPacing, 7u);
    EXPECT_EQ(app.m_model.m_dwKeepAliveMs, 2u * 60000);
    EXPECT_FALSE(app.m_model.m_bEncryption) << "the profile's configuration holds no encryption";
    ASSERT_NE(frame->session()->Profile(), nullptr);
    EXPECT_EQ(frame->session()->Profile()->m_nCols, 100u);

    // The user hides the status bar too; the program ends on a SIGTERM.
    platform::sendMessage(frame->id(), wm::WM_COMMAND, platform::WParam(cmd::kStatusBar));
    EXPECT_EQ(terminate(), 0);

    const platform::IniFile saved = platform::IniFile::load(profileFile);
    EXPECT_EQ(saved.value("Frame Info", "ToolBar"), "No");
    EXPECT_EQ(saved.value("Frame Info", "StatusBar"), "No");
    EXPECT_EQ(saved.value("Frame Info", "Save Setting On Exit"), "ALWAYS_SAVE");
    EXPECT_EQ(saved.value("Display", "SCREEN"), "100 30") << "the profile's own sections are saved with it";
    EXPECT_EQ(own("Frame Info", "ToolBar"), "Yes") << "the program's own settings are left alone";
    EXPECT_EQ(own("Frame Info", "StatusBar"), std::nullopt);
}

// An older profile without the program's configuration keeps the one in force: the link's
// encryption is not switched off by opening it.
TEST_F(ProfileSettingsTest, AProfileWithoutAConfigurationKeepsTheProgramsOwn)
{
    writeProfile("[Display]\r\nSCREEN=80 25\r\n");
    startProgram(profileFile);
    if (IsSkipped() || HasFatalFailure())
        return;
    EXPECT_TRUE(app.m_model.m_bEncryption);
    EXPECT_EQ(app.m_model.m_wCharPacing, 3u);
    EXPECT_TRUE(app.m_model.m_bToolBar);
}

// The settings' least screen ("minColumns", "minRows") holds for every screen the view takes.
TEST_F(ProfileSettingsTest, NoScreenTheViewTakesIsSmallerThanTheSettingsLeastOne)
{
    app.m_settings.WriteProfileStringEx("Frame Info", "minColumns", "100", "");
    app.m_settings.WriteProfileStringEx("Frame Info", "minRows", "30", "");
    writeProfile("[Display]\r\nSCREEN=80 25\r\n");
    startProgram(profileFile);
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        uint16_t cols, rows, shownCols, shownRows;
    };
    const Case cases[] = {{80, 24, 100, 30}, {132, 40, 132, 40}, {120, 10, 120, 30}, {90, 35, 100, 35}};
    for (const Case &c : cases) {
        ASSERT_TRUE(view->ResizeScreen(c.cols, c.rows, false)) << c.cols << "x" << c.rows;
        EXPECT_EQ(view->buffer().cols(), c.shownCols) << c.cols << "x" << c.rows;
        EXPECT_EQ(view->buffer().rows(), c.shownRows) << c.cols << "x" << c.rows;
    }
}

} // namespace
} // namespace app::ui
