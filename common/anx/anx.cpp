/*
 * Reads and writes ANX messages: a 24-byte header (frame count, a 'C' byte, the 20-character
 * signature, a zero), then for each frame a 25-byte record followed by its picture as packets.
 * PlayerReader keeps the whole file and decodes one frame at a given offset, so a caller can jump
 * back to any record it has seen. On the editor side, encodeFrame builds the ANX stream and the
 * header-less ".ANA" stream in the same frame order, and decodeAnx walks both in step. saveAnx
 * builds every file in memory before committing any of them. ".ANB" text edits go through
 * AnbSections, or through a caller's ProfileAccess when one is given.
 */
#include "common/anx/anx.h"

#include "common/anx/packets.h"
#include "common/platform/paths.h"
#include "common/settings/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <limits>

namespace anx {

namespace {

constexpr char kSignature[] = "-TAVO-REK-V2.0, 1996";
// Cap on text objects per frame, applied both when reading "Text Tot" and when writing it.
constexpr int kMaxTexts = 10;
// Used only by canHold as the most picture bytes one packet can yield.
constexpr int kMaxPacketOutput = 127;

// Little-endian: low byte first, as getU16 reads it back.
void putU16(QByteArray& out, std::uint16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

std::uint16_t getU16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) |
                                      (static_cast<std::uint8_t>(p[1]) << 8));
}

// A packet stream of `remaining` bytes cannot describe more than this many picture bytes;
// checked before allocating so that a forged W x H costs nothing.
bool canHold(std::int64_t remaining, std::int64_t pictureBytes) {
    // The bound allows one packet per two stream bytes, plus one. Example: with 10 bytes left, at
    // most (5 + 1) * 127 = 762 picture bytes fit. A 512 x 256 picture (131072 bytes) is refused
    // unless at least 2064 bytes remain.
    return pictureBytes <= (remaining / 2 + 1) * kMaxPacketOutput;
}

// Decodes one picture of size bytes from the packets at offset and moves offset past them.
// False when the bytes end before the picture is complete.
bool decodePicture(const QByteArray& bytes, std::int64_t& offset, std::size_t size,
                   std::vector<std::uint8_t>& picture) {
    // For the ".ANA" stream, offset starts at 0 on a possibly empty array, so remaining can be 0.
    // Then only pictures of up to 127 bytes pass.
    const std::int64_t remaining = bytes.size() - offset;
    if (!canHold(remaining, static_cast<std::int64_t>(size)))
        return false;
    picture.assign(size, 0);
    // A zero-sized picture consumes no bytes, so offset stays where it is.
    if (size == 0)
        return true;
    // decodePackets gets the whole tail. A negative result means failure; otherwise it is the
    // count of stream bytes used, which moves offset to the next record.
    const auto used =
        decodePackets(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + offset,
                      static_cast<std::size_t>(remaining), picture.data(), size);
    if (used < 0)
        return false;
    offset += used;
    return true;
}

// Returns either the caller's picture or scratch. The scratch reference stays good only until the
// next call with the same scratch, so each result must be used before sized is called again.
const std::vector<std::uint8_t>& sized(const std::vector<std::uint8_t>& picture, std::size_t size,
                                       std::vector<std::uint8_t>& scratch) {
    if (picture.size() == size)
        return picture;
    // A picture of the wrong size is cut or filled with black so the stream stays aligned.
    scratch.assign(size, 0);
    // Example: size 6 and a 4-byte picture copy 4 bytes and leave 2 zeros; a 9-byte picture is cut
    // to 6.
    if (const std::size_t keep = std::min(size, picture.size()); keep > 0)
        std::memcpy(scratch.data(), picture.data(), keep);
    return scratch;
}

QString readBeyondEnd() {
    // The one message for every decodeAnx failure, whether it is a short header, a short record or
    // a short picture.
    return QStringLiteral("Read beyond end of file");
}

// An existing companion, found without regard to the case of its name; empty when none.
QString existingCompanion(const QString& anxPath, const QString& extension) {
    const QString found = platform::resolvePath(companionPath(anxPath, extension));
    // A directory that happens to carry the companion's name counts as no companion.
    return QFileInfo(found).isFile() ? found : QString();
}

