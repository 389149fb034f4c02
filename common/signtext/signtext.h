#pragma once
// Sign text: the brace-command language in which signs receive pages of text lines.
// "@@@...{P,N=nn,M=ZOR}{F,name}{W}{T,X=xxx,Y=yyy,content}{A,ff,yyy,yyy,s}{K,ddhhmmss}{E}".
// The reader turns a byte stream into the commands the player plays; it stops where the
// stream stops making sense and says so.
#include <QByteArray>
#include <QList>

#include <cstdint>

namespace signtext {

inline constexpr int kPreambleLength = 22;
// Longest run of content between two caret codes that a reader takes.
inline constexpr int kMaxSegment = 511;

// Colour letters of the caret codes ^C and ^B and the player's colour bytes (RGB332).
// Returns false for a letter that names no colour.
bool colourByte(char letter, std::uint8_t& rgb332);

// The caret code of a colour index (0 red, 1 green, 2 blue, 3 yellow, 4 white, 5 black:
// "^CR" ... "^CN") and of a kind index (0 normal, 1 bold, 2 wide: "^S0", "^SB", "^SF");
// empty for another index.
QByteArray colourCode(int index);
QByteArray kindCode(int index);

// One element of a text command's content.
struct ContentItem {
    enum class Kind { Segment, Code };
    Kind kind = Kind::Segment;
    QByteArray text; // Segment: characters with escapes resolved (CP437 codes)
    char letter = 0; // Code: A, B, C, F, M, S or T
    char param = 0;  // Code: the character after the letter
    bool operator==(const ContentItem&) const = default;
};

// {T,X=xxx,Y=yyy,content}
struct TextCommand {
    int x = 0;
    int y = 0;
    QList<ContentItem> items;
    // The last segment reached 512 characters: the command ended there without drawing it.
    bool overflow = false;
};

// {A,ff,fff,eee,s}
struct ActionCommand {
    int function = 0; // 00..09 are the known functions; others end the playing
    int firstRow = 0;
    int endRow = 0;   // exclusive
    char speed = '3'; // '1'..'5'; any other digit plays like '3'
};

struct Command {
    enum class Kind { Page, Text, Action, Hold, End };
    Kind kind = Kind::End;
    TextCommand text;             // Kind::Text
    ActionCommand action;         // Kind::Action
    std::int64_t holdSeconds = 0; // Kind::Hold: dd*86400 + hh*3600 + mm*60 + ss
    std::int64_t endOffset = 0;   // bytes of the stream consumed after this command
};

enum class ReadStatus {
    Ok,        // ended at {E} or at the end of the stream
    BadHeader, // no "M=ZOR" after the second "," of the header: play nothing
    Malformed, // a command could not be read: play the commands before it, then stop
};

struct Script {
    ReadStatus status = ReadStatus::Ok;
    QList<Command> commands;
    int signId = -1;               // from "N=nn" of the header, -1 when not two digits
    QByteArray fileName;           // from {F,name}, empty when absent
    std::int64_t errorOffset = -1; // where a Malformed stream stopped
};

// Reads a whole sign text stream. Line ends are skipped everywhere, inside commands too.
Script read(const QByteArray& bytes);

// Appends "/" before each of # / ^ { } so that content reads back unchanged.
QByteArray escapeContent(const QByteArray& text);

// Joins commands one a line with CR LF ends, the form of sign text files.
QByteArray joinLines(const QList<QByteArray>& commands, bool finalLineEnd = true);

// Decimal with leading zeros to width; a longer number is written in full.
QByteArray zeroPadded(std::int64_t value, int width);

// "{K,ddhhmmss}" for a pause in seconds, at most 99 days 23:59:59 (longer ones are cut).
QByteArray holdCommand(std::int64_t seconds);

// "@" x count followed by "{P,N=nn,M=ZOR}".
QByteArray headerCommand(int signId, int preamble = kPreambleLength);

} // namespace signtext
