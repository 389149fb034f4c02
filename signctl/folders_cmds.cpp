// signctl --folders: where this user's settings and work files live and which program
// folder the suite runs from, so a user can find their files.
#include "common/platform/paths.h"
#include "signctl/subcommands.h"

#include <QTextStream>

namespace signctl {

int runFoldersCommand(const QStringList& args) {
    QTextStream out(stdout);
    if (args.size() != 1) {
        QTextStream(stderr) << "signctl: --folders takes no arguments\n" << foldersUsage();
        return 2;
    }
    out << "settings folder: " << platform::settingsFolder() << "\n"
        << "program folder: " << platform::programFolder() << "\n"
        << "work folder: " << platform::workFolder() << "\n";
    return 0;
}

QString foldersUsage() {
    return QStringLiteral("Folders:\n"
                          "  --folders          print the settings, program and work folders\n");
}

} // namespace signctl
