/*
 * Adds an empty "&Tools" menu to the menu bar; the settings and environment go unused.
 */
#include "trans/toolsmenu.h"

#include <QMainWindow>
#include <QMenuBar>

void addToolsMenu(QMainWindow& window, const settings::TransSettings& current, TransEnv& env) {
    (void)current;
    (void)env;
    window.menuBar()->addMenu(QStringLiteral("&Tools"));
}
