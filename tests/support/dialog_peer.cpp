// Another program on the display for the dialog-answering tests: a plain Qt program that
// shows a question with OK (the default button) and Cancel, or a window that is no dialog,
// prints "shown" once its window is on the display, and ends with 0 when OK was pressed, 2 on
// Cancel and 3 when the window was closed another way. "forged" shows the question, then reads
// a process id from its input, names that process as its window's (_NET_WM_PID, which any
// client may write) and prints "forged".
//   dialog_peer question | window | forged
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool question = argc > 1 && std::strcmp(argv[1], "window") != 0;
    auto announce = [] {
        std::printf("shown\n");
        std::fflush(stdout);
    };
    if (!question) {
        QWidget window;
        window.setWindowTitle("Plain window");
        window.resize(200, 100);
        window.show();
        QTimer::singleShot(0, announce);
        return app.exec() == 0 ? 3 : 1;
    }
    QMessageBox box(QMessageBox::Question, "Started program", "Go on?", QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    QTimer::singleShot(0, announce);
    if (argc > 1 && std::strcmp(argv[1], "forged") == 0)
        QTimer::singleShot(0, [&box] {
            unsigned long pid = 0;
            if (std::scanf("%lu", &pid) != 1)
                return;
            Display *display = XOpenDisplay(nullptr);
            const Atom atom = XInternAtom(display, "_NET_WM_PID", False);
            XChangeProperty(display, Window(box.winId()), atom, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&pid), 1);
            XSync(display, False);
            XCloseDisplay(display);
            std::printf("forged\n");
            std::fflush(stdout);
        });
    const int answer = box.exec();
    return answer == QMessageBox::Ok ? 0 : answer == QMessageBox::Cancel ? 2 : 3;
}
