#pragma once
// Sequence (".SEQ", ".INT") and schedule (".SCH") files: one entry a line, CR LF ends,
// Windows-1252 text (UTF-8 lines are read and kept as UTF-8). A sequence line is a whole path; a
// schedule line is seven fields joined by ";". Both are read line by line by the editor and by the
// program that runs them on a sign, which splits each line into its path and the rest.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace playlist {

// ---- lines -------------------------------------------------------------------------------

// The encoding each non-ASCII line of a file was read in, so that a rewrite keeps every
// line as it came and adds no second encoding to a file.
struct LineEncodings {
    QSet<QString> utf8;
    QSet<QString> ansi; // Windows-1252
};

// Splits file bytes into lines (CR LF, LF or CR end a line); a final line end adds no
// empty line; every line is kept whole, whatever its length. A line that is valid UTF-8 is
// read as UTF-8, any other as Windows-1252 (names written on other systems reach their
// files); encodings, when given, learns how each non-ASCII line came.
QStringList splitLines(const QByteArray& bytes, LineEncodings* encodings = nullptr);
// Joins lines, each followed by CR LF. A line read before keeps its encoding (see
// encodings); any other is Windows-1252 when that holds every character, except in a file
// whose non-ASCII lines all came as UTF-8, and UTF-8 otherwise.
QByteArray joinLines(const QStringList& lines, const LineEncodings* encodings = nullptr);

// Reads the lines of a SEQ/SCH file. Returns nullopt when it cannot be read (error tells).
std::optional<QStringList> readLines(const QString& path, QString* error = nullptr,
                                     LineEncodings* encodings = nullptr);
// Writes the lines (CR LF each) to a temporary file, then replaces path.
bool writeLines(const QString& path, const QStringList& lines, QString* error = nullptr,
                const LineEncodings* encodings = nullptr);

// A line as the sign-side copy sees it: the path before the first ";" and the rest of the
// line from that ";" on (empty when there is none).
struct PathAndRest {
    QString path;
    QString rest;
};
PathAndRest splitEntry(const QString& line);
// The entries a sign is sent: every non-empty line, split into path and rest.
QList<PathAndRest> runEntries(const QStringList& lines);

// ---- schedules -----------------------------------------------------------------------------

inline constexpr int kScheduleFields = 7;
enum Column { FileName = 0, BegTime, EndTime, Kind, Weeks, Days, Date };

struct ScheduleRow {
    std::array<QString, kScheduleFields> cells;
    bool operator==(const ScheduleRow&) const = default;
};

// Splits a line at every ";" into the seven cells; missing pieces stay empty, pieces after
// the seventh are dropped.
ScheduleRow parseScheduleLine(const QString& line);
// The seven cells joined by ";".
QString scheduleLine(const ScheduleRow& row);
// Rows of a schedule file's lines; no lines give the editor's single empty row.
QList<ScheduleRow> parseSchedule(const QStringList& lines);

// System texts the time parser accepts besides "AM"/"PM" and ":".
struct TimeLocale {
    QString am = QStringLiteral("AM");
    QString pm = QStringLiteral("PM");
    QString separator = QStringLiteral(":");
    // The AM/PM texts and time separator of the system's locale.
    static TimeLocale fromSystem();
};

// "8" -> "08:00", "8:5:30" -> "08:05", "5:30 PM" -> "17:30"; nullopt when not a time.
std::optional<QString> normalizeTime(const QString& text, const TimeLocale& locale = {});
// "7,1,3,3" -> "1,3,7"; numbers outside 1..7 dropped; nullopt when a piece is no number.
std::optional<QString> normalizeWeekPalette(const QString& text);
// As the week palette with the range 1..31.
std::optional<QString> normalizeMonthPalette(const QString& text);

enum class CheckFault {
    None,
    BeginTime,
    EndTime,
    KindNotNumber,
    KindRange,
    WeekPalette,
    MonthPalette
};

struct CheckResult {
    CheckFault fault = CheckFault::None;
    int row = -1;    // row of the fault (0-based)
    int column = -1; // cell to make current
    QString message; // the warning text to show
    bool ok() const { return fault == CheckFault::None; }
};

// The checks and normalisations of a save, applied to rows in place; stops at the first
// fault (rows above it stay normalised).
CheckResult checkScheduleEntries(QList<ScheduleRow>& rows, const TimeLocale& locale = {});

// Empties the cells the row's kind does not use. A kind outside 1..6 leaves the row as it
// is; a kind that is no number gives the conversion message.
CheckResult clearUnusedColumns(ScheduleRow& row);

// A cell as a decimal integer: an optional sign and digits, nothing else (no blanks);
// nullopt when it is none.
std::optional<int> toInteger(const QString& text);

// "'%s' is not a valid integer value" with the text in place of %s.
QString notAnIntegerMessage(const QString& text);

} // namespace playlist
