/*
 * Reads and writes the line files of sequences and schedules, and checks schedule rows before a
 * save. File bytes are split into lines; each non-ASCII line is decoded as UTF-8 or, failing that,
 * through settings::IniFile, and the text is recorded in a LineEncodings so that joinLines can
 * encode each line back the way it came. writeLines goes through QSaveFile, so the target is
 * replaced only after a full write. checkScheduleEntries walks the rows in order: it normalises
 * times with normalizeTime (driven by TimeScanner), checks the kind, empties unused cells with
 * clearUnusedColumns, then normalises the palette, stopping at the first fault.
 */
#include "common/playlist/playlist.h"

#include "common/settings/inifile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace playlist {

namespace {

// Empty text is valid and stays empty. The flags collapse duplicates and sort, e.g. "7,1,3,3" with
// highest 7 gives "1,3,7"; "9" is dropped, while "x", " 3", or an empty piece as in "1,,2" or "1,"
// makes the whole palette nullopt.
std::optional<QString> normalizePalette(const QString& text, int highest) {
    if (text.isEmpty())
        return text;
    // Sized highest + 1 so that a day number is its own index; index 0 stays unused.
    std::vector<bool> flags(static_cast<std::size_t>(highest) + 1, false);
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const auto n = toInteger(piece);
        if (!n) {
            // A number too large for an integer is a number outside the range: ignored.
            static const QRegularExpression digitsOnly(QStringLiteral("^[+-]?[0-9]+$"));
            // toInteger also refuses digit strings beyond int range, such as "99999999999"; these
            // are skipped here rather than refused.
            if (digitsOnly.match(piece).hasMatch())
                continue;
            return std::nullopt;
        }
        if (*n >= 1 && *n <= highest)
            flags[static_cast<std::size_t>(*n)] = true;
    }
    QStringList out;
    for (int n = 1; n <= highest; ++n) {
        if (flags[static_cast<std::size_t>(n)])
            out.append(QString::number(n));
    }
    return out.join(QLatin1Char(','));
}

// The time parser's cursor: blanks may stand before every element.
class TimeScanner {
public:
    // Holds references to the text and locale, so a scanner must not outlive them; normalizeTime
    // keeps all three as locals.
    TimeScanner(const QString& text, const TimeLocale& locale) : m_text(text), m_locale(locale) {}

    void blanks() {
        while (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(' '))
            ++m_pos;
    }
    // Blanks may stand only before an element, so a trailing blank is left unconsumed.
    bool atEnd() const { return m_pos >= m_text.size(); }
    // 0 none, 1 AM, 2 PM. Nothing is consumed when no marker follows.
    int marker() {
        // The start position is restored when nothing matches, so the blanks before a missing
        // marker stay unread and atEnd later fails: "8 " is refused.
        const qsizetype before = m_pos;
        blanks();
        // The locale's texts are tried before the English ones, all case-insensitively; the first
        // prefix that matches wins.
        const std::pair<QString, int> candidates[] = {{m_locale.am, 1},
                                                      {m_locale.pm, 2},
                                                      {QStringLiteral("AM"), 1},
                                                      {QStringLiteral("PM"), 2}};
        for (const auto& [text, value] : candidates) {
            if (!text.isEmpty() &&
                QStringView(m_text).mid(m_pos).startsWith(text, Qt::CaseInsensitive)) {
                m_pos += text.size();
                return value;
            }
        }
        m_pos = before;
        return 0;
    }
    bool separator() {
        const qsizetype before = m_pos;
        blanks();
        // Only this one separator is tried: a locale separator other than ":" takes the place of
        // ":" rather than adding to it.
        const QString& sep =
            m_locale.separator.isEmpty() ? QStringLiteral(":") : m_locale.separator;
        if (QStringView(m_text).mid(m_pos).startsWith(sep)) {
            m_pos += sep.size();
            return true;
        }
        m_pos = before;
        return false;
    }
    // Any number of digits ("00008" is 8); a value too large to keep counts as 1000000,
    // which every range check refuses.
    std::optional<int> number() {
        blanks();
        const qsizetype start = m_pos;
        int value = 0;
        // Only ASCII digits are taken, because the subtraction of '0' below gives the value only
        // for them. The cap keeps value at most 1000000 before the multiply, so value * 10 + 9
        // never overflows int; "99999999" reads as 1000000.
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit() &&
               m_text.at(m_pos).unicode() < 128) {
            value = std::min(1000000, value * 10 + (m_text.at(m_pos).unicode() - '0'));
            ++m_pos;
        }
        if (m_pos == start)
            return std::nullopt;
        return value;
    }

