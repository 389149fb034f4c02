/*
 * Reads and writes the sign-text command language. read turns bytes into a Script of commands,
 * each with the offset just after it. It stops at {E}, at the end of input, or at the first
 * malformed text, action or hold command, where it records the error offset. Each reader starts
 * just after its command letter and uses the Stream cursor up to the closing brace. The remaining
 * functions build the pieces writers put together: colour and kind codes, escaped content,
 * zero-padded numbers, hold and header commands, and CR LF joining.
 */
#include "common/signtext/signtext.h"

#include "common/signtext/stream.h"

#include <algorithm>
#include <cstdio>

namespace signtext {

namespace {

using namespace detail;

// Letters that turn a caret into a two-byte code. After any other letter, the caret stays text.
bool isCodeLetter(int c) {
    switch (c) {
    case 'A':
    case 'B':
    case 'C':
    case 'F':
    case 'M':
    case 'S':
    case 'T':
        return true;
    default:
        return false;
    }
}

// Characters taken literally after "/". Comma is accepted here even though escapeContent never
// escapes it.
bool isEscapable(int c) {
    return c == '{' || c == '}' || c == '/' || c == '#' || c == '^' || c == ',';
}

// {T,X=xxx,Y=yyy,content}: the stream stands after "T". False when X or Y is not three
// digits, which ends the playing.
bool readText(Stream& s, TextCommand& cmd) {
    // ",X=xxx,Y=yyy,": the letters are taken on trust, the numbers must be three digits.
    QByteArray field;
    if (s.get() != ',')
        return false;
    for (int* target : {&cmd.x, &cmd.y}) {
        QByteArray label;
        field.clear();
        // The field is everything up to the next comma. Example: "X=005," gives x 5, while "X=05,"
        // fails because the field is not three bytes.
        if (!s.take(2, label) || !s.skipPast(',', &field))
            return false;
        if (field.size() != 3)
            return false;
        *target = digits(field);
        if (*target < 0)
            return false;
    }
    QByteArray segment;
    // Runs of text become one item, and each code splits them. Example: "ab^CRcd" gives text "ab",
    // code C/R, then text "cd".
    auto flush = [&] {
        if (!segment.isEmpty()) {
            ContentItem item;
            item.text = segment;
            cmd.items.append(item);
            segment.clear();
        }
    };
    for (;;) {
        const int c = s.get();
        // Input that ends without "}" still counts as a complete command.
        if (c == kEof) {
            flush();
            return true;
        }
        // Example: "/{" adds a literal "{". A "/" before any other character is kept as text.
        if (c == '/' && isEscapable(s.peek())) {
            segment.append(static_cast<char>(s.get()));
        } else if (c == '^' && isCodeLetter(s.peek())) {
            flush();
            ContentItem code;
            code.kind = ContentItem::Kind::Code;
            code.letter = static_cast<char>(s.get());
            const int param = s.get();
            code.param = param == kEof ? '\0' : static_cast<char>(param);
            cmd.items.append(code);
            // A code cut off at the end of input gets parameter '\0', and reading ends.
            if (param == kEof)
                return true;
        } else if (c == '^') {
            // A caret before a character that is no code letter: both are text, so "^}"
            // cannot end the command and "^{" cannot open one.
            segment.append('^');
            if (s.peek() != kEof)
                segment.append(static_cast<char>(s.get()));
        } else if (c == '}') {
            const int next = s.peek();
            // Example: "a}b}{E}" gives the text "a}b", because only the second "}" is followed by
            // "{".
            if (next == kEof || next == ' ' || next == ';' || next == '{') {
                flush();
                return true;
            }
            // "}" inside the text: it and the character after it are ordinary text.
            segment.append('}');
            segment.append(static_cast<char>(s.get()));
        } else {
            segment.append(static_cast<char>(c));
        }
        // The rest of the command is left unread. read then skips ahead to the next "{".
        if (segment.size() > kMaxSegment) {
            cmd.overflow = true;
            return true;
        }
    }
}

// {A,ff,fff,eee,s}
bool readAction(Stream& s, ActionCommand& cmd) {
    QByteArray f;
    auto sep = [&](char c) {
        return s.get() == static_cast<std::uint8_t>(c);
    };
    auto number = [&](int width, int& out) {
        if (!s.take(width, f))
            return false;
        out = digits(f);
        return out >= 0;
    };
    // Example: "{A,05,001,016,3}" gives function 5, first row 1, end row 16 and speed '3'. Any
    // single byte is accepted as the speed.
    if (!sep(',') || !number(2, cmd.function) || !sep(',') || !number(3, cmd.firstRow) ||
        !sep(',') || !number(3, cmd.endRow) || !sep(','))
        return false;
    const int speed = s.get();
    if (speed == kEof)
        return false;
    cmd.speed = static_cast<char>(speed);
    return sep('}');
}

// {K,ddhhmmss}
bool readHold(Stream& s, std::int64_t& seconds) {
    QByteArray f;
    if (s.get() != ',' || !s.take(8, f))
        return false;
    const int dd = digits(f.mid(0, 2));
    const int hh = digits(f.mid(2, 2));
    const int mm = digits(f.mid(4, 2));
    const int ss = digits(f.mid(6, 2));
    if (dd < 0 || hh < 0 || mm < 0 || ss < 0)
        return false;
    // Example: "{K,00000130}" gives 90 seconds. The closing brace must follow directly.
    seconds = std::int64_t(dd) * 86400 + hh * 3600 + mm * 60 + ss;
    return s.get() == '}';
}

} // namespace

bool colourByte(char letter, std::uint8_t& rgb332) {
    switch (letter) {
    case 'R':
        rgb332 = 0xE0;
        return true;
    case 'G':
        rgb332 = 0x1C;
        return true;
    case 'B':
        rgb332 = 0x03;
        return true;
    case 'Y':
        rgb332 = 0xFC;
        return true;
    case 'W':
        rgb332 = 0xDB;
        return true;
    case 'N':
        rgb332 = 0x00;
        return true;
    default:
        // An unknown letter leaves rgb332 unchanged.
        return false;
    }
}

Script read(const QByteArray& bytes) {
    Script script;
    Stream s(bytes);
    // Header: everything up to the second "," is skipped ("N=nn" stands between them),
    // then the family mark.
    QByteArray idField;
    QByteArray mark;
    // The first skip drops everything before the first comma, preamble bytes included. The second
    // collects the ID field, such as "N=07".
    if (!s.skipPast(',') || !s.skipPast(',', &idField) || !s.take(5, mark) || mark != "M=ZOR") {
        script.status = ReadStatus::BadHeader;
        return script;
    }
    // Only an ID field of exactly four bytes sets the sign ID; otherwise the Script's default
    // stays.
    if (idField.size() == 4 && idField.startsWith("N="))
        script.signId = digits(idField.mid(2));

    auto fail = [&] {
        script.status = ReadStatus::Malformed;
        script.errorOffset = s.pos();
    };
    for (;;) {
        // Running out of "{" ends reading without an error.
        if (!s.skipPast('{'))
            return script;
        const int letter = s.get();
        Command cmd;
        switch (letter) {
        case kEof:
            return script;
        case 'E':
            cmd.kind = Command::Kind::End;
            cmd.endOffset = s.pos();
            script.commands.append(cmd);
            return script;
        case 'W':
            cmd.kind = Command::Kind::Page;
            break;
        case 'F': {
            QByteArray name;
            // Example: "{F,SCORE.TX2}" sets the file name to "SCORE.TX2". It adds no command, and
            // a missing "}" ends reading.
            if (!s.skipPast('}', &name))
                return script;
            script.fileName = name.startsWith(',') ? name.mid(1) : name;
            continue;
        }
        case 'T':
            cmd.kind = Command::Kind::Text;
            if (!readText(s, cmd.text)) {
                fail();
                return script;
            }
            break;
        case 'A':
            cmd.kind = Command::Kind::Action;
            if (!readAction(s, cmd.action)) {
                fail();
                return script;
            }
            break;
        case 'K':
            cmd.kind = Command::Kind::Hold;
            if (!readHold(s, cmd.holdSeconds)) {
                fail();
                return script;
            }
            break;
        default:
            // Their bytes are skipped up to the next "{".
            continue; // commands the player does not take, such as {S,...}
        }
        cmd.endOffset = s.pos();
        script.commands.append(cmd);
    }
}

QByteArray colourCode(int index) {
    static const char* const codes[] = {"^CR", "^CG", "^CB", "^CY", "^CW", "^CN"};
    // An index outside 0..5 gives no code, so the current colour carries on.
    return index >= 0 && index < 6 ? QByteArray(codes[index]) : QByteArray();
}

QByteArray kindCode(int index) {
    static const char* const codes[] = {"^S0", "^SB", "^SF"};
    return index >= 0 && index < 3 ? QByteArray(codes[index]) : QByteArray();
}

// Example: "a{b" becomes "a/{b". Commas are not escaped.
QByteArray escapeContent(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '#' || c == '/' || c == '^' || c == '{' || c == '}')
            out.append('/');
        out.append(c);
    }
    return out;
}

