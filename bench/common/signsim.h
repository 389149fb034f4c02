#pragma once
// Starts the virtual sign for a benchmark: signsim from the build's program folder on a free
// loopback TCP port, its disk in diskFolder. Returns the port, 0 when it did not start.
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace bench {

inline quint16 startSignsim(QProcess& sim, const QString& diskFolder,
                            const QStringList& extra = {}) {
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/signsim"),
              QStringList{QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--disk"), diskFolder} +
                  extra);
    QString said;
    while (sim.waitForReadyRead(10000)) {
        said += QString::fromLocal8Bit(sim.readAllStandardOutput());
        const QRegularExpressionMatch port =
            QRegularExpression(QStringLiteral("listening on [^:]+:(\\d+)")).match(said);
        if (port.hasMatch())
            return quint16(port.captured(1).toUInt());
    }
    return 0;
}

} // namespace bench
