#pragma once
// The player's command line and window-size rules, free of widgets so tests can call them.
#include <QSize>
#include <QString>
#include <QStringList>

namespace reelo {

struct PlayerOptions {
    enum class Run { Window, Frames, Gif };
    Run run = Run::Window;
    QString file;         // file to play, relative to the working directory
    int signWidth = 0;    // 1..512
    int signHeight = 0;   // 1..256
    bool preview = false; // mode "0": preview window with tool bar
    QString output;       // --frames folder or --gif file
    int maxSeconds = 600; // headless: sign time rendered at the most
    bool help = false;    // --help: print usage() and end
    QString error;        // non-empty when the command line cannot be used
};

// The command line's usage text, one form a line.
QString usage();

// Parses the arguments after the program name: "FILE W H [MODE]", or the headless forms
// "--frames DIR FILE W H" and "--gif OUT.gif FILE W H", which also take "--max-seconds N"
// anywhere; "--help" or "-h" alone asks for the usage. A width or height that is not a
// decimal number gives the conversion error text; sizes above 512 x 256 are cut to it.
PlayerOptions parseArguments(const QStringList& args);

// Client size in preview mode when the window is first activated: width = screen width x
// SW / 320, height = 2 x (screen height x SH / 480 + tool bar height), then the height
// follows the width (clientHeightForWidth).
QSize activationClientSize(QSize screen, int signWidth, int signHeight, int toolBarHeight);
// The client size scaled down, keeping the picture's aspect, until the window (client plus
// frameExtra) fits into available; a size that fits is returned unchanged.
QSize fitClientSize(QSize client, QSize available, QSize frameExtra, int signWidth, int signHeight,
                    int toolBarHeight);
// The aspect rule of preview mode: width x SH / SW + tool bar height.
int clientHeightForWidth(int clientWidth, int signWidth, int signHeight, int toolBarHeight);
// Width left to the progress bar in the tool bar.
int progressBarWidth(int clientWidth, int playPauseWidth, int stopWidth, int separatorWidth,
                     int pageWidth);

} // namespace reelo
