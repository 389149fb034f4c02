#include "signctl/subcommands.h"

#include <QTextStream>

namespace signctl {

int runLinkCommand(const QStringList& args) {
    QTextStream(stderr) << "signctl: unknown command: " << args.join(QLatin1Char(' ')) << "\n";
    return 2;
}

QString linkUsage() { return QString(); }

} // namespace signctl
