#pragma once
// One QApplication for the widget tests of this binary, made on first use.
#include <QApplication>

inline void ensureApp() {
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}
