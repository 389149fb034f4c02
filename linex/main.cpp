// Multi-line Editor: the window, or its work without one (--export, --send,
// --seed-settings).
#include "common/platform/clock.h"
#include "common/platform/instance.h"
#include "common/platform/paths.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/toolsmenu.h"
#include "linex/core/headless.h"
#include "linex/tfrmmain.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    const QString first = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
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
    if (first.startsWith(QLatin1String("--"))) {
        QTextStream err(stderr);
        err << "usage: linex [FILE.LNX | FILE.TXT]\n"
               "       linex --export FILE.LNX [OUT] [--id NN] [--tx2]\n"
               "       linex --send FILE.LNX [--sign NAME] [--id NN] [--tx2]\n"
               "       linex --seed-settings\n";
        return 2;
    }

    QApplication app(argc, argv);
    // The Tools menu of the other programs finds the editor by its title.
    platform::InstanceChannel channel;
    toolswitch::announce(toolswitch::applicationTitle(toolswitch::Program::Linex), channel);

    platform::QtClock clock;
    LinexEnv env;
    env.clock = &clock;
    env.prompter = &ui::defaultPrompter();
    env.programFolder = platform::programFolder();
    TfrmMain form(env);
    ui::bringToFrontOnActivation(channel, &form);
    form.setStartFile(first);
    form.show();
    return app.exec();
}