private:
    const QString& m_text;
    const TimeLocale& m_locale;
    qsizetype m_pos = 0;
};

CheckResult fault(CheckFault kind, int row, int column, const QString& message) {
    return CheckResult{kind, row, column, message};
}

} // namespace

// first == size catches both "" and a lone "+" or "-". toInt still fails on a value beyond int
// range, giving nullopt; "+5" gives 5, " 5" gives nullopt.
std::optional<int> toInteger(const QString& text) {
    // Only a sign and digits: QString::toInt would let blanks around the number pass.
    const qsizetype first = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (first == text.size())
        return std::nullopt;
    for (qsizetype i = first; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

QString notAnIntegerMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// ---- lines -------------------------------------------------------------------------------

namespace {

// The text of one line's bytes: UTF-8 when they are valid UTF-8, else Windows-1252.
QString decodeLine(const QByteArray& bytes, LineEncodings* encodings) {
    // Pure ASCII reads the same in every encoding that matters here and is not recorded, so only
    // non-ASCII lines enter either set.
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes);
    // Stateless, so each line is judged on its own bytes alone.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (encodings)
            encodings->utf8.insert(text);
        return text;
    }
    QString ansi = settings::IniFile::decode(bytes);
    if (encodings)
        encodings->ansi.insert(ansi);
    return ansi;
}

// Round trip through the Windows-1252 codec: a character it cannot hold comes back different, and
// the line must then go out as UTF-8.
bool fitsWindows1252(const QString& line) {
    return settings::IniFile::decode(settings::IniFile::encode(line)) == line;
}

} // namespace

// A CR directly followed by LF counts as one ending, so "a\r\n\nb" gives "a", "", "b". A final
// ending leaves start at the size, so no empty last line is added.
QStringList splitLines(const QByteArray& bytes, LineEncodings* encodings) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(decodeLine(bytes.mid(start, i - start), encodings));
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(decodeLine(bytes.mid(start), encodings));
    return lines;
}

QByteArray joinLines(const QStringList& lines, const LineEncodings* encodings) {
    // A file that holds only UTF-8 stays so: a new line does not bring in a second encoding.
    const bool utf8File = encodings && encodings->ansi.isEmpty() && !encodings->utf8.isEmpty();
    QByteArray out;
    for (const QString& line : lines) {
        bool utf8 = false;
        // Lookup is by text, so an edited or new line is found in neither set and falls to the
        // rule below. A text found in both sets goes out as UTF-8, because utf8 is checked first.
        if (encodings && encodings->utf8.contains(line))
            utf8 = true;
        else if (encodings && encodings->ansi.contains(line))
            utf8 = false;
        else
            utf8 = utf8File || !fitsWindows1252(line);
        out.append(utf8 ? line.toUtf8() : settings::IniFile::encode(line));
        // Every line, the last included, ends with CR LF.
        out.append("\r\n");
    }
    return out;
}

std::optional<QStringList> readLines(const QString& path, QString* error,
                                     LineEncodings* encodings) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    // A failure during the read is caught as well as a failure to open; both hand back
    // errorString.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    return splitLines(bytes, encodings);
}

bool writeLines(const QString& path, const QStringList& lines, QString* error,
                const LineEncodings* encodings) {
    QSaveFile f(path);
    // The encoding is done before open, so nothing is written when opening fails.
    const QByteArray bytes = joinLines(lines, encodings);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        // Drops the temporary file, so a failed write leaves the old file at path untouched; the
        // error text was taken before this call.
        f.cancelWriting();
        return false;
    }
    return true;
}

