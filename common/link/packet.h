#pragma once
// The sign packet: framing, CRC, builders for every packet the PC or a sign sends, and the
// receiver that turns a byte stream back into packets. Used by both ends of the link (the
// transfer engine on the PC and the virtual sign).
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

namespace signlink {

// Packet types (TYPE byte at offset 4).
enum PacketType : std::uint8_t {
    TypeFileHeader = 1,
    TypeFileData = 2,
    TypeFileEnd = 3,
    TypeCommand = 4,
    TypeSetDimming = 5,
    TypeSetBaudRate = 6,
    TypeHeaderAnswer = 0x81,
    TypeDataAnswer = 0x82,
    TypeEndAnswer = 0x83,
    TypeCommandAnswer = 0x84,
};

// Sub-commands: the first payload byte of a type 4 packet.
enum SubCommand : std::uint8_t {
    SubReplay = 0,
    SubDelete = 1,
    SubListing = 2,
    SubGet = 3,
    SubPlayLog = 4,
    SubInsertPlay = 5,
    SubSetTime = 6,
    SubSetDate = 7,
    SubProbe = 8,
    SubSetFormats = 9,
    SubRestore = 253,
    SubRestart = 254,
    SubQuit = 255,
};

// Status bytes of the answers (first payload byte of types 0x81 to 0x84).
enum AnswerStatus : std::uint8_t {
    StatusOk = 0,
    StatusFileExists = 1,    // 0x81: the sign already has a file of that name
    StatusPlayLogText = 1,   // 0x84: play log text follows
    StatusPlayLogSame = 2,   // 0x84: play log unchanged
    StatusResend = 0x80,     // 0x82: block damaged, send it again
    StatusDiskFull = 0x81,   // 0x81: not enough free space
    StatusCannotOpen = 0x82, // 0x81: the sign cannot open the file
};

inline constexpr int kBlockSize = 2048;         // data bytes in every block but the last
inline constexpr int kReceiveBufferSize = 3000; // the receiver's packet buffer
inline constexpr int kNameFieldSize = 12;       // 8.3 name, right-justified with blanks
inline constexpr int kHeaderPayloadSize = 20;   // type 1 payload
inline constexpr int kPacketOverhead = 10;      // LEN + NLEN + TYPE + reserved + ID + CRC + ">"
inline constexpr char kPacketStart = '<';
inline constexpr char kPacketEnd = '>';

// CRC-16 with polynomial 0x1021, initial 0, MSB first, no reflection, no final XOR.
std::uint16_t crc16(QByteArrayView data);

// "@@@@@@@@@@<": written before every packet from the PC except a delete.
QByteArray longPreamble();
// "@@@@@<": written before the delete command; also what a sign's answer starts with.
QByteArray shortPreamble();

// A complete packet (without the "<" before it): LEN, NLEN, type, 0, sign ID, payload, CRC,
// ">". The payload must hold at most 65535 bytes.
QByteArray buildPacket(std::uint8_t type, std::uint8_t signId, QByteArrayView payload);
// An answer packet: type and one status byte.
QByteArray buildAnswer(std::uint8_t type, std::uint8_t signId, std::uint8_t status);
// A type 4 command: the sub-command byte followed by its arguments.
QByteArray buildCommand(std::uint8_t signId, std::uint8_t subCommand, QByteArrayView args = {});

// The 12-byte name field: the name's bytes (Latin-1) right-justified with blanks; a longer
// name is cut to its first 12 characters. Case is kept as given.
QByteArray nameField(const QString& name);
// The name carried in a name field or file header: the 12 bytes with every blank removed.
QString nameFromField(QByteArrayView field);
// The last component of a path, after its last "/" or "\".
QString fileNameOfPath(const QString& path);

// MS-DOS time and date words of a local date and time (date before 1980 gives 1980-01-01).
std::uint16_t dosTime(const QDateTime& dt);
std::uint16_t dosDate(const QDateTime& dt);
// Type 1 payload: name field, DOS time, DOS date, size (little-endian).
QByteArray fileHeaderPayload(const QString& name, const QDateTime& modified, std::uint32_t size);
// Type 2 payload: the 32-bit offset and the data (at most kBlockSize bytes).
QByteArray dataBlockPayload(std::uint32_t offset, QByteArrayView data);
// Type 9 arguments of the set-formats command: date code, 0, time code, 0.
QByteArray formatsArgs(const QString& dateCode, const QString& timeCode);
// Type 6 payload: the baud rate as an unsigned 16-bit number, low byte first.
QByteArray baudRatePayload(std::uint32_t rate);

// Wire texts of the set-date and set-time commands: "%d-%d-%d" (month, day, year) and
// "%d:%d:%d" (hour, minute, second), right-justified with blanks in 12 bytes.
QByteArray dateText(int month, int day, int year);
QByteArray timeText(int hour, int minute, int second);
// Calendar check of the date and time dialog (Gregorian leap years, month 1 to 12).
bool isValidDate(int month, int day, int year);
bool isValidTime(int hour, int minute, int second);

// A packet as received (the checks passed). raw holds the bytes from LEN to ">"; it is
// empty in the events that carry no packet, where every accessor gives 0 or nothing.
struct Packet {
    QByteArray raw;

    bool isEmpty() const { return raw.size() < kPacketOverhead; }
    std::uint16_t len() const;
    std::uint8_t type() const { return isEmpty() ? 0 : std::uint8_t(raw[4]); }
    std::uint8_t signId() const { return isEmpty() ? 0 : std::uint8_t(raw[6]); }
    // The LEN payload bytes.
    QByteArrayView payload() const {
        return isEmpty() ? QByteArrayView() : QByteArrayView(raw).sliced(7, len());
    }
    // First payload byte (the status of an answer, the sub-command of a command); -1 if none.
    int status() const { return len() > 0 ? std::uint8_t(raw[7]) : -1; }
};

// Parses a stand-alone packet (as built by buildPacket, without "<"); false if the length,
// NLEN, CRC or end byte is wrong.
bool parsePacket(QByteArrayView bytes, Packet* out);

// Turns received chunks into packets. Outside a packet every byte but "<" is ignored; inside,
// a ">" ends the packet only when exactly LEN + 9 bytes were stored before it, so ">" in the
// data is ordinary data. A packet that grows past the 3000-byte buffer without its end is
// dropped and the receiver waits for the next "<".
class Receiver {
public:
    enum class Event {
        Packet,   // a complete packet whose CRC and NLEN are right
        BadCheck, // a complete packet whose CRC or NLEN is wrong
        Overflow, // a partial packet filled the buffer and was dropped
    };
    using Handler = std::function<void(Event, const Packet&)>;

    // Consumes a chunk in order; calls handler for every packet end or drop in it.
    void feed(QByteArrayView chunk, const Handler& handler);
    // Consumes bytes of the packet in progress only, up to its end or drop (or the chunk's
    // end); returns how many it took. For readers that treat bytes between packets
    // themselves.
    qsizetype feedPacket(QByteArrayView chunk, const Handler& handler);
    // Forgets any partial packet.
    void reset();
    bool inPacket() const { return m_inPacket; }

private:
    char m_buf[kReceiveBufferSize];
    int m_index = 0;
    bool m_inPacket = false;
};

} // namespace signlink