// The ".ANB" text file held in memory, cut into one piece per section so that a key is
// written with the INI engine's rules on its own section rather than on the whole file (a
// message of 500 frames would otherwise parse the file thousands of times). Sections are
// found as the engine finds them: a line that, without its blanks, starts with "[" and
// has a "]" further on; the first section of a name is the one that counts.
class AnbSections {
public:
    // Piece 0 holds whatever comes before the first header, and may be empty. Each header line
    // opens a new piece. Lines keep their own line ends, so joining the pieces gives back the
    // exact input. Example: "a=1\n[X]\nk=v\n" becomes "a=1\n" and "[X]\nk=v\n".
    explicit AnbSections(const QByteArray& bytes) {
        qsizetype pos = 0;
        m_pieces.append(QByteArray());
        while (pos < bytes.size()) {
            qsizetype nl = bytes.indexOf('\n', pos);
            const qsizetype next = nl < 0 ? bytes.size() : nl + 1;
            const QByteArray line = bytes.mid(pos, next - pos);
            // Null (not just empty) marks a line that is not a header.
            const QByteArray name = headerName(line);
            if (!name.isNull()) {
                m_pieces.append(QByteArray());
                remember(name);
            }
            m_pieces.last().append(line);
            pos = next;
        }
    }

    void write(const QString& section, const QString& key, const QString& value) {
        // The lookup key is built through headerName so it gets the same trimming and lowercasing
        // as the headers found while parsing.
        const QByteArray name = headerName('[' + settings::IniFile::encode(section) + ']');
        if (const auto it = m_index.constFind(name); it != m_index.constEnd()) {
            QByteArray& piece = m_pieces[*it];
            // Only this piece is handed to the INI engine. The piece begins with the section's
            // header, so the engine finds the key there.
            piece = settings::IniFile::withValue(piece, section, key, value);
            return;
        }
        // A new section goes to the end, spaced as the engine spaces it: the engine appends
        // it to the last piece as a header line and one key line, which become a new piece.
        QByteArray& tail = m_pieces.last();
        // The expected result is the old tail plus a header line and one key line. The two
        // lineStartBefore calls step back over those two lines.
        QByteArray grown = settings::IniFile::withValue(tail, section, key, value);
        const qsizetype keyLine = lineStartBefore(grown, grown.size());
        const qsizetype headerLine = lineStartBefore(grown, keyLine);
        if (headerName(grown.mid(headerLine, keyLine - headerLine)).isNull()) {
            tail = grown; // not the shape expected: keep it whole, still correct
            // Without a split, the new section lives inside the tail, which is the last piece.
            // remember therefore points its name at that piece, and later writes find it there.
            remember(name);
            return;
        }
        // The header and key lines become their own piece, which remember then indexes as the last
        // one.
        tail = grown.left(headerLine);
        m_pieces.append(grown.mid(headerLine));
        remember(name);
    }

    // Joined with no separator, because every piece already carries its line ends.
    QByteArray bytes() const { return m_pieces.join(); }

private:
    // Start of the line that ends just before offset end (which follows a line end).
    static qsizetype lineStartBefore(const QByteArray& bytes, qsizetype end) {
        // Starts at end - 2 to skip the '\n' at end - 1 that closes the previous line. Example: in
        // "ab\ncd\n" with end 6, the '\n' at 2 is found and 3 is returned. It returns 0 when no
        // earlier line end exists.
        for (qsizetype i = end - 2; i >= 0; --i) {
            if (bytes.at(i) == '\n')
                return i + 1;
        }
        return 0;
    }
    static QByteArray headerName(const QByteArray& line) {
        qsizetype a = 0;
        qsizetype b = line.size();
        // Every byte up to the space counts as blank, control characters included.
        while (a < b && static_cast<std::uint8_t>(line.at(a)) <= ' ')
            ++a;
        while (b > a && static_cast<std::uint8_t>(line.at(b - 1)) <= ' ')
            --b;
        const QByteArray t = line.mid(a, b - a);
        if (!t.startsWith('['))
            return QByteArray();
        // The last ']' is used, so "[a]b]" names "a]b". close <= 0 refuses a line whose only ']'
        // is the opening position.
        const qsizetype close = t.lastIndexOf(']');
        if (close <= 0)
            return QByteArray();
        QByteArray name = t.mid(1, close - 1);
        while (!name.isEmpty() && static_cast<std::uint8_t>(name.front()) <= ' ')
            name.remove(0, 1);
        while (!name.isEmpty() && static_cast<std::uint8_t>(name.back()) <= ' ')
            name.chop(1);
        // Names are compared lowercased, so "[Frame 1]" and "[frame 1]" are the same section.
        return name.toLower();
    }
    void remember(const QByteArray& name) {
        // Only the first piece with a given name is indexed; later duplicates are kept in the
        // bytes but never written to.
        if (!m_index.contains(name))
            m_index.insert(name, m_pieces.size() - 1);
    }

