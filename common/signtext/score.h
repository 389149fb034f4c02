#pragma once
// Sign text of the Score Editor: its export writes fields without escapes and with its own
// codes per text type; its import reads them back with its own lenient rules.
#include <QByteArray>
#include <QList>

#include <cstdint>

namespace signtext {

enum class ScoreTextType {
    String = 0,
    Number,
    ShowTime,
    ShowDate,
    ShowDateTime,
    Celsius,
    Fahrenheit
};

struct ScoreField {
    QByteArray oemText; // the text in the sign's character set
    int x = 0;
    int y = 0;
    int font = 0;
    int colour = 0; // 0 red, 1 green, 2 blue, 3 yellow, 4 white
    int kind = 0;   // 0 normal, 1 bold, 2 wide
    ScoreTextType textType = ScoreTextType::String;
    bool operator==(const ScoreField&) const = default;
};

inline constexpr int kScoreFields = 20;
inline constexpr std::int64_t kMaxDisplayTime = 8553600;

// The export's bytes: header, "{F,SCORE.TX2}", "{W}", one text command per field with
// text, the hold command and "{E}" (without a line end).
QByteArray exportScore(int signId, std::int64_t displayTime, const QList<ScoreField>& fields);

enum class ScoreImportStatus { Ok, FormatError };

struct ScoreImport {
    ScoreImportStatus status = ScoreImportStatus::Ok;
    int signId = 1; // kept within 1..99; 1 after a format error
    bool hasDisplayTime = false;
    std::int64_t displayTime = 1; // kept within 1..8553600
    QList<ScoreField> fields;     // at most 20, in file order
};

// Reads a score's sign text. FormatError: the header lacks "M=ZOR" ("TXT File format
// error!!!"); the fields are then untouched by the caller.
ScoreImport importScore(const QByteArray& bytes);

} // namespace signtext
