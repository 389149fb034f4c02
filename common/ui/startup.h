#pragma once
// What a suite program does first in main(): answer --help without a window, and tell the
// desktop which menu entry and icon its windows belong to.
#include <QString>

#include <cstdio>
#include <optional>

namespace ui {

// "--help" or "-h" among the arguments (before a "--"): usage goes to out (the standard
// output) and the exit status is 0, before any application object or display is needed.
// nullopt otherwise.
std::optional<int> answerHelp(int argc, char** argv, const char* usage, std::FILE* out = stdout);

// The desktop identity of the program whose menu entry is "signsuite-<program>.desktop":
// the entry's icon on every window, the desktop file name, and on X11 WM_CLASS
// "signsuite-<program>" in both parts whatever name or path the program was started by.
// Call after the QApplication is made and before its first window.
void setDesktopIdentity(const QString& program);

} // namespace ui