    QList<QByteArray> m_pieces;
    QHash<QByteArray, qsizetype> m_index;
};

// On an open or read error, ok is false and the bytes are whatever was read, which is empty if the
// open failed.
QByteArray readFile(const QString& path, bool* ok = nullptr) {
    QFile f(path);
    const bool opened = f.open(QIODevice::ReadOnly);
    QByteArray bytes = opened ? f.readAll() : QByteArray();
    if (ok)
        *ok = opened && f.error() == QFileDevice::NoError;
    return bytes;
}

} // namespace

// 2 + 1 + 20 + 1 bytes, which is kHeaderSize. Only the 20 signature characters are written,
// without the string's terminator.
void appendHeader(QByteArray& out, std::uint16_t frameCount) {
    putU16(out, frameCount);
    out.append('C');
    out.append(kSignature, 20);
    out.append('\0');
}

// 10 bytes of coordinates, 3 marker bytes, 10 function bytes, speed and a zero: 25 bytes, which is
// kRecordSize. Short function strings are padded with zeros.
void appendRecord(QByteArray& out, const FrameRecord& r) {
    putU16(out, r.index);
    putU16(out, r.x);
    putU16(out, r.y);
    putU16(out, r.w);
    putU16(out, r.h);
    out.append(static_cast<char>(r.gotoTarget));
    out.append(static_cast<char>(r.background));
    out.append(static_cast<char>(r.loopCount));
    char functions[kFunctionChars] = {};
    std::memcpy(
        functions, r.functions.constData(),
        std::min<std::size_t>(kFunctionChars, static_cast<std::size_t>(r.functions.size())));
    out.append(functions, kFunctionChars);
    out.append(static_cast<char>(r.speed));
    out.append('\0');
}

bool hasTag(const char* header, std::size_t size) {
    // Bytes 4..7 must exist; they fall inside the signature written by appendHeader.
    if (size < 8)
        return false;
    return QByteArray(header + 4, 4).toUpper() == "TAVO";
}

// Offsets mirror appendRecord. The final zero byte, p[24], is not read. p must have 25 readable
// bytes.
FrameRecord parseRecord(const char* p) {
    FrameRecord r;
    r.index = getU16(p);
    r.x = getU16(p + 2);
    r.y = getU16(p + 4);
    r.w = getU16(p + 6);
    r.h = getU16(p + 8);
    r.gotoTarget = static_cast<std::uint8_t>(p[10]);
    r.background = static_cast<std::uint8_t>(p[11]);
    r.loopCount = static_cast<std::uint8_t>(p[12]);
    const char* f = p + 13;
    // strnlen stops at the first zero or after 10 bytes, so an unterminated field still yields at
    // most 10 bytes.
    const auto len = static_cast<qsizetype>(strnlen(f, kFunctionChars));
    r.functions = QByteArray(f, len);
    r.speed = static_cast<std::uint8_t>(p[23]);
    return r;
}

// ---- player side ---------------------------------------------------------------------------

PlayerReader::PlayerReader(QByteArray bytes) : m_bytes(std::move(bytes)) {
    // A short file or a missing tag leaves the reader invalid with a frame count of 0, and
    // readFrame then returns End for every offset.
    if (m_bytes.size() >= kHeaderSize && hasTag(m_bytes.constData(), kHeaderSize)) {
        m_valid = true;
        m_frameCount = getU16(m_bytes.constData());
    }
}

PlayerReader PlayerReader::fromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return PlayerReader(QByteArray());
    return PlayerReader(f.readAll());
}

FrameStatus PlayerReader::readFrame(std::int64_t offset, FrameRecord& record,
                                    std::vector<std::uint8_t>& picture,
                                    std::int64_t& nextOffset) const {
    // Cleared first, so End, OutOfScreen and a truncated record return an empty picture.
    picture.clear();
    // Offsets inside the header or past the last byte end playing rather than report damage.
    if (!m_valid || offset < kHeaderSize || offset >= m_bytes.size())
        return FrameStatus::End;
    if (m_bytes.size() - offset < kRecordSize)
        return FrameStatus::Truncated;
    record = parseRecord(m_bytes.constData() + offset);
    if (!record.fitsScreen())
        return FrameStatus::OutOfScreen;
    std::int64_t pos = offset + kRecordSize;
    // The size is computed in size_t, so 65535 x 65535 cannot overflow. canHold refuses impossible
    // sizes before any allocation.
    if (!decodePicture(m_bytes, pos, std::size_t(record.w) * record.h, picture))
        return FrameStatus::Truncated;
    // nextOffset is written only on Ok, so a caller's saved offset survives a failed read.
    nextOffset = pos;
    return FrameStatus::Ok;
}

