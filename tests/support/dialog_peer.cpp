// Another program on the display for the dialog-answering tests: a plain Qt program that
// shows a question with OK (the default button) and Cancel, or a window that is no dialog,
// prints "shown" once its window is on the display, and ends with 0 when OK was pressed, 2 on
// Cancel and 3 when the window was closed another way.
//   dialog_peer question | window
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool question = argc > 1 && std::strcmp(argv[1], "question") == 0;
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
    const int answer = box.exec();
    return answer == QMessageBox::Ok ? 0 : answer == QMessageBox::Cancel ? 2 : 3;
}
