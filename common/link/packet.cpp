/*
 * Frames sign packets and unframes them. The builders lay out LEN, NLEN, type, a zero byte, sign
 * ID, payload, a CRC-16 over all of that and a closing ">", and the payload helpers fill in
 * little-endian numbers, blank-padded names and DOS time words. parsePacket and Receiver both
 * accept a packet only through checksPass, which recomputes the same crc16 the builders write.
 * Receiver keeps its partial packet in m_buf across feed calls, so the chunks of one stream must
 * go to the same receiver in order, and reset drops whatever it holds.
 */
#include "common/link/packet.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace signlink {

namespace {

// Entry i is byte i, placed in the high byte and shifted through eight bits of the polynomial, so
// crc16 handles a whole byte per lookup.
constexpr std::array<std::uint16_t, 256> makeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        std::uint16_t crc = std::uint16_t(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto kCrcTable = makeCrcTable();

// Low byte first, so 0x1234 goes out as 0x34, 0x12; putU32 and getU16 use the same order.
void putU16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void putU32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

std::uint16_t getU16(const char* p) {
    return std::uint16_t(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8));
}

QByteArray rightJustified12(const QByteArray& text) {
    // Always exactly 12 bytes: left cuts longer text and the blanks pad shorter text on the left,
    // so "A.TX2" gets seven blanks before it.
    return text.left(kNameFieldSize).rightJustified(kNameFieldSize, ' ');
}

// Checks a complete packet held in buf (LEN + 10 bytes, ending in ">").
bool checksPass(const char* buf, int len) {
    const std::uint16_t nlen = getU16(buf + 2);
    // NLEN must be 0xFFFF minus LEN (LEN 1 needs NLEN 0xFFFE). The CRC covers the len + 7 bytes
    // from LEN through the payload and is stored just before the end byte.
    if (std::uint16_t(0xFFFF - nlen) != len)
        return false;
    return crc16(QByteArrayView(buf, len + 7)) == getU16(buf + len + 7);
}

} // namespace

std::uint16_t crc16(QByteArrayView data) {
    std::uint16_t crc = 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
    for (qsizetype i = 0, n = data.size(); i < n; ++i)
        crc = std::uint16_t((crc << 8) ^ kCrcTable[((crc >> 8) ^ p[i]) & 0xFF]);
    return crc;
}

QByteArray longPreamble() {
    return QByteArrayLiteral("@@@@@@@@@@<");
}

QByteArray shortPreamble() {
    return QByteArrayLiteral("@@@@@<");
}

QByteArray buildPacket(std::uint8_t type, std::uint8_t signId, QByteArrayView payload) {
    const auto len = std::uint16_t(payload.size());
    QByteArray out;
    out.reserve(len + kPacketOverhead);
    putU16(out, len);
    putU16(out, std::uint16_t(0xFFFF - len));
    out.append(char(type));
    out.append(char(0));
    out.append(char(signId));
    out.append(payload.data(), payload.size());
    // At this point out holds exactly the len + 7 bytes that checksPass recomputes, so the CRC
    // never covers itself; with the end byte the packet is len + 10 bytes long.
    putU16(out, crc16(out));
    out.append(kPacketEnd);
    return out;
}

QByteArray buildAnswer(std::uint8_t type, std::uint8_t signId, std::uint8_t status) {
    const char s = char(status);
    return buildPacket(type, signId, QByteArrayView(&s, 1));
}

QByteArray buildCommand(std::uint8_t signId, std::uint8_t subCommand, QByteArrayView args) {
    QByteArray payload;
    payload.reserve(1 + args.size());
    payload.append(char(subCommand));
    payload.append(args.data(), args.size());
    return buildPacket(TypeCommand, signId, payload);
}

QByteArray nameField(const QString& name) {
    return rightJustified12(name.toLatin1());
}

QString nameFromField(QByteArrayView field) {
    QByteArray name = field.toByteArray();
    // Every blank is removed, not only the padding, so a blank inside a name is lost too.
    name.replace(' ', QByteArray());
    return QString::fromLatin1(name);
}

