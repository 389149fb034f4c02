// Pixlet, the graphics editor: bitmaps for the signs, drawn with shapes, fill, sign-font
// text and a ten-times zoom. "pixlet FILE" opens FILE as "&Open..." does; "pixlet --script
// FILE|-" runs drawing commands headless.
#include "common/platform/instance.h"
#include "common/platform/paths.h"
#include "common/settings/framixini.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/startup.h"
#include "common/ui/toolsmenu.h"
#include "pixlet/core/palette.h"
#include "pixlet/core/script.h"
#include "pixlet/tfrmmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

const char kUsage[] =
    "Usage: signsuite-pixlet [FILE]\n"
    "       signsuite-pixlet --script [FILE|-]\n"
    "\n"
    "Opens the Graphics Editor, on FILE (a bitmap or JPEG picture) when given.\n"
    "\n"
    "  --script [FILE|-]  run drawing commands, one a line, from FILE (- or none for the\n"
    "                     standard input) on a black canvas without a window; the first\n"
    "                     failing line ends the run with exit status 1\n";

int runScript(int argc, char** argv) {
    // Headless: system fonts work without a display on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QString source = argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("-");
    QFile file;
    if (source == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            err << "pixlet: cannot read standard input" << Qt::endl;
            return 1;
        }
    } else {
        file.setFileName(source);
        if (!file.open(QIODevice::ReadOnly)) {
            err << "pixlet: " << source << ": " << file.errorString() << Qt::endl;
            return 1;
        }
    }
    QTextStream in(&file);
    return pixlet::runScript(in, err, settings::FramixIni::defaultPath(),
                             pixlet::DefaultPalettes::defaultPath(), platform::programFolder());
}

} // namespace

int main(int argc, char** argv) {
    if (const auto rc = ui::answerHelp(argc, argv, kUsage))
        return *rc;
    if (argc >= 2 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--script"))
        return runScript(argc, argv);

    QApplication app(argc, argv);
    ui::setDesktopIdentity(QStringLiteral("pixlet"));
    // Found by its title from the other programs' Tools menus.
    platform::InstanceChannel channel;
    toolswitch::announce(toolswitch::applicationTitle(toolswitch::Program::Pixlet), channel);

    pixlet::TfrmMain form(ui::defaultPrompter(), platform::programFolder());
    ui::bringToFrontOnActivation(channel, &form);
    form.show();
    if (argc >= 2)
        form.openFile(platform::resolvePath(QString::fromLocal8Bit(argv[1]), QDir::currentPath()));
    return app.exec();
}