// The rest keeps its leading ";": "a.txt;x;y" gives "a.txt" and ";x;y".
PathAndRest splitEntry(const QString& line) {
    const qsizetype semi = line.indexOf(QLatin1Char(';'));
    if (semi < 0)
        return {line, QString()};
    return {line.left(semi), line.mid(semi)};
}

QList<PathAndRest> runEntries(const QStringList& lines) {
    QList<PathAndRest> entries;
    for (const QString& line : lines) {
        // Only truly empty lines are skipped; a line of blanks is still sent.
        if (!line.isEmpty())
            entries.append(splitEntry(line));
    }
    return entries;
}

// ---- schedules -----------------------------------------------------------------------------

ScheduleRow parseScheduleLine(const QString& line) {
    ScheduleRow row;
    const QStringList pieces = line.split(QLatin1Char(';'));
    // "f;08:00" fills FileName and BegTime and leaves the other five cells empty. Pieces past the
    // seventh are lost, so scheduleLine cannot bring them back.
    for (qsizetype i = 0; i < pieces.size() && i < kScheduleFields; ++i)
        row.cells[static_cast<std::size_t>(i)] = pieces.at(i);
    return row;
}

QString scheduleLine(const ScheduleRow& row) {
    // Always seven cells, so an empty row is written as ";;;;;;".
    QStringList cells(row.cells.begin(), row.cells.end());
    return cells.join(QLatin1Char(';'));
}

QList<ScheduleRow> parseSchedule(const QStringList& lines) {
    QList<ScheduleRow> rows;
    for (const QString& line : lines)
        rows.append(parseScheduleLine(line));
    // No lines still give one row, so a loaded table keeps its rule of at least one row.
    if (rows.isEmpty())
        rows.append(ScheduleRow{});
    return rows;
}

TimeLocale TimeLocale::fromSystem() {
    const QLocale system = QLocale::system();
    TimeLocale locale;
    locale.am = system.amText();
    locale.pm = system.pmText();
    // The separator is the first character between the hours and minutes of the short format.
    const QString format = system.timeFormat(QLocale::ShortFormat);
    // E.g. "h:mm AP" gives ":" and "HH.mm" gives "." from the first character after the run of
    // h's. A letter, digit or blank there, or a format with no h, keeps ":".
    const qsizetype h = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    for (qsizetype i = h + 1; h >= 0 && i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c.toLower() != QLatin1Char('h')) {
            if (!c.isLetterOrNumber() && c != QLatin1Char(' '))
                locale.separator = QString(c);
            break;
        }
    }
    return locale;
}

std::optional<QString> normalizeTime(const QString& text, const TimeLocale& locale) {
    TimeScanner scan(text, locale);
    int marker = scan.marker();
    // A marker may stand first or last, not both: after a leading marker none is looked for at the
    // end, so "PM 5 PM" fails atEnd.
    const bool markerFirst = marker != 0;
    const auto hours = scan.number();
    if (!hours)
        return std::nullopt;
    int minutes = 0;
    int seconds = 0;
    if (scan.separator()) {
        const auto m = scan.number();
        if (!m)
            return std::nullopt;
        minutes = *m;
        if (scan.separator()) {
            const auto s = scan.number();
            if (!s)
                return std::nullopt;
            seconds = *s;
        }
    }
    if (!markerFirst)
        marker = scan.marker();
    // Seconds are range-checked here but never written out: "8:5:30" gives "08:05".
    if (!scan.atEnd() || minutes >= 60 || seconds >= 60)
        return std::nullopt;
    int h = *hours;
    // With a marker the hour must be 1..12, and 12 counts as 0 before PM adds 12: "12 AM" gives
    // "00:00", "12 PM" "12:00", "5:30 PM" "17:30". Without one, "24" and the capped 1000000 are
    // refused.
    if (marker != 0) {
        if (h < 1 || h > 12)
            return std::nullopt;
        if (h == 12)
            h = 0;
        if (marker == 2)
            h += 12;
    } else if (h >= 24) {
        return std::nullopt;
    }
    return QStringLiteral("%1:%2")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'));
}

