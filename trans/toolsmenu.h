#pragma once
// The "&Tools" menu of the main window: the suite's programs on F1 to F7, this one disabled.
#include "common/settings/transini.h"
#include "trans/transenv.h"

class QMainWindow;

// Adds the Tools menu to the window's menu bar.
void addToolsMenu(QMainWindow& window, const settings::TransSettings& current, TransEnv& env);
