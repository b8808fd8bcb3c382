// The keyboard after a dialog: the terminal view takes it again when the frame kept no focused
// child of its own, and a child that held it keeps it.
#include "app/widgets/DialogFocus.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace app::ui {
namespace {

bool pumpUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct Frame {
    QWidget window;
    QLineEdit *field = new QLineEdit(&window); // a control of the frame's own that takes keys
    QWidget *view = new QWidget(&window);

    Frame()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(view);
        view->setFocusPolicy(Qt::StrongFocus);
        window.show();
        window.activateWindow();
    }
    void runDialog()
    {
        QDialog dialog(&window);
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        dialog.exec();
    }
};

TEST(DialogFocus, TheViewTakesTheKeysWhenTheFrameKeptNoFocusedChild)
{
    Frame frame;
    DialogFocus focus(frame.window, *frame.view);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == &frame.window; }));
    frame.window.setFocus(); // the keys would go to the frame's own shortcuts
    frame.runDialog();
    EXPECT_TRUE(pumpUntil([&] { return frame.view->hasFocus(); }));
    EXPECT_EQ(QApplication::activeWindow(), &frame.window);
}

TEST(DialogFocus, AChildThatHeldTheKeysKeepsThem)
{
    Frame frame;
    DialogFocus focus(frame.window, *frame.view);
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == &frame.window; }));
    frame.field->setFocus();
    frame.runDialog();
    for (int i = 0; i < 10; ++i) // what follows the closing runs
        QApplication::processEvents();
    EXPECT_TRUE(frame.field->hasFocus());
}

TEST(DialogFocus, ADialogOfAnotherWindowLeavesTheTerminalAlone)
{
    Frame frame;
    DialogFocus focus(frame.window, *frame.view);
    QWidget designer;
    designer.show();
    designer.activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == &designer; }));
    {
        QDialog dialog(&designer);
        // The window manager hands activation to nobody as the dialog goes; the window that
        // owned it takes it back itself, later.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.accept();
            QApplication::setActiveWindow(nullptr);
        });
        dialog.exec();
    }
    for (int i = 0; i < 10; ++i) // what follows the closing runs
        QApplication::processEvents();
    EXPECT_NE(QApplication::activeWindow(), &frame.window);
    EXPECT_FALSE(frame.view->hasFocus());
}

} // namespace
} // namespace app::ui
