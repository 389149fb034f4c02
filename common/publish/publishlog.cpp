/*
 * Builds a JSON record of one run of a group command and appends it as a single line to the
 * publish log in a folder. publishRecord reads the job and the outcomes of the signs named in
 * served. appendPublishLog then writes that object as compact JSON followed by a newline, so the
 * log holds one object per line.
 */
#include "common/publish/publishlog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace publish {

QJsonObject publishRecord(const GroupJob& job, const std::vector<SignOutcome>& outcomes,
                          const QList<int>& served, const QDateTime& when, bool cancelled) {
    QJsonArray signs;
    // served holds indices into outcomes, and each must be in range, since the lookup below is not
    // checked.
    for (int i : served) {
        const SignOutcome& o = outcomes[size_t(i)];
        QJsonObject s;
        s[QStringLiteral("name")] = o.sign.name;
        s[QStringLiteral("address")] = o.sign.linkText();
        s[QStringLiteral("id")] = int(o.sign.signId);
        // A sign that never started is reported as "Not begun", whatever its result text says.
        s[QStringLiteral("result")] =
            o.state == SignState::NotBegun ? QStringLiteral("Not begun") : o.resultText.trimmed();
        s[QStringLiteral("ok")] = o.state == SignState::Done;
        s[QStringLiteral("files")] = QJsonArray::fromStringList(o.took);
        // JSON has only double numbers, so the byte count is stored as a double.
        s[QStringLiteral("bytes")] = double(o.bytes);
        // Rounded to milliseconds: 1.23456 s is stored as 1.235.
        s[QStringLiteral("seconds")] = std::round(o.seconds * 1000.0) / 1000.0;
        signs.append(s);
    }
    QJsonObject r;
    // Local time with its offset from UTC: unambiguous when shown later or elsewhere.
    r[QStringLiteral("time")] = when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate);
    r[QStringLiteral("group")] = job.group;
    r[QStringLiteral("command")] = job.command;
    r[QStringLiteral("files")] = QJsonArray::fromStringList(job.files());
    // The key is present only for a cancelled run; a complete run has no "cancelled" field at all.
    if (cancelled)
        r[QStringLiteral("cancelled")] = true;
    r[QStringLiteral("signs")] = signs;
    return r;
}

QString appendPublishLog(const QString& folder, const QJsonObject& record) {
    if (!QDir().mkpath(folder))
        return QStringLiteral("%1 cannot be created").arg(folder);
    QFile f(QDir(folder).filePath(kPublishLogName));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
    // Compact output contains no newlines, so the appended newline keeps each record on exactly
    // one line.
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    if (f.write(line) != line.size() || !f.flush())
        return QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
    return QString();
}

} // namespace publish
