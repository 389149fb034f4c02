#pragma once
// The score document: 20 text fields laid out on the sign, the sign ID and display time,
// kept in a score file (".SCR", INI-structured, Windows-1252) and turned into score sign
// text. Shared by the score editor and the console, so both read, write, export and import
// a score the same way.
#include "common/signtext/codepage.h"
#include "common/signtext/score.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace signtext {

inline constexpr int kScoreTextMax = 127;       // characters an operator may type in a field
inline constexpr int kScoreSendMax = 16383;     // characters of sign text a send carries
inline constexpr int kScoreCoordinateMax = 512; // X and Y in sign pixels
inline constexpr int kScoreSignIdMax = 99;

// One field as the editor holds it (text in the operator's characters).
struct ScoreDocField {
    QString text;
    QString caption;
    int x = 0;
    int y = 0;
    int font = 0;
    int colour = 0;
    int kind = 0;
    int textType = 0; // ScoreTextType as read; a value outside 0..6 shows as a string
    bool operator==(const ScoreDocField&) const = default;
};

// "TEXT " and the field number (1..20).
QString defaultScoreCaption(int number);
// The text the editor puts into a field of text type 2..6 ("Show Time" .. "Show
// Fahrenheit"); empty for String, Number and unknown types.
QString scoreMarkerText(int textType);

enum class ScoreLoadStatus { Ok, OpenError, FormatError };

struct ScoreFileResult {
    bool ok = true;
    QString error; // file and reason, for the operator
};

class ScoreDocument {
public:
    ScoreDocument();

    std::array<ScoreDocField, kScoreFields> fields;
    int signId = 1;               // 1..99
    std::int64_t displayTime = 1; // 1..8553600 seconds
    QString fileName;             // full path, upper case
    bool modified = false;
    // What the last load found out of range and read otherwise, one line each.
    QStringList corrected;

    // Every field empty with its default caption and all numbers 0.
    void clearFields();
    // The rows' refresh: a field of text type 2..6 takes its marker text, as if typed.
    void refreshMarkers();

    // The characters a score file (Windows-1252) would turn into "?", from the texts and
    // captions, each once; empty when none.
    QString lostInFile() const;
    // The characters of the texts the sign's set (CP437) lacks, sent as "?".
    QString lostOnSign() const;
    // The field's text in the sign's character set, at most 127 bytes.
    QByteArray oemText(int index) const;
    // The fields as sign text sees them.
    QList<ScoreField> signFields() const;

    // Reads a score file into the document: fields cleared, sign ID and display time kept
    // within their ranges, unreadable numbers at their defaults, a Text Type outside 0..6
    // read as String (listed in corrected), rows refreshed. A file without section "Frame"
    // (or one that cannot be read) changes nothing. fileName and the modified flag are the
    // caller's.
    ScoreLoadStatus load(const QString& path);
    // The same for the bytes of a score file (never OpenError).
    ScoreLoadStatus loadBytes(const QByteArray& bytes);
    // The score file's bytes: "Frame", then the 20 sections with their keys in order.
    QByteArray fileBytes() const;
    // Writes fileBytes() to path, replacing what the file held; a pipe or terminal is
    // written straight through. A file that cannot be written is left as it was; the error
    // names the score file.
    ScoreFileResult save(const QString& path) const;

    // The sign text of the document, line ends CR LF.
    QByteArray exportText() const;
    // Reads sign text into the document as the editor's import does. FormatError: the sign
    // ID becomes 1 and the fields stay. Ok: fields cleared and filled, rows refreshed.
    ScoreImportStatus importText(const QByteArray& bytes);
};

// True when bytes of a file are a score file (they have a section "Frame").
bool isScoreFile(const QByteArray& bytes);

// A path's extension replaced by "SCR" (added when it has none).
QString withScoreExtension(const QString& path);

} // namespace signtext
