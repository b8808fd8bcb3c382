// The least a Qt Widgets program does to show a window: one label, shown at once. bench_startup
// times it beside xterm, as the floor under the program's own start-up figures.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel window("login:");
    window.resize(640, 400);
    window.show();
    return app.exec();
}
