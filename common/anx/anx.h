#pragma once
// The ANX message: an ordered list of frames, each a rectangular RGB332 picture placed on
// the sign with its display functions, speed, loop and background markers, plus the text
// objects the editor keeps editable in the ".ANB" companion. Two readers exist on purpose:
// the player's (tolerant, stops where the file stops making sense) and the editor's
// (whole message or a clear error, with the ".ANA"/".ANB" companions).
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace anx {

// Size of the players' screen buffer; a frame must lie inside it to be played.
inline constexpr int kScreenWidth = 512;
inline constexpr int kScreenHeight = 256;
inline constexpr int kHeaderSize = 24;
inline constexpr int kRecordSize = 25;
inline constexpr int kFunctionChars = 10;

// One text object of a frame, as the ".ANB" file keeps it.
struct TextObject {
    int x = 0;
    int y = 0;
    QString fontName = QStringLiteral("System"); // "*.FNT" VOR font or a system family
    int fontSize = 10;
    std::uint32_t backColour = 0; // 0x00BBGGRR
    std::uint32_t textColour = 0; // 0x00BBGGRR
    QString content;
    bool operator==(const TextObject&) const = default;
};

// The 25-byte frame record, field for field.
struct FrameRecord {
    std::uint16_t index = 0; // 0-based position as stored
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t w = 0;
    std::uint16_t h = 0;
    std::uint8_t gotoTarget = 0; // 1-based frame a loop jumps back to, on its last frame
    std::uint8_t background = 0; // 0, own number (is a background) or number of the background
    std::uint8_t loopCount = 0;  // 1..9 on every frame of a loop
    QByteArray functions;        // up to 10 code bytes, no terminator
    std::uint8_t speed = 0;      // 'A'..'E', 0 when never chosen

    // Travel frame: a scrolled text line, function string beginning with "0".
    bool isTravel() const { return !functions.isEmpty() && functions.at(0) == '0'; }
    // True when the frame lies inside the 512 x 256 screen of the players.
    bool fitsScreen() const { return x + w <= kScreenWidth && y + h <= kScreenHeight; }
    bool operator==(const FrameRecord&) const = default;
};

// A frame as the editor holds it.
struct Frame {
    FrameRecord record;
    std::vector<std::uint8_t> picture;    // composed picture (what the ANX file holds), W x H
    std::vector<std::uint8_t> rawPicture; // picture without text objects (".ANA"); empty = same
    QList<TextObject> texts;              // at most 10
};

struct Message {
    QList<Frame> frames;
};

// ---------------------------------------------------------------------------------------
// Byte layout

// Appends the 24-byte header for frameCount frames.
void appendHeader(QByteArray& out, std::uint16_t frameCount);
// Appends the 25-byte record; functions longer than 10 bytes are cut.
void appendRecord(QByteArray& out, const FrameRecord& record);
// True when bytes 4..7 read "TAVO" in any letter case (the players' identification).
bool hasTag(const char* header, std::size_t size);
// Reads a record from 25 bytes; the function string stops at its first 0x00.
FrameRecord parseRecord(const char* bytes);

// ---------------------------------------------------------------------------------------
// Player side: the whole file in memory, frames read one at a time from an offset so that
// loops can jump back to a remembered record.

enum class FrameStatus {
    Ok,
    End,         // no bytes left where a record should start
    OutOfScreen, // X + W > 512 or Y + H > 256: playing ends at this frame
    Truncated,   // file ends inside the record or its picture packets
};

class PlayerReader {
public:
    // Takes the file's bytes; valid() tells whether the header and tag are there.
    explicit PlayerReader(QByteArray bytes);
    // Reads the file; an unreadable file gives an invalid reader.
    static PlayerReader fromFile(const QString& path);

    bool valid() const { return m_valid; }
    std::uint16_t frameCount() const { return m_frameCount; }
    // Offset of the first record.
    static constexpr std::int64_t firstOffset() { return kHeaderSize; }

    // Reads the record at offset and decodes its picture (W x H bytes) into picture. On Ok
    // nextOffset is where the next record starts. With OutOfScreen the record is filled
    // and the picture is left empty.
    FrameStatus readFrame(std::int64_t offset, FrameRecord& record,
                          std::vector<std::uint8_t>& picture, std::int64_t& nextOffset) const;

private:
    QByteArray m_bytes;
    bool m_valid = false;
    std::uint16_t m_frameCount = 0;
};

// ---------------------------------------------------------------------------------------
// Editor side (SaveAnx / LoadAnx)

// Access to the ".ANB" text file in settings-file form, supplied by the caller from the
// suite's INI engine. read returns def when the key is missing.
struct ProfileAccess {
    std::function<QString(const QString& section, const QString& key, const QString& def)> read;
    std::function<bool(const QString& section, const QString& key, const QString& value)> write;
};

enum class IoStatus { Ok, OpenFailed, ReadFailed, WriteFailed, BadFormat };

struct IoResult {
    IoStatus status = IoStatus::Ok;
    QString message; // the file system's text, or a short description
    bool ok() const { return status == IoStatus::Ok; }
};

// Path with its extension replaced (".ANA", ".ANB"), as the companions are named.
QString companionPath(const QString& anxPath, const QString& extension);

// Writes the ANX file and its ".ANA" and ".ANB" companions, each to a temporary file that
// replaces the target only when all are written. The ".ANB" keys are changed in place in an
// existing file (surplus sections stay); with anb given, texts go through it instead. Frame
// records are written with their true index. progress(done, total) follows the frames.
IoResult saveAnx(const QString& path, const Message& message, const ProfileAccess* anb = nullptr,
                 const std::function<void(int, int)>& progress = {});

// Reads a whole message: raw pictures from the ".ANA" companion when it exists (a damaged
// one is ignored), texts from the ".ANB" companion (or through anb when given). On failure
// message is left empty (frame count always equals the frames held) and the result says why.
// progress(done, total) follows the frames as they are decoded.
IoResult loadAnx(const QString& path, Message& message, const ProfileAccess* anb = nullptr,
                 const std::function<void(int, int)>& progress = {});

// Reads or writes the text objects of the frame at 0-based position n in ".ANB" form.
QList<TextObject> readAnbTexts(const ProfileAccess& anb, int n);
void writeAnbTexts(const ProfileAccess& anb, int n, const QList<TextObject>& texts);

// In-memory forms of the two binary files, for callers that do their own I/O.
QByteArray encodeAnx(const Message& message);
QByteArray encodeAna(const Message& message);
// Parses ANX bytes (and, when ana is not null, the ".ANA" bytes) into message.
IoResult decodeAnx(const QByteArray& anxBytes, const QByteArray* anaBytes, Message& message,
                   const std::function<void(int, int)>& progress = {});

} // namespace anx
