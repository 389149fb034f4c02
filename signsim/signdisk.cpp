/*
 * Keeps the simulated sign's files in a host folder and keeps a running free-space figure.
 * acceptName screens and upper-cases every name. pathOf finds a held file through
 * platform::resolvePath. Writes go through QSaveFile, so a file appears only when commitWrite
 * succeeds. commitWrite and remove adjust m_free by file sizes; m_free is never read back from the
 * host disk. entries feeds removeMatching, removeAll and listing, whose last line prints m_free.
 */
#include "signsim/signdisk.h"

#include "common/platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace signsim {

// A negative freeBytes is clamped to zero, so m_free starts non-negative.
SignDisk::SignDisk(QString folder, qint64 freeBytes)
    : m_folder(std::move(folder)), m_free(std::max<qint64>(0, freeBytes)) {}

QString SignDisk::acceptName(const QString& requested) {
    // Trimming comes first, so " a.txt " is judged and returned as "A.TXT".
    const QString name = requested.trimmed();
    // Separators, a drive colon or a leading dot refuse the name before the 8.3 test, so
    // "sub/a.txt", "C:A.TXT" and ".." all give an empty result.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')) || name.startsWith(QLatin1Char('.')))
        return QString();
    if (!platform::isValid83(name))
        return QString();
    return name.toUpper();
}

QList<SignDisk::Entry> SignDisk::entries() const {
    QList<Entry> out;
    // Only files, hidden ones included, are listed. The case-insensitive order puts names that
    // differ only in case side by side, so the comparison with the last accepted entry lists
    // "a.txt" and "A.TXT" once, keeping the first one.
    const QFileInfoList infos =
        QDir(m_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : infos) {
        const QString name = acceptName(fi.fileName());
        if (name.isEmpty())
            continue;
        if (!out.isEmpty() && out.last().name == name)
            continue;
        out.append({name, fi.size(), fi.lastModified()});
    }
    // The final order follows QString comparison of the upper-cased names, which can differ from
    // the directory's case-insensitive order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

QString SignDisk::pathOf(const QString& name) const {
    if (acceptName(name).isEmpty())
        return QString();
    const QString path = platform::resolvePath(name, m_folder);
    const QFileInfo fi(path);
    // A folder that happens to carry the name is not a held file and yields an empty path.
    return fi.isFile() ? fi.absoluteFilePath() : QString();
}

std::unique_ptr<QSaveFile> SignDisk::openForWrite(const QString& name) const {
    if (acceptName(name).isEmpty())
        return nullptr;
    // An existing file keeps its real path, so writing "A.TXT" over a held "a.txt" replaces it
    // instead of leaving two files that differ only in case.
    QString path = pathOf(name);
    if (path.isEmpty())
        path = QDir(m_folder).filePath(acceptName(name));
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return nullptr;
    return file;
}

bool SignDisk::commitWrite(QSaveFile& file, const QString& name, const QDateTime& stored) {
    // Both sizes are read before commit, because commit replaces the old file. With 1000 free, a
    // 200-byte old file and a 500-byte new one, free becomes 700.
    const QString old = pathOf(name);
    const qint64 oldSize = old.isEmpty() ? 0 : QFileInfo(old).size();
    const qint64 newSize = file.size();
    if (!file.commit())
        return false;
    m_free = std::max<qint64>(0, m_free + oldSize - newSize);
    // The sign's clock need not be the host's: the file takes the time the sign had.
    QFile held(file.fileName());
    // The stamp needs an open file. If reopening fails, the host time stays and the write still
    // counts as done.
    if (held.open(QIODevice::ReadWrite))
        held.setFileTime(stored, QFileDevice::FileModificationTime);
    return true;
}

bool SignDisk::remove(const QString& name) {
    const QString path = pathOf(name);
    if (path.isEmpty())
        return false;
    // The size is read before deletion because it is credited back to m_free afterwards.
    const qint64 size = QFileInfo(path).size();
    if (!QFile::remove(path))
        return false;
    m_free += size;
    return true;
}

int SignDisk::removeMatching(const QString& pattern) {
    QString p = pattern.trimmed();
    if (p.isEmpty() || p.contains(QLatin1Char('/')) || p.contains(QLatin1Char('\\')) ||
        p.contains(QLatin1Char(':')))
        return 0;
    // Wildcard "*.*" would need a dot, so it is widened to "*" to also match names without an
    // extension, as on MS-DOS.
    if (p == QLatin1String("*.*"))
        p = QStringLiteral("*");
    // The regular expression must match the whole name: "A?.BMP" matches "AB.BMP" but not
    // "ABC.BMP".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                QRegularExpression::CaseInsensitiveOption);
    int count = 0;
    for (const Entry& e : entries())
        if (re.match(e.name).hasMatch() && remove(e.name))
            ++count;
    return count;
}

int SignDisk::removeAll() {
    int count = 0;
    for (const Entry& e : entries())
        if (remove(e.name))
            ++count;
    return count;
}

QString groupedNumber(qint64 n) {
    // Commas go in every three digits from the right. For 1234567, the first is inserted at 4,
    // giving "1234,567", then at 1, giving "1,234,567".
    QString digits = QString::number(n < 0 ? -n : n);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

namespace {

// "11-04-02  10:05a": the date and time columns of an MS-DOS listing line.
QString dosStamp(const QDateTime& dt) {
    const QTime t = dt.time();
    // Hour 0 shows as 12 and hour 13 as 1, so 12:05 prints as "12:05p".
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return dt.date().toString(QStringLiteral("MM-dd-yy")) +
           QStringLiteral("  %1:%2%3")
               .arg(h12, 2)
               .arg(t.minute(), 2, 10, QLatin1Char('0'))
               .arg(t.hour() < 12 ? QLatin1Char('a') : QLatin1Char('p'));
}

} // namespace

QByteArray SignDisk::listing(const QDateTime& when) const {
    const QList<Entry> files = entries();
    QStringList lines;
    lines << QStringLiteral(" Volume in drive C is SIGN") << QStringLiteral(" Directory of C:\\")
          << QString();
    // The "." and ".." lines have no file of their own, so they take the caller's time.
    lines << QStringLiteral(".            <DIR>        %1").arg(dosStamp(when));
    lines << QStringLiteral("..           <DIR>        %1").arg(dosStamp(when));
    qint64 total = 0;
    for (const Entry& e : files) {
        const int dot = e.name.indexOf(QLatin1Char('.'));
        // Name and extension are split at the first dot. Base and extension are left-aligned in 8
        // and 3 columns, and the size is right-aligned in 13.
        const QString base = dot < 0 ? e.name : e.name.left(dot);
        const QString ext = dot < 0 ? QString() : e.name.mid(dot + 1);
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(base, -8)
                     .arg(ext, -3)
                     .arg(groupedNumber(e.size), 13)
                     .arg(dosStamp(e.modified));
        total += e.size;
    }
    lines
        << QStringLiteral("%1 file(s) %2 bytes").arg(files.size(), 9).arg(groupedNumber(total), 14);
    lines << QStringLiteral("%1 bytes free").arg(groupedNumber(m_free), 30);
    // Every line, the last included, ends in CR LF, and the text is encoded as Latin-1.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

} // namespace signsim
