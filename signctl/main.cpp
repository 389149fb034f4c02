// signctl: every sign operation and document check from a shell.
#include "signctl/subcommands.h"

#include <QCoreApplication>
#include <QTextStream>

// Chooses a command family from the first word and hands the arguments to that family's runner.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("signctl"));
    QStringList args = app.arguments().mid(1);

    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h") || args.first() == QLatin1String("help")) {
        QTextStream out(stdout);
        out << "Usage: signctl [LINK OPTIONS] COMMAND ...\n\n"
            << signctl::linkUsage() << "\n"
            << signctl::formatUsage() << "\n"
            << signctl::fontUsage() << "\n"
            << signctl::foldersUsage() << "\n"
            << signctl::maintenanceUsage() << "\n"
            << signctl::scoreUsage() << "\n"
            << signctl::statusUsage() << "\n"
            << signctl::groupUsage();
        // A bare "signctl" prints the help and returns 2. An explicit request for help returns 0.
        return args.isEmpty() ? 2 : 0;
    }

    // The family is chosen by the first word that is not a link option.
    const QString& first = args.first();
    // The checks run in order. A group line is tested before score, and anything left over goes to
    // the single-sign link.
    if (first == QLatin1String("--folders"))
        return signctl::runFoldersCommand(args);
    if (first == QLatin1String("anx") || first == QLatin1String("seq") ||
        first == QLatin1String("sch"))
        return signctl::runFormatCommand(args);
    if (first == QLatin1String("--maintenance"))
        return signctl::runMaintenanceCommand(args.mid(1));
    if (first == QLatin1String("font"))
        return signctl::runFontCommand(args);
    if (first == QLatin1String("status"))
        return signctl::runStatusCommand(args.mid(1));
    if (signctl::isGroupCommandLine(args))
        return signctl::runGroupCommand(args);
    // Steps over the leading options two at a time, as option and value. The first word without
    // "--" is the command, and only "score" leaves the link family.
    for (qsizetype i = 0; i < args.size(); i += 2)
        if (!args[i].startsWith(QLatin1String("--"))) {
            if (args[i] == QLatin1String("score"))
                return signctl::runScoreCommand(args);
            break;
        }
    return signctl::runLinkCommand(args);
}
