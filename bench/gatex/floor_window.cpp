// The floor for the launcher's start: an empty main window of the launcher's size, with
// nothing of the suite, started the same way.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(379, 474);
    window.show();
    return app.exec();
}
