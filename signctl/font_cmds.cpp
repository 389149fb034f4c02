#include "signctl/subcommands.h"

#include <QTextStream>

namespace signctl {

int runFontCommand(const QStringList& args) {
    QTextStream(stderr) << "signctl: unknown command: " << args.join(QLatin1Char(' ')) << "\n";
    return 2;
}

QString fontUsage() { return QString(); }

} // namespace signctl
