// The version the work station reports to the host, set by the user under the "Version" option:
// above 3.20 only when the user says No to assuming 3.20; without the option always 3.20.
#include "app/frame/COrvexwsApp.h"
#include "shell/ui/CVersionInput.h"

#include "DialogDriver.h"
#include "support/LibraryBoxes.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace app::ui {
namespace {

std::vector<std::string> g_asked;
int g_answer = msgbox::kIdYes;
int answerBox(const std::string &text, unsigned, unsigned)
{
    g_asked.push_back(text);
    return g_answer;
}

TEST(VersionQuestion, TheUsersVersionCountsUnderTheOptionAndAbove320OnlyWhenKept)
{
    struct Case {
        const char *what;
        bool option;
        const char *typed;
        int answer;         // to "Assuming maximum ..."
        bool asked;         // the question came
        uint16_t reported;  // afterwards
    } cases[] = {
        {"lower", true, "310", msgbox::kIdYes, false, 310},
        {"higher, assumed 3.20", true, "400", msgbox::kIdYes, true, 320},
        {"higher, kept", true, "400", msgbox::kIdNo, true, 400},
        {"no option", false, "400", msgbox::kIdNo, false, 320},
    };
    const LibraryBoxHandler old = SetLibraryBoxHandler(answerBox);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        COrvexwsApp app;
        app.SetOption(opt::kVersion, c.option);
        g_asked.clear();
        g_answer = c.answer;
        bool shown = false;
        if (c.option)
            dialogtest::whenDialogOpens<CVersionInput>([&](CVersionInput &d) {
                shown = true;
                auto *version = qobject_cast<QLineEdit *>(d.GetDlgItem(CGenInput::kValue));
                auto *compat = qobject_cast<QLineEdit *>(d.GetDlgItem(CVersionInput::kCompat));
                ASSERT_NE(version, nullptr);
                ASSERT_NE(compat, nullptr);
                EXPECT_EQ(version->text(), "320");
                EXPECT_EQ(compat->text(), "260");
                version->setText(c.typed);
                compat->setText("270");
                app::ui::dialogtest::clickButton(d, IDOK);
            });
        EXPECT_EQ(app.GetQWSVersion(true), c.reported);
        EXPECT_EQ(shown, c.option);
        ASSERT_EQ(g_asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(g_asked[0], "Assuming maximum QWS Version 3.20 ?");
        }
        EXPECT_EQ(app.GetQWSVersion(false), c.reported) << "kept for the next connection";
        EXPECT_EQ(app.m_version.GetQWSCompatVersion(), c.option ? 270 : 260);
    }
    SetLibraryBoxHandler(old);
}

} // namespace
} // namespace app::ui
