// The keyboard selection for debugging: GetKbd in debug mode with selection offers it, it
// lists the known codes in order with the detected one shown, and OK takes what the user
// typed in upper case; Cancel keeps the detected code.
#include "support/CKbdDlg.h"
#include "support/KbdLayout.h"

#include "QtTestApp.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

// Runs act on the dialog once it is open.
void whenOpen(std::function<void(CKbdDlg &)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        auto *dialog = dynamic_cast<CKbdDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no keyboard selection";
        act(*dialog);
    });
}

TEST(KbdDialog, TheDebuggingUserChoosesAnotherCode)
{
    setenv("XKB_DEFAULT_LAYOUT", "fr", 1);
    InstallKbdChooser();
    struct Case {
        const char *typed;
        bool ok;
        const char *code;
    };
    for (const Case &c : {Case{"sp", true, "SP"}, Case{"xx", true, "XX"}, Case{"gr", false, "FR"}}) {
        whenOpen([&c](CKbdDlg &d) {
            auto *list = d.findChild<QComboBox *>("300");
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(d.windowTitle(), "Keyboard Selection For Debugging");
            EXPECT_EQ(list->currentText(), "FR") << "the detected code first";
            ASSERT_EQ(list->count(), 12);
            EXPECT_EQ(list->itemText(0), "BE");
            EXPECT_EQ(list->itemText(11), "US");
            list->lineEdit()->setText(c.typed);
            c.ok ? d.accept() : d.reject();
        });
        std::string code;
        GetKbd(&code, true, true);
        EXPECT_EQ(code, c.code) << c.typed;
    }
    // Without the debug flag nobody is asked.
    std::string code;
    GetKbd(&code, true, false);
    EXPECT_EQ(code, "FR");
    SetKbdChooser(nullptr);
    unsetenv("XKB_DEFAULT_LAYOUT");
}

} // namespace
