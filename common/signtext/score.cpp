/*
 * Turns a list of score fields into the Score Editor's sign text and reads such text back.
 * exportScore writes a header, the file and page commands, one text command for each field that
 * has text among the first kScoreFields, then the hold and end commands, joined by CR LF with no
 * final line end. importScore walks the same commands with a Stream: the header must carry "M=ZOR"
 * after the sign-ID field; after each "{" the letter picks the handler. K sets the display time, W
 * is skipped, T adds a field, and E or the end of input stops reading. A field cut short is kept,
 * and reading ends there.
 */
#include "common/signtext/score.h"

#include "common/signtext/signtext.h"
#include "common/signtext/stream.h"

namespace signtext {

using namespace detail;

namespace {

constexpr int kMaxFieldText = 127;

// Always font, then colour, then kind. Colour index 5 is the only one dropped. Example: font 2,
// colour 1, kind 1 gives "^F2^CG^SB".
QByteArray scoreCode(const ScoreField& f) {
    // The score editor has no black: its colours stop at white.
    QByteArray out = "^F" + QByteArray::number(f.font);
    if (f.colour != 5)
        out += colourCode(f.colour);
    return out + kindCode(f.kind);
}

} // namespace

QByteArray exportScore(int signId, std::int64_t displayTime, const QList<ScoreField>& fields) {
    QList<QByteArray> lines;
    lines.append(headerCommand(signId));
    lines.append("{F,SCORE.TX2}");
    lines.append("{W}");
    // Fields past the first kScoreFields are ignored. A field with empty text writes no command,
    // whatever its text type.
    for (const ScoreField& f : fields.mid(0, kScoreFields)) {
        if (f.oemText.isEmpty())
            continue;
        // Example: x 5, y 12, font 0, colour 0, kind 0 starts "{T,X=005,Y=012,^F0^CR^S0".
        QByteArray t =
            "{T,X=" + zeroPadded(f.x, 3) + ",Y=" + zeroPadded(f.y, 3) + "," + scoreCode(f);
        // For time, date and temperature types only the code is written; the field's own text is
        // left out.
        switch (f.textType) {
        case ScoreTextType::ShowTime:
            t += "^T2";
            break;
        case ScoreTextType::ShowDate:
            t += "^T3";
            break;
        case ScoreTextType::ShowDateTime:
            t += "^T1";
            break;
        case ScoreTextType::Celsius:
            t += "^A1";
            break;
        case ScoreTextType::Fahrenheit:
            t += "^A2";
            break;
        case ScoreTextType::String:
        case ScoreTextType::Number:
            t += f.oemText; // the score editor escapes nothing
            break;
        }
        lines.append(t + "}");
    }
    lines.append(holdCommand(displayTime));
    lines.append("{E}");
    // false: the last command gets no CR LF.
    return joinLines(lines, false);
}

ScoreImport importScore(const QByteArray& bytes) {
    ScoreImport result;
    Stream s(bytes);
    QByteArray field;
    // Skips to the first comma and takes the next four bytes as the ID field, such as "N=07"; its
    // third and fourth bytes give the number.
    if (!s.skipPast(',') || !s.take(4, field)) {
        result.status = ScoreImportStatus::FormatError;
        return result;
    }
    const int id = digits(field.mid(2, 2));
    // Digits that cannot be read give a value below 1, which the clamp turns into 1.
    result.signId = std::clamp(id, 1, 99);
    QByteArray mark;
    // One separator byte, then the five-byte mark.
    if (!s.take(1, field) || !s.take(5, mark) || mark != "M=ZOR") {
        result.status = ScoreImportStatus::FormatError;
        result.signId = 1;
        return result;
    }
    while (s.skipPast('{')) {
        const int letter = s.get();
        if (letter == kEof || letter == 'E')
            break;
        if (letter == 'K') {
            // One separator byte, then the eight digits ddhhmmss.
            if (!s.take(1, field) || !s.take(8, field))
                break;
            if (const int dd = digits(field.mid(0, 2)), hh = digits(field.mid(2, 2)),
                mm = digits(field.mid(4, 2)), ss = digits(field.mid(6, 2));
                dd >= 0 && hh >= 0 && mm >= 0 && ss >= 0) {
                // Example: "01020304" gives 86400 + 7200 + 180 + 4 = 93784 seconds. If any pair is
                // unreadable, the display time stays as it was and reading goes on.
                const std::int64_t t = std::int64_t(dd) * 86400 + hh * 3600 + mm * 60 + ss;
                // A hold of 0 seconds becomes 1.
                result.displayTime = std::clamp<std::int64_t>(t, 1, kMaxDisplayTime);
                result.hasDisplayTime = true;
            }
        } else if (letter == 'W') {
            if (!s.skipPast('}'))
                break;
        } else if (letter == 'T') {
            // At kScoreFields fields, reading stops completely instead of skipping the extra
            // commands.
            if (result.fields.size() >= kScoreFields)
                break;
            ScoreField f;
            // The "X" label is not checked: whatever stands before "=" is skipped, and three bytes
            // are taken.
            if (!s.skipPast('=') || !s.take(3, field))
                break;
            // Unreadable coordinates become 0.
            f.x = std::max(digits(field), 0);
            if (!s.skipPast('=') || !s.take(3, field))
                break;
            f.y = std::max(digits(field), 0);
            // Drops the separator byte that comes before the content.
            if (!s.take(1, field))
                break;
            QByteArray text;
            bool closed = false;
            // Unlike the player's reader, this one has no escapes: "/" stays as text, and the
            // first "}" ends the field.
            for (int c = s.get(); c != kEof; c = s.get()) {
                if (c == '}') {
                    closed = true;
                    break;
                }
                if (c != '^') {
                    text.append(static_cast<char>(c));
                    continue;
                }
                QByteArray code;
                // A caret with fewer than two bytes after it ends the content, and the field is
                // left unclosed.
                if (!s.take(2, code))
                    break;
                const char p = code.at(1);
                switch (code.at(0)) {
                case 'A':
                    f.textType = p == '2' ? ScoreTextType::Fahrenheit : ScoreTextType::Celsius;
                    break;
                case 'C':
                    // Letters other than B, G, W and Y, such as R or N, give colour 0.
                    f.colour = p == 'B' ? 2 : p == 'G' ? 1 : p == 'W' ? 4 : p == 'Y' ? 3 : 0;
                    break;
                case 'F':
                    if (isDigit(static_cast<std::uint8_t>(p)))
                        f.font = std::min(p - '0', 8);
                    break;
                case 'S':
                    f.kind = p == 'B' ? 1 : p == 'F' ? 2 : 0;
                    break;
                case 'T':
                    if (p == '1')
                        f.textType = ScoreTextType::ShowDateTime;
                    else if (p == '2')
                        f.textType = ScoreTextType::ShowTime;
                    else if (p == '3')
                        f.textType = ScoreTextType::ShowDate;
                    break;
                default:
                    break; // other codes are dropped
                }
            }
            // Text that is all digits makes the field a Number, even over an earlier ^A or ^T
            // code. A field made only of codes keeps the type those codes set.
            if (!text.isEmpty()) {
                // Text longer than kMaxFieldText bytes is cut to that length.
                f.oemText = text.left(kMaxFieldText);
                bool allDigits = true;
                for (char c : f.oemText)
                    allDigits = allDigits && isDigit(static_cast<std::uint8_t>(c));
                if (allDigits)
                    f.textType = ScoreTextType::Number;
            }
            // The field is added even when its text is empty or its closing brace is missing.
            result.fields.append(f);
            if (!closed)
                break;
        }
    }
    return result;
}

} // namespace signtext
