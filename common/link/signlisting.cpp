/*
 * Turns the sign's directory listing into the lines and free-space label the remote pane shows,
 * and derives sign file names from those lines. readSignListing loads the file and hands its bytes
 * to parseSignListing. parseSignListing splits the bytes with splitLines and scans them up to the
 * "file(s)" summary. Outside debug mode it keeps only lines that pass passesFilter.
 * signFileNameOfEntry and isSystemFileName then work on single kept lines and names.
 */
#include "common/link/signlisting.h"

#include <QFile>
#include <QList>

namespace signlink {

namespace {

// Substrings matched case-sensitively against the whole line: one match anywhere in it keeps the
// line in Normal mode.
const char* const kListingFilter[] = {"SCH", "SEQ", "FLI", "BMP", "TXT",
                                      "TX2", "TX3", "ANX", "GIF"};
const char* const kSystemTypes[] = {".EXE", ".COM", ".SYS", ".BAT", ".PTN", ".DAT", ".ICO"};

// Each line loses a trailing "\r", so CRLF and LF listings give the same lines. The empty piece
// after a final line feed is removed, so "A\r\nB\r\n" gives two lines, not three.
QStringList splitLines(const QByteArray& text) {
    QStringList lines;
    // The sign writes its listing in the PC's 8-bit code page; Latin-1 keeps every byte.
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromLatin1(line);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool passesFilter(const QString& line) {
    for (const char* f : kListingFilter)
        if (line.contains(QLatin1String(f), Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace

SignListing parseSignListing(const QByteArray& text, bool debugMode) {
    SignListing out;
    const QStringList lines = splitLines(text);
    if (lines.isEmpty()) {
        out.empty = true;
        out.freeSpaceText = QStringLiteral("0 file(s)   ");
        return out;
    }
    QString freeLine;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty())
            continue;
        // The summary line ends the scan. Only the line right after it is used, as free-space
        // text, and nothing after that is shown.
        if (line.contains(QLatin1String("file(s)"))) {
            if (i + 1 < lines.size())
                freeLine = lines[i + 1];
            break;
        }
        if (line.contains(QLatin1String("<DIR>")) || line.startsWith(QLatin1Char(' ')))
            continue;
        if (debugMode || passesFilter(line))
            out.entries << line;
    }
    // A listing without a free-space line shows the count alone.
    int start = 0;
    // Leading blanks of the free-space line are dropped: 3 entries and "   1,234 bytes free" give
    // "3 file(s)   1,234 bytes free".
    while (start < freeLine.size() && freeLine[start] == QLatin1Char(' '))
        ++start;
    out.freeSpaceText =
        QString::number(out.entries.size()) + QStringLiteral(" file(s)   ") + freeLine.mid(start);
    return out;
}

std::optional<SignListing> readSignListing(const QString& path, bool debugMode) {
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = f.readAll();
    f.close();
    SignListing listing = parseSignListing(text, debugMode);
    if (listing.empty) {
        QFile::remove(path);
        return std::nullopt;
    }
    return listing;
}

QString signFileNameOfEntry(const QString& line) {
    // The line is split on spaces with empty words skipped. A one-word line such as "README" still
    // gets the dot, giving "README.".
    const QStringList words = line.toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QString();
    if (words.size() == 1)
        return words[0] + QLatin1Char('.');
    return words[0] + QLatin1Char('.') + words[1];
}

bool isSystemFileName(const QString& name) {
    // This is a case-sensitive substring test, so upper-case names as signFileNameOfEntry produces
    // are expected. Any name containing one of the suffixes anywhere matches, such as "SETUP.EXE".
    for (const char* t : kSystemTypes)
        if (name.contains(QLatin1String(t)))
            return true;
    return false;
}

} // namespace signlink
