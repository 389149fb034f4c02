#include "signctl/subcommands.h"

#include <QTextStream>

namespace signctl {

int runFormatCommand(const QStringList& args) {
    QTextStream(stderr) << "signctl: unknown command: " << args.join(QLatin1Char(' ')) << "\n";
    return 2;
}

QString formatUsage() { return QString(); }

} // namespace signctl