std::optional<QString> normalizeWeekPalette(const QString& text) {
    return normalizePalette(text, 7);
}

std::optional<QString> normalizeMonthPalette(const QString& text) {
    return normalizePalette(text, 31);
}

CheckResult clearUnusedColumns(ScheduleRow& row) {
    const auto kind = toInteger(row.cells[Kind]);
    if (!kind)
        return fault(CheckFault::KindNotNumber, -1, Kind, notAnIntegerMessage(row.cells[Kind]));
    switch (*kind) {
    case 1:
    case 2:
    case 3:
        row.cells[Weeks].clear();
        row.cells[Days].clear();
        row.cells[Date].clear();
        break;
    case 4:
        row.cells[Days].clear();
        row.cells[Date].clear();
        break;
    case 5:
        row.cells[Weeks].clear();
        row.cells[Date].clear();
        break;
    case 6:
        row.cells[Weeks].clear();
        row.cells[Days].clear();
        break;
    default:
        break;
    }
    return {};
}

// Row 0 must hold both times, since an empty cell there fails normalizeTime. An empty time in a
// later row copies the last time above it: row 0 "8" and "17:00", then row 1 empty, gives row 1
// "08:00" and "17:00". Times are checked before the kind, so a row wrong in both reports its time.
// A fault leaves the rows above, and the cells of its own row already done, normalised.
CheckResult checkScheduleEntries(QList<ScheduleRow>& rows, const TimeLocale& locale) {
    QString lastTimes[2];
    const int timeColumns[2] = {BegTime, EndTime};
    const CheckFault timeFaults[2] = {CheckFault::BeginTime, CheckFault::EndTime};
    const QString timeMessages[2] = {
        QStringLiteral("The format of the begin Time is invalid. (Correct format should be HH:MM)"),
        QStringLiteral("The format of the end Time is invalid. (Correct format should be HH:MM)")};
    for (int r = 0; r < rows.size(); ++r) {
        ScheduleRow& row = rows[r];
        for (int t = 0; t < 2; ++t) {
            QString& cell = row.cells[static_cast<std::size_t>(timeColumns[t])];
            if (!cell.isEmpty() || r == 0) {
                const auto normal = normalizeTime(cell, locale);
                if (!normal)
                    return fault(timeFaults[t], r, timeColumns[t], timeMessages[t]);
                cell = *normal;
                lastTimes[t] = *normal;
            } else {
                // A row without times plays in the window of the nearest row above.
                cell = lastTimes[t];
            }
        }
        const auto kind = toInteger(row.cells[Kind]);
        if (!kind)
            return fault(CheckFault::KindNotNumber, r, Kind, notAnIntegerMessage(row.cells[Kind]));
        if (*kind < 1 || *kind > 6)
            return fault(CheckFault::KindRange, r, Kind,
                         QStringLiteral("Kind error ! The correct range is from 1 to 6."));
        // The kind is already a number within 1..6 here, so the result cannot be a fault and is
        // not looked at.
        clearUnusedColumns(row);
        if (*kind == 4) {
            const auto weeks = normalizeWeekPalette(row.cells[Weeks]);
            if (!weeks)
                return fault(CheckFault::WeekPalette, r, Weeks,
                             QStringLiteral("The week's palette is invalid, please check again."));
            row.cells[Weeks] = *weeks;
        } else if (*kind == 5) {
            const auto days = normalizeMonthPalette(row.cells[Days]);
            if (!days)
                return fault(CheckFault::MonthPalette, r, Days,
                             QStringLiteral("The month's palette is invalid, please check again."));
            row.cells[Days] = *days;
        }
    }
    return {};
}

} // namespace playlist
