/*
 * Parses the link options that lead a sign command line, stopping at the first word without "--".
 * Every option except --yes takes the next word as its value. It returns an empty string on
 * success and an error text otherwise, leaving args starting at the command.
 */
#include "signctl/linkoptions.h"

namespace signctl {

QString takeLinkOptions(QStringList& args, LinkOptions& opt) {
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString o = args.takeFirst();
        if (o == QLatin1String("--yes")) {
            opt.yes = true;
            continue;
        }
        if (args.isEmpty())
            return QStringLiteral("%1 needs a value").arg(o);
        const QString v = args.takeFirst();
        bool ok = true;
        if (o == QLatin1String("--tcp")) {
            const qsizetype colon = v.lastIndexOf(QLatin1Char(':'));
            opt.tcpHost = colon >= 0 ? v.left(colon) : v;
            if (colon >= 0) {
                const uint port = v.mid(colon + 1).toUInt(&ok);
                ok = ok && port > 0 && port <= 65535;
                opt.tcpPort = quint16(port);
            }
            ok = ok && !opt.tcpHost.isEmpty();
        } else if (o == QLatin1String("--serial")) {
            opt.serial = v;
        } else if (o == QLatin1String("--baud")) {
            opt.baud = v.toInt(&ok);
            ok = ok && opt.baud > 0;
        } else if (o == QLatin1String("--id")) {
            opt.signId = v.toInt(&ok);
            ok = ok && opt.signId >= 0 && opt.signId <= 255;
        } else {
            return QStringLiteral("unknown option %1").arg(o);
        }
        if (!ok)
            return QStringLiteral("bad value for %1: %2").arg(o, v);
    }
    // Checked after every option is taken, so the order of the two does not matter.
    if (!opt.tcpHost.isEmpty() && !opt.serial.isEmpty())
        return QStringLiteral("--tcp and --serial exclude each other");
    return QString();
}

} // namespace signctl