// Example: "a", "b" and "c" with finalLineEnd false give "a\r\nb\r\nc".
QByteArray joinLines(const QList<QByteArray>& commands, bool finalLineEnd) {
    QByteArray out;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        out.append(commands.at(i));
        if (finalLineEnd || i + 1 < commands.size())
            out.append("\r\n");
    }
    return out;
}

QByteArray zeroPadded(std::int64_t value, int width) {
    char buf[32];
    // Width is a minimum: zeroPadded(7, 3) gives "007", and zeroPadded(1234, 3) gives "1234".
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    return QByteArray(buf);
}

QByteArray holdCommand(std::int64_t seconds) {
    // Two day digits carry at most 99 days 23:59:59; a longer hold is that.
    seconds = std::clamp<std::int64_t>(seconds, 0, 99LL * 86400 + 86399);
    return "{K," + zeroPadded(seconds / 86400, 2) + zeroPadded((seconds % 86400) / 3600, 2) +
           zeroPadded((seconds % 3600) / 60, 2) + zeroPadded(seconds % 60, 2) + "}";
}

QByteArray headerCommand(int signId, int preamble) {
    // Example: headerCommand(7, 2) gives "@@{P,N=07,M=ZOR}". A sign ID above 99 writes more than
    // two digits.
    return QByteArray(preamble, '@') + "{P,N=" + zeroPadded(signId, 2) + ",M=ZOR}";
}

} // namespace signtext
