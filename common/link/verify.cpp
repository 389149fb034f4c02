/*
 * Compares a local file with the copy fetched back from the sign in 64 KiB steps, recording both
 * sizes and the first differing offset, and turns the outcome into a message.
 */
#include "common/link/verify.h"

#include <QFile>

namespace signlink {

VerifyOutcome compareWithSignCopy(const QString& localFile, const QString& fetchedCopy) {
    VerifyOutcome v;
    QFile a(localFile);
    QFile b(fetchedCopy);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) {
        // Names the fetched copy only when the local file opened; if both failed, the local file
        // is named.
        v.error = QStringLiteral("cannot read %1").arg(a.isOpen() ? fetchedCopy : localFile);
        return v;
    }
    v.localSize = a.size();
    v.signSize = b.size();
    qint64 offset = 0;
    while (true) {
        const QByteArray x = a.read(1 << 16);
        const QByteArray y = b.read(1 << 16);
        const qsizetype n = std::min(x.size(), y.size());
        for (qsizetype i = 0; i < n; ++i)
            if (x[i] != y[i]) {
                v.firstDifference = offset + i;
                return v;
            }
        // One file ended first, so the difference lies at its end: a 10-byte local file and an
        // 8-byte copy give offset 8.
        if (x.size() != y.size()) {
            v.firstDifference = offset + n;
            return v;
        }
        // Equal, empty chunks mean both files ended together with no difference.
        if (x.isEmpty())
            break;
        offset += n;
    }
    v.same = true;
    return v;
}

QString verifyFailureText(const QString& signName, const VerifyOutcome& v) {
    // A matching pair yields empty text.
    if (v.same)
        return QString();
    if (!v.error.isEmpty())
        return QStringLiteral("Verify of %1 failed: %2.").arg(signName, v.error);
    return QStringLiteral("Verify of %1 failed: the sign's copy (%2 bytes) differs from the "
                          "local file (%3 bytes) from offset %4.")
        .arg(signName)
        .arg(v.signSize)
        .arg(v.localSize)
        .arg(v.firstDifference);
}

} // namespace signlink