QString fileNameOfPath(const QString& path) {
    // lastIndexOf gives -1 for a missing separator, so with neither the cut is -1 and the whole
    // path is kept; mixed separators such as a\b/c give c.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

std::uint16_t dosTime(const QDateTime& dt) {
    const QTime t = dt.time();
    // Seconds are stored halved in five bits, so 13:45:31 gives (13 << 11) | (45 << 5) | 15 =
    // 28079.
    return std::uint16_t((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

std::uint16_t dosDate(const QDateTime& dt) {
    const QDate d = dt.date();
    // An invalid or pre-1980 date becomes year 0, month 1, day 1 (the word 33); the year field has
    // seven bits, so later years are pinned at 127.
    if (!d.isValid() || d.year() < 1980)
        return std::uint16_t((0 << 9) | (1 << 5) | 1);
    const int years = std::min(d.year() - 1980, 127);
    return std::uint16_t((years << 9) | (d.month() << 5) | d.day());
}

QByteArray fileHeaderPayload(const QString& name, const QDateTime& modified, std::uint32_t size) {
    // A 12-byte name, two 2-byte words and a 4-byte size make the 20 bytes of kHeaderPayloadSize.
    QByteArray out = nameField(name);
    putU16(out, dosTime(modified));
    putU16(out, dosDate(modified));
    putU32(out, size);
    return out;
}

QByteArray dataBlockPayload(std::uint32_t offset, QByteArrayView data) {
    QByteArray out;
    out.reserve(4 + data.size());
    putU32(out, offset);
    out.append(data.data(), data.size());
    return out;
}

QByteArray formatsArgs(const QString& dateCode, const QString& timeCode) {
    QByteArray out = dateCode.toLatin1();
    out.append(char(0));
    out.append(timeCode.toLatin1());
    out.append(char(0));
    return out;
}

QByteArray baudRatePayload(std::uint32_t rate) {
    QByteArray out;
    // Only the low 16 bits are sent, low byte first: 9600 (0x2580) goes out as 0x80, 0x25.
    putU16(out, std::uint16_t(rate & 0xFFFF));
    return out;
}

QByteArray dateText(int month, int day, int year) {
    // Numbers carry no leading zeros, so a one-digit month or day takes one byte, and the text is
    // padded on the left to 12 bytes.
    return rightJustified12(QByteArray::number(month) + '-' + QByteArray::number(day) + '-' +
                            QByteArray::number(year));
}

QByteArray timeText(int hour, int minute, int second) {
    return rightJustified12(QByteArray::number(hour) + ':' + QByteArray::number(minute) + ':' +
                            QByteArray::number(second));
}

bool isValidDate(int month, int day, int year) {
    if (month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = kDays[month - 1];
    // A year divisible by 4 but not by 100, or divisible by 400, gets a 29-day February: 2000
    // does, 1900 does not.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        days = 29;
    return day <= days;
}

bool isValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Capping LEN by the bytes actually held keeps payload() inside raw even when raw was filled by
// hand.
std::uint16_t Packet::len() const {
    if (isEmpty())
        return 0;
    // Never more than the bytes held, whatever the LEN field says.
    return std::uint16_t(
        std::min<qsizetype>(getU16(raw.constData()), raw.size() - kPacketOverhead));
}

bool parsePacket(QByteArrayView bytes, Packet* out) {
    // The size check comes first so that reading LEN and the end byte stays inside bytes; the
    // total must then be exactly LEN + 10.
    if (bytes.size() < kPacketOverhead)
        return false;
    const int len = getU16(bytes.data());
    if (bytes.size() != len + kPacketOverhead || bytes.back() != kPacketEnd ||
        !checksPass(bytes.data(), len))
        return false;
    // A null out only validates the bytes.
    if (out)
        out->raw = bytes.toByteArray();
    return true;
}

void Receiver::reset() {
    m_inPacket = false;
    m_index = 0;
}

// Switches between searching and packet mode within one chunk. feedPacket reports how many bytes
// it took, which may end a packet mid-chunk, and the rest of the chunk is then searched for the
// next "<".
void Receiver::feed(QByteArrayView chunk, const Handler& handler) {
    const char* p = chunk.data();
    const qsizetype n = chunk.size();
    qsizetype i = 0;
    while (i < n) {
        if (m_inPacket) {
            i += feedPacket(chunk.sliced(i), handler);
            continue;
        }
        // Bytes before the "<" are dropped and the "<" itself is not stored, so m_buf starts with
        // LEN.
        const void* start = std::memchr(p + i, kPacketStart, size_t(n - i));
        if (!start)
            return;
        i = static_cast<const char*>(start) - p + 1;
        m_inPacket = true;
        m_index = 0;
    }
}

qsizetype Receiver::feedPacket(QByteArrayView chunk, const Handler& handler) {
    const char* p = chunk.data();
    const qsizetype n = chunk.size();
    qsizetype i = 0;
    while (i < n && m_inPacket) {
        if (m_index < 2) {
            // A ">" among the first two bytes can never be the end: LEN + 9 is at least 9.
            m_buf[m_index++] = p[i++];
            continue;
        }
        const int len = getU16(m_buf);
        const int endPos = len + 9; // the ">" must follow exactly LEN + 9 stored bytes
        // target keeps copying inside the buffer: LEN 2990 puts the end at index 2999, the last
        // that fits, and any larger LEN can only overflow.
        const int target = std::min(endPos, kReceiveBufferSize);
        if (m_index < target) {
            // Bytes before the end position are data whatever they are, ">" included.
            const int k = int(std::min<qsizetype>(target - m_index, n - i));
            std::memcpy(m_buf + m_index, p + i, size_t(k));
            m_index += k;
            i += k;
            continue;
        }
        // Only the byte at exactly LEN + 9 is tested. It is stored either way, and anything but
        // ">" leaves the packet running into the counting branch below.
        if (m_index == endPos && endPos < kReceiveBufferSize) {
            const char b = p[i++];
            m_buf[m_index++] = b;
            if (b == kPacketEnd) {
                Packet packet;
                const bool ok = checksPass(m_buf, len);
                if (ok)
                    packet.raw = QByteArray(m_buf, len + kPacketOverhead);
                // reset runs before the handler, so the handler sees a receiver waiting for the
                // next "<" and may feed it again; packet holds its own bytes. A failed check hands
                // over an empty packet.
                reset();
                handler(ok ? Event::Packet : Event::BadCheck, packet);
            }
            continue;
        }
        // Past the end position no ">" can end this packet any more; it only fills the buffer.
        if (m_index >= kReceiveBufferSize) {
            reset();
            handler(Event::Overflow, Packet{});
            continue;
        }
        // These bytes are counted, not stored, so a "<" among them starts no new packet; counting
        // goes on until the index reaches 3000 and the drop above fires.
        const int k = int(std::min<qsizetype>(kReceiveBufferSize - m_index, n - i));
        m_index += k;
        i += k;
    }
    return i;
}

} // namespace signlink