// ---- editor side ---------------------------------------------------------------------------

QString companionPath(const QString& anxPath, const QString& extension) {
    // Example: "D:/MSG/SHOW.ANX" with ".ANA" gives "D:/MSG/SHOW.ANA". A name whose only dot is its
    // first character, such as ".ANX", keeps the whole name as its base.
    const QFileInfo fi(anxPath);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString dir = anxPath.left(anxPath.size() - name.size());
    return dir + base + extension;
}

namespace {

int storedFrames(const Message& message) {
    // The header stores the count in 16 bits, so frames beyond 65535 are not written.
    return static_cast<int>(std::min<qsizetype>(message.frames.size(), 65535));
}

// Appends frame n to either stream: its record and composed picture to anx, its raw
// picture (composed for travel frames and when it has none) to ana.
void encodeFrame(const Frame& f, int n, QByteArray* anx, QByteArray* ana,
                 std::vector<std::uint8_t>& scratch) {
    // The record's W x H decides the byte count, and the pictures are cut or padded to match it.
    const std::size_t size = std::size_t(f.record.w) * f.record.h;
    if (anx) {
        FrameRecord r = f.record;
        // The stored index is always the frame's position, whatever the held record says.
        r.index = static_cast<std::uint16_t>(n);
        appendRecord(*anx, r);
        const auto& pic = sized(f.picture, size, scratch);
        encodePackets(pic.data(), size, *anx);
    }
    if (ana) {
        // ".ANA" has no records: one picture per frame in the same order. Travel frames store
        // their composed picture there too, which keeps the two streams aligned.
        const bool composed = f.record.isTravel() || f.rawPicture.empty();
        const auto& pic = sized(composed ? f.picture : f.rawPicture, size, scratch);
        encodePackets(pic.data(), size, *ana);
    }
}

} // namespace

QByteArray encodeAnx(const Message& message) {
    QByteArray out;
    const int count = storedFrames(message);
    appendHeader(out, static_cast<std::uint16_t>(count));
    std::vector<std::uint8_t> scratch;
    for (int n = 0; n < count; ++n)
        encodeFrame(message.frames.at(n), n, &out, nullptr, scratch);
    return out;
}

// No header here; decodeAnx reads this stream from offset 0.
QByteArray encodeAna(const Message& message) {
    QByteArray out;
    const int count = storedFrames(message);
    std::vector<std::uint8_t> scratch;
    for (int n = 0; n < count; ++n)
        encodeFrame(message.frames.at(n), n, nullptr, &out, scratch);
    return out;
}

IoResult decodeAnx(const QByteArray& anxBytes, const QByteArray* anaBytes, Message& message,
                   const std::function<void(int, int)>& progress) {
    message.frames.clear();
    if (anxBytes.size() < kHeaderSize)
        return {IoStatus::ReadFailed, readBeyondEnd()};
    // Only the size is checked here, not the tag as PlayerReader does.
    const int count = getU16(anxBytes.constData());
    QList<Frame> frames;
    std::int64_t pos = kHeaderSize;
    std::int64_t anaPos = 0;
    bool useAna = anaBytes != nullptr;
    for (int n = 0; n < count; ++n) {
        if (anxBytes.size() - pos < kRecordSize)
            return {IoStatus::ReadFailed, readBeyondEnd()};
        Frame f;
        f.record = parseRecord(anxBytes.constData() + pos);
        pos += kRecordSize;
        const std::size_t size = std::size_t(f.record.w) * f.record.h;
        if (!decodePicture(anxBytes, pos, size, f.picture))
            return {IoStatus::ReadFailed, readBeyondEnd()};
        // Every frame still consumes its ".ANA" picture, so anaPos stays matched to the frame.
        // Travel frames read theirs into skip only to advance. After the first failure useAna
        // stays false.
        if (useAna && !f.record.isTravel()) {
            if (!decodePicture(*anaBytes, anaPos, size, f.rawPicture))
                useAna = false; // a damaged companion is ignored; the composed pictures stay
        } else if (useAna) {
            std::vector<std::uint8_t> skip;
            if (!decodePicture(*anaBytes, anaPos, size, skip))
                useAna = false;
        }
        frames.append(std::move(f));
        if (progress)
            progress(n + 1, count);
    }
    // A companion that failed anywhere has its raw pictures dropped from every frame, including
    // those read before the failure. Frames therefore either all carry ".ANA" pictures or none do.
    if (anaBytes && !useAna) {
        for (Frame& f : frames)
            f.rawPicture.clear();
    }
    // Reached only after every frame is decoded; the early returns leave message cleared.
    message.frames = std::move(frames);
    return {};
}

