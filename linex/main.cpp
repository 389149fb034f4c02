// Multi-line Editor.
#include "linex/core/headless.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    const QString first = args.value(0);
    if (first == QLatin1String("--seed-settings"))
        return linex::seedSettings(err);
    if (first == QLatin1String("--export"))
        return linex::runExport(args.mid(1), out, err);
    if (first == QLatin1String("--send"))
        return linex::runSend(args.mid(1), out, err);
    err << "usage: linex --export FILE.LNX [OUT] [--id NN] [--tx2]\n"
           "       linex --send FILE.LNX [--sign NAME] [--id NN] [--tx2]\n"
           "       linex --seed-settings\n";
    return 2;
}
