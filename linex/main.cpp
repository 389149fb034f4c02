// Multi-line Editor: the window, or its work without one (--export, --send,
// --seed-settings).
#include "common/platform/clock.h"
#include "common/platform/instance.h"
#include "common/platform/paths.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/startup.h"
#include "common/ui/toolsmenu.h"
#include "linex/core/headless.h"
#include "linex/tfrmmain.h"

#include <QApplication>
#include <QTextStream>

namespace {

// Printed by answerHelp for a help request, and to stderr with exit code 2 for any other switch
// that starts with "--".
const char kUsage[] =
    "Usage: signsuite-linex [FILE.LNX | FILE.TXT]\n"
    "       signsuite-linex --export FILE.LNX [OUT] [--id NN] [--tx2]\n"
    "       signsuite-linex --send FILE.LNX [--sign NAME] [--id NN] [--tx2]\n"
    "       signsuite-linex --seed-settings\n"
    "\n"
    "Opens the Multi-line Editor, on the file when given. Without a window:\n"
    "  --export         write the page file's sign text to OUT (default: the .TXT beside it)\n"
    "  --send           send the page file's sign text over the link of LINEX.INI\n"
    "  --sign NAME      the sign of LINEX.INI's table to send to (default: the first)\n"
    "  --id NN          the sign ID written into the sign text, 1 to 99\n"
    "  --tx2            write the sign text as a .TX2 file\n"
    "  --seed-settings  write LINEX.INI for the virtual sign when it does not exist\n";

} // namespace

int main(int argc, char** argv) {
    // When answerHelp returns a code, main ends with it before any application object is made.
    if (const auto rc = ui::answerHelp(argc, argv, kUsage))
        return *rc;
    // Only the first argument picks the mode; a plain file name here is opened by the window.
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // The windowless modes need no GUI, so a QCoreApplication is enough. arguments() starts with
    // the program, so mid(2) drops it and the switch: "--export A.LNX --id 7" hands on {"A.LNX",
    // "--id", "7"}.
    if (first == QLatin1String("--seed-settings") || first == QLatin1String("--export") ||
        first == QLatin1String("--send")) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        const QStringList args = app.arguments().mid(2);
        if (first == QLatin1String("--seed-settings"))
            return linex::seedSettings(err);
        if (first == QLatin1String("--export"))
            return linex::runExport(args, out, err);
        return linex::runSend(args, out, err);
    }
    // An unknown switch ends here, so it never reaches the window as a file name.
    if (first.startsWith(QLatin1String("--"))) {
        QTextStream(stderr) << kUsage;
        return 2;
    }

    QApplication app(argc, argv);
    ui::setDesktopIdentity(QStringLiteral("linex"));
    // The Tools menu of the other programs finds the editor by its title.
    platform::InstanceChannel channel;
    toolswitch::announce(toolswitch::applicationTitle(toolswitch::Program::Linex), channel);

    // makeTcp, makeSerial and startPlayer stay empty, so the window uses the real TCP link, serial
    // port and player start.
    platform::QtClock clock;
    LinexEnv env;
    env.clock = &clock;
    env.prompter = &ui::defaultPrompter();
    env.programFolder = platform::programFolder();
    TfrmMain form(env);
    ui::bringToFrontOnActivation(channel, &form);
    // Set before show: start-up runs from the event loop after the first show and opens this file,
    // or starts a new message when it is empty.
    form.setStartFile(first);
    form.show();
    return app.exec();
}