QList<TextObject> readAnbTexts(const ProfileAccess& anb, int n) {
    QList<TextObject> texts;
    if (!anb.read)
        return texts;
    // A missing or non-numeric value gives def. Example: "Text Tot" of "25" is clamped to 10, and
    // "-3" to 0.
    auto readInt = [&](const QString& section, const QString& key, qint64 def) {
        bool ok = false;
        const qint64 v = anb.read(section, key, QString::number(def)).trimmed().toLongLong(&ok);
        return ok ? v : def;
    };
    const QString frameSection = QStringLiteral("Frame %1").arg(n);
    const int total =
        static_cast<int>(std::clamp<qint64>(readInt(frameSection, "Text Tot", 0), 0, kMaxTexts));
    for (int k = 1; k <= total; ++k) {
        const QString s = QStringLiteral("Frame %1 Text %2").arg(n).arg(k);
        TextObject t;
        // Kept whole (not wrapped) so a reader can tell a position far off the sign.
        auto position = [&](const char* key) {
            // Values are clamped to the int range instead of being cast.
            return static_cast<int>(std::clamp<qint64>(readInt(s, key, 0),
                                                       std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max()));
        };
        t.x = position("X");
        t.y = position("Y");
        t.fontName = anb.read(s, QStringLiteral("Font Name"), QStringLiteral("System"));
        t.fontSize = static_cast<int>(std::clamp<qint64>(readInt(s, "Font Size", 10), 0, 255));
        // The cast keeps the low 32 bits, so "-1" becomes 0xFFFFFFFF.
        t.backColour = static_cast<std::uint32_t>(readInt(s, "B_CO", 0));
        t.textColour = static_cast<std::uint32_t>(readInt(s, "F_CO", 0));
        t.content = anb.read(s, QStringLiteral("Content"), QString());
        texts.append(t);
    }
    return texts;
}

void writeAnbTexts(const ProfileAccess& anb, int n, const QList<TextObject>& texts) {
    if (!anb.write)
        return;
    // Only the first 10 texts are written. Sections left over from a larger earlier count are not
    // removed.
    const int total = static_cast<int>(std::min<qsizetype>(texts.size(), kMaxTexts));
    anb.write(QStringLiteral("Frame %1").arg(n), QStringLiteral("Text Tot"),
              QString::number(total));
    for (int k = 1; k <= total; ++k) {
        const TextObject& t = texts.at(k - 1);
        const QString s = QStringLiteral("Frame %1 Text %2").arg(n).arg(k);
        anb.write(s, QStringLiteral("X"), QString::number(t.x));
        anb.write(s, QStringLiteral("Y"), QString::number(t.y));
        anb.write(s, QStringLiteral("Font Name"), t.fontName);
        anb.write(s, QStringLiteral("Font Size"), QString::number(t.fontSize));
        anb.write(s, QStringLiteral("B_CO"), QString::number(t.backColour));
        anb.write(s, QStringLiteral("F_CO"), QString::number(t.textColour));
        anb.write(s, QStringLiteral("Content"), t.content);
    }
}

namespace {

// Opens a temporary file beside path and writes bytes into it; nothing is renamed yet.
IoResult writePending(QSaveFile& f, const QByteArray& bytes) {
    // The data goes to a temporary file; the target changes only on commit().
    if (!f.open(QIODevice::WriteOnly))
        return {IoStatus::OpenFailed, f.errorString()};
    if (f.write(bytes) != bytes.size())
        return {IoStatus::WriteFailed, f.errorString()};
    return {};
}

} // namespace

