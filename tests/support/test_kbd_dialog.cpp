// The keyboard selection for debugging: GetKbd in debug mode with selection offers it, it
// lists the known codes in order with the detected one shown and selected, a code picked in
// the list fills the field, and OK takes what the user typed in upper case; Cancel keeps the
// detected code.
#include "support/CKbdDlg.h"
#include "support/KbdLayout.h"

#include "QtTestApp.h"

#include <QLineEdit>
#include <QListWidget>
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
            auto *edit = d.findChild<QLineEdit *>("300");
            auto *list = d.findChild<QListWidget *>();
            ASSERT_NE(edit, nullptr);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(d.windowTitle(), "Keyboard Selection For Debugging");
            EXPECT_EQ(edit->text(), "FR") << "the detected code first";
            ASSERT_NE(list->currentItem(), nullptr);
            EXPECT_EQ(list->currentItem()->text(), "FR");
            ASSERT_EQ(list->count(), 12);
            EXPECT_EQ(list->item(0)->text(), "BE");
            EXPECT_EQ(list->item(11)->text(), "US");
            list->setCurrentRow(1);
            EXPECT_EQ(edit->text(), list->item(1)->text()) << "a code picked in the list";
            edit->setText(c.typed);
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
