// The floor for the launcher's start: a main window of the launcher's size with a menu and
// one labelled button (so fonts and styles load as in any window with text), and nothing
// of the suite, started the same way.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Exit"));
    window.setCentralWidget(new QPushButton(QStringLiteral("Sign Communication")));
    window.resize(379, 474);
    window.show();
    return app.exec();
}