IoResult saveAnx(const QString& path, const Message& message, const ProfileAccess* anb,
                 const std::function<void(int, int)>& progress) {
    const int total = storedFrames(message);
    QByteArray oldAnb;
    // Without a caller's access, the existing ".ANB" is loaded so that keys this save does not
    // touch are kept.
    if (!anb) {
        if (const QString existing = existingCompanion(path, QStringLiteral(".ANB"));
            !existing.isEmpty())
            oldAnb = readFile(existing);
    }
    AnbSections anbFile(oldAnb);
    // The lambda captures anbFile by reference, which is valid because it is used only inside this
    // call. When anb is given, anbFile stays empty and is never written out.
    const ProfileAccess anbAccess =
        anb ? *anb : ProfileAccess{{}, [&](const QString& s, const QString& k, const QString& v) {
                                       anbFile.write(s, k, v);
                                       return true;
                                   }};
    QByteArray anxBytes;
    QByteArray anaBytes;
    appendHeader(anxBytes, static_cast<std::uint16_t>(total));
    std::vector<std::uint8_t> scratch;
    // All three files are built fully in memory before any of them is opened.
    for (int n = 0; n < total; ++n) {
        const Frame& f = message.frames.at(n);
        encodeFrame(f, n, &anxBytes, &anaBytes, scratch);
        writeAnbTexts(anbAccess, n, f.texts);
        if (progress)
            progress(n + 1, total);
    }

    // Every file is written beside its target and renamed over it only when all are
    // complete, so a failed save leaves the user's files as they were.
    QSaveFile anxFile(path);
    // Companions keep the spelling of an existing file of theirs.
    QSaveFile anaFile(platform::resolvePath(companionPath(path, QStringLiteral(".ANA"))));
    // Constructed even when anb is given, but it is only opened and committed when anb is null.
    QSaveFile anbSave(platform::resolvePath(companionPath(path, QStringLiteral(".ANB"))));
    IoResult r = writePending(anxFile, anxBytes);
    if (r.ok())
        r = writePending(anaFile, anaBytes);
    if (r.ok() && !anb)
        r = writePending(anbSave, anbFile.bytes());
    // Commits run in the order ".ANB", ".ANA", then the ANX file last.
    if (r.ok() && !anb && !anbSave.commit())
        r = {IoStatus::WriteFailed, anbSave.errorString()};
    if (r.ok() && !anaFile.commit())
        r = {IoStatus::WriteFailed, anaFile.errorString()};
    if (r.ok() && !anxFile.commit())
        r = {IoStatus::WriteFailed, anxFile.errorString()};
    // Discards temporary files that were never committed.
    if (!r.ok()) {
        anxFile.cancelWriting();
        anaFile.cancelWriting();
        anbSave.cancelWriting();
    }
    return r;
}

IoResult loadAnx(const QString& path, Message& message, const ProfileAccess* anb,
                 const std::function<void(int, int)>& progress) {
    // Cleared at once, so every failure return leaves message empty.
    message.frames.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {IoStatus::OpenFailed, f.errorString()};
    const QByteArray anxBytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {IoStatus::ReadFailed, f.errorString()};
    QByteArray anaBytes;
    bool haveAna = false;
    if (const QString anaPath = existingCompanion(path, QStringLiteral(".ANA")); !anaPath.isEmpty())
        anaBytes = readFile(anaPath, &haveAna);
    Message loaded;
    // Decoded into a local message, so a failure leaves the caller's message untouched beyond the
    // clearing above.
    if (IoResult r = decodeAnx(anxBytes, haveAna ? &anaBytes : nullptr, loaded, progress); !r.ok())
        return r;
    if (!anb) {
        // No ".ANB" file: the frames have no text objects.
        if (const QString anbPath = existingCompanion(path, QStringLiteral(".ANB"));
            !anbPath.isEmpty()) {
            // One parse of the file serves every frame's keys.
            const settings::IniSnapshot snapshot(readFile(anbPath));
            // Reads go to the snapshot held in memory; the write member stays empty.
            const ProfileAccess access{[&](const QString& s, const QString& k, const QString& def) {
                                           return snapshot.readString(s, k, def);
                                       },
                                       {}};
            for (int n = 0; n < loaded.frames.size(); ++n)
                loaded.frames[n].texts = readAnbTexts(access, n);
        }
    } else {
        for (int n = 0; n < loaded.frames.size(); ++n)
            loaded.frames[n].texts = readAnbTexts(*anb, n);
    }
    // The caller's message changes only here, after the texts are attached.
    message = std::move(loaded);
    return {};
}

} // namespace anx
