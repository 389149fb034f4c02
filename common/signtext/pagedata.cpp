/*
 * Moves pages of sign text between three forms: an INI page file, TPageData values, and the brace
 * commands sent to a sign. The page file has a System section with the count, names and pauses,
 * plus one PageNFrameM section per frame. readPageFile parses through the callbacks of a
 * PageFileAccess, so the same parser serves raw content through an IniSnapshot. writePageFile
 * emits through a callback that either collects writes for IniFile or builds content bytes.
 * Reading clamps out-of-range function, speed, colour and kind values and notes each change, but
 * stops at the first non-integer. buildSignText streams header, file, per-frame text and
 * animation, hold and end commands to a sink.
 */
#include "common/signtext/pagedata.h"

#include "common/settings/inifile.h"
#include "common/signtext/codepage.h"
#include "common/signtext/signtext.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace signtext {

namespace {

// Both numbers are 1-based: page 2, frame 3 gives "Page2Frame3".
QString frameSection(int page, int frame) {
    return QStringLiteral("Page%1Frame%2").arg(page).arg(frame);
}

// Characters of a frame: the cells before the first empty one.
QByteArray frameChars(const QByteArray& text) {
    // A NUL at index 4 keeps 4 bytes. Text with no NUL is still cut to kMaxCells.
    const qsizetype end = text.indexOf('\0');
    return (end < 0 ? text : text.left(end)).left(kMaxCells);
}

// An index past the end or a non-digit reads as 0, so a missing font, colour or kind digit acts as
// 0.
int digitAt(const QByteArray& digits, qsizetype i) {
    if (i < digits.size() && digits.at(i) >= '0' && digits.at(i) <= '9')
        return digits.at(i) - '0';
    return 0;
}

QString notAnInteger(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// StrToInt: decimal with optional sign and surrounding blanks.
bool toInteger(const QString& text, qint64& out) {
    bool ok = false;
    // Blanks are trimmed first, so " 7 " gives 7. Empty text or "7a" fails, leaving out at 0.
    out = text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

TPageData::TPageData() {
    // Every frame starts left-aligned at speed 3, the same defaults readPageFile uses for a
    // missing Align or Speed key.
    align.fill(QByteArrayLiteral("L"));
    speed.fill(3);
}

int frameFunction(qint64 value) {
    // -2 gives 0 and 12 gives 9.
    return int(std::clamp<qint64>(value, 0, 9));
}

int frameSpeed(qint64 value) {
    // 0 gives 1 and 7 gives 5.
    return int(std::clamp<qint64>(value, 1, 5));
}

int cellColour(int index) {
    // Unlike the clamps above, any out-of-range colour becomes 3, not the nearest end: 6 and -1
    // both give 3.
    return index >= 0 && index <= 5 ? index : 3;
}

int cellKind(int index) {
    // Any out-of-range kind becomes 0.
    return index >= 0 && index <= 2 ? index : 0;
}

QString frameLocation(int page, const QString& name, int frame) {
    return QStringLiteral("Page %1 (%2), frame %3").arg(page).arg(name).arg(frame);
}

int editorCellWidth(int font) {
    // Cell width for fonts 0 to 6. Any other font gives 0, which adds nothing to a frame's width.
    static const int widths[] = {6, 8, 8, 8, 8, 11, 11};
    return font >= 0 && font < 7 ? widths[font] : 0;
}

int editorCharWidth(int font, int kind) {
    const int cell = editorCellWidth(font);
    // Kind 1 adds one to the cell width and kind 2 doubles it: font 5 gives 11, 12 or 22 for kinds
    // 0, 1 and 2.
    return kind == 1 ? cell + 1 : kind == 2 ? cell * 2 : cell;
}

void writePageFile(const PageFileAccess& file, const QList<TPageData>& pages, int frames) {
    // Without a write callback nothing is written.
    if (!file.write)
        return;
    // Pages beyond kMaxPages are dropped, and Page Count records how many are actually written.
    frames = std::clamp(frames, 1, kMaxFrames);
    const QString system = QStringLiteral("System");
    const auto count = std::min<qsizetype>(pages.size(), kMaxPages);
    // Byte fields are decoded as Windows-1252 text, the counterpart of the encode that
    // readPageFile applies.
    auto bytes = [](const QByteArray& b) {
        return decode(CodePage::Windows1252, b);
    };
    file.write(system, QStringLiteral("Page Count"), QString::number(count));
    for (qsizetype p = 0; p < count; ++p) {
        const TPageData& page = pages.at(p);
        const int n = static_cast<int>(p + 1);
        file.write(system, QStringLiteral("Page%1_NAME").arg(n), page.name);
        file.write(system, QStringLiteral("Page%1_PAUSE").arg(n), QString::number(page.pause));
        // Every page gets every frame section up to frames, even when its text is empty.
        for (int m = 0; m < frames; ++m) {
            const QString s = frameSection(n, m + 1);
            file.write(s, QStringLiteral("Align"), bytes(page.align[m]));
            file.write(s, QStringLiteral("Func"), QString::number(page.func[m]));
            file.write(s, QStringLiteral("Speed"), QString::number(page.speed[m]));
            file.write(s, QStringLiteral("TXT"), bytes(page.text[m]));
            file.write(s, QStringLiteral("FONT"), bytes(page.font[m]));
            file.write(s, QStringLiteral("COLOR"), bytes(page.color[m]));
            file.write(s, QStringLiteral("KIND"), bytes(page.kind[m]));
        }
    }
}

PageFileResult readPageFile(const PageFileAccess& file, int frames) {
    PageFileResult result;
    // Without a read callback the result has no pages and no error.
    if (!file.read)
        return result;
    frames = std::clamp(frames, 1, kMaxFrames);
    const QString system = QStringLiteral("System");
    qint64 count = 0;
    // An unparsable Page Count is not an error; it reads as 0 pages.
    if (!toInteger(file.read(system, QStringLiteral("Page Count"), QStringLiteral("0")), count))
        count = 0;
    // A negative count gives 0 and a larger one gives kMaxPages.
    count = std::clamp<qint64>(count, 0, kMaxPages);
    auto bytes = [](const QString& s) {
        return encode(CodePage::Windows1252, s);
    };
    result.pages.reserve(count);
    for (int n = 1; n <= count; ++n) {
        TPageData page;
        page.name = file.read(system, QStringLiteral("Page%1_NAME").arg(n), QString());
        qint64 v = 0;
        // A missing pause reads as 5. A value outside the int32 range is reported like a
        // non-number.
        const QString pause = file.read(system, QStringLiteral("Page%1_PAUSE").arg(n), "5");
        if (!toInteger(pause, v) || v < INT32_MIN || v > INT32_MAX) {
            result.error = notAnInteger(pause);
            return result;
        }
        page.pause = static_cast<std::int32_t>(v);
        for (int m = 0; m < frames; ++m) {
            const QString s = frameSection(n, m + 1);
            // When hasSection is given and reports the section absent, the frame keeps the
            // TPageData defaults and none of its keys is read. Without hasSection, every frame is
            // read.
            if (file.hasSection && !file.hasSection(s))
                continue; // a new frame's defaults
            const auto note = [&](const QString& what) {
                result.corrections
                    << frameLocation(n, page.name, m + 1) + QStringLiteral(": ") + what;
            };
            page.align[m] = bytes(file.read(s, QStringLiteral("Align"), QStringLiteral("L")));
            // Func and Speed share one parse. target points at the field, and comparing it with
            // &page.func[m] picks the clamp and the message wording.
            for (auto [key, def, target] : {std::tuple{"Func", "0", &page.func[m]},
                                            std::tuple{"Speed", "3", &page.speed[m]}}) {
                const QString text =
                    file.read(s, QString::fromLatin1(key), QString::fromLatin1(def));
                if (!toInteger(text, v)) {
                    result.error = notAnInteger(text);
                    return result;
                }
                const bool isFunc = target == &page.func[m];
                const int in = isFunc ? frameFunction(v) : frameSpeed(v);
                // A clamped value is noted: Speed 9 gives "speed 9 is outside 1 to 5; 5 is used."
                if (in != v)
                    note(QStringLiteral("%1 %2 is outside %3; %4 is used.")
                             .arg(isFunc ? QStringLiteral("function") : QStringLiteral("speed"))
                             .arg(v)
                             .arg(isFunc ? QStringLiteral("0 to 9") : QStringLiteral("1 to 5"))
                             .arg(in));
                *target = static_cast<std::uint8_t>(in);
            }
            page.text[m] = bytes(file.read(s, QStringLiteral("TXT"), QString()));
            page.font[m] = bytes(file.read(s, QStringLiteral("FONT"), QString()));
            page.color[m] = bytes(file.read(s, QStringLiteral("COLOR"), QString()));
            page.kind[m] = bytes(file.read(s, QStringLiteral("KIND"), QString()));
            // Every character needs its three digits. Cells are filled in order: at the first
            // digit that fails, the page keeps the cells before it and shows nothing after.
            for (qsizetype i = 0; i < page.text[m].size() && result.error.isEmpty(); ++i) {
                for (const QByteArray* digits : {&page.font[m], &page.color[m], &page.kind[m]}) {
                    if (i >= digits->size() || digits->at(i) < '0' || digits->at(i) > '9') {
                        result.error = notAnInteger(QString::fromLatin1(digits->mid(i, 1)));
                        for (QByteArray* cut :
                             {&page.text[m], &page.font[m], &page.color[m], &page.kind[m]})
                            cut->truncate(i);
                        break;
                    }
                }
            }
            // Colours and kinds the editor does not list: drawn and sent alike.
            for (auto [digits, isColour] :
                 {std::pair{&page.color[m], true}, std::pair{&page.kind[m], false}}) {
                QByteArray bad;
                int cells = 0;
                for (qsizetype i = 0; i < page.text[m].size() && i < digits->size(); ++i) {
                    // Every digit reached here passed the check above, so d is 0 to 9.
                    const int d = digits->at(i) - '0';
                    const int in = isColour ? cellColour(d) : cellKind(d);
                    if (in == d)
                        continue;
                    if (!bad.contains(digits->at(i)))
                        bad.append(digits->at(i));
                    (*digits)[i] = char('0' + in);
                    ++cells;
                }
                if (cells == 0)
                    continue;
                // Example: colour "7718" on four characters gives bad "78" and cells 3. The note
                // reads "colour 7, 8 (3 characters) are outside 0 to 5; yellow is used."
                std::sort(bad.begin(), bad.end());
                QStringList values;
                for (char c : bad)
                    values << QString(QLatin1Char(c));
                note(QStringLiteral("%1 %2 (%3 %4) %5 outside %6; %7 is used.")
                         .arg(isColour ? QStringLiteral("colour") : QStringLiteral("kind"))
                         .arg(values.join(QStringLiteral(", ")))
                         .arg(cells)
                         .arg(cells == 1 ? QStringLiteral("character")
                                         : QStringLiteral("characters"))
                         .arg(values.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"))
                         .arg(isColour ? QStringLiteral("0 to 5") : QStringLiteral("0 to 2"))
                         .arg(isColour ? QStringLiteral("yellow") : QStringLiteral("normal")));
            }
            // On a digit error the page is appended with the cells kept so far. Reading then
            // stops, and later frames and pages are not read.
            if (!result.error.isEmpty()) {
                result.pages.append(page);
                return result;
            }
        }
        result.pages.append(page);
    }
    return result;
}

PageFileResult readPageFileContent(const QByteArray& content, int frames) {
    // The callbacks capture the snapshot by reference; it lives until readPageFile returns.
    const settings::IniSnapshot snapshot(content);
    return readPageFile(PageFileAccess{[&](const QString& s, const QString& k, const QString& def) {
                                           // the page file's stored format keeps the 200-byte
                                           // buffer's cut
                                           return snapshot.readString(s, k, def,
                                                                      settings::kProfileValueMax);
                                       },
                                       {},
                                       [&](const QString& s) {
                                           // A section counts as present only when it has at least
                                           // one key.
                                           return !snapshot.keys(s).isEmpty();
                                       }},
                        frames);
}

PageFileResult readPageFile(const QString& path, int frames) {
    QFile f(path);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly)) {
        // Read into a buffer of the file's size (readAll grows one to the next power of
        // two: a third more memory for the largest message).
        bytes = QByteArray(f.size(), Qt::Uninitialized);
        // A failed read returns -1, which max turns into an empty buffer. A file that cannot be
        // opened is parsed as empty content: no pages and no error.
        bytes.truncate(std::max<qint64>(f.read(bytes.data(), bytes.size()), 0));
    }
    return readPageFileContent(bytes, frames);
}

namespace {

QList<settings::IniFile::Write> pageFileWrites(const QList<TPageData>& pages, int frames) {
    QList<settings::IniFile::Write> writes;
    // The write callback collects each write in order instead of touching a file, and returns true
    // for each.
    writePageFile(PageFileAccess{{},
                                 [&](const QString& s, const QString& k, const QString& v) {
                                     writes.append({s, k, v});
                                     return true;
                                 },
                                 {}},
                  pages, frames);
    return writes;
}

} // namespace

QByteArray pageFileContent(const QList<TPageData>& pages, int frames) {
    // The writes are applied to empty content, giving the bytes of a whole page file without
    // writing to disk.
    return settings::IniFile::withValues(QByteArray(), pageFileWrites(pages, frames));
}

bool writePageFile(const QString& path, const QList<TPageData>& pages, int frames, QString* error) {
    settings::IniFile file(path);
    // All writes go through one writeAll call. On failure, lastError is passed out when error is
    // non-null.
    if (file.writeAll(pageFileWrites(pages, frames)) != settings::WriteStatus::Ok) {
        if (error)
            *error = file.lastError();
        return false;
    }
    return true;
}

void buildSignText(const QList<TPageData>& pages, const BuildOptions& options,
                   const std::function<void(const QByteArray&)>& sink) {
    const int frames = std::clamp(options.frames, 1, kMaxFrames);
    sink(headerCommand(options.signId));

    // Only the stem of the file name is sent: "/data/news.old.txt" with tx2 false gives
    // "{F,news.old.TXT}".
    const QString base = QFileInfo(options.fileName).fileName();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? base.left(dot) : base;
    sink("{F," + encode(CodePage::Windows1252, stem) + (options.tx2 ? ".TX2" : ".TXT") + "}");

    // The caret codes by index, made once: a page of long lines writes thousands of them.
    static const QByteArray colours[] = {colourCode(0), colourCode(1), colourCode(2),
                                         colourCode(3), colourCode(4), colourCode(5)};
    static const QByteArray kinds[] = {kindCode(0), kindCode(1), kindCode(2)};
    static const QByteArray page_ = "{W}";
    QByteArray t;
    for (const TPageData& page : pages) {
        sink(page_);
        for (int m = 0; m < frames; ++m) {
            // A frame with nothing before its first NUL sends neither a text nor an animation
            // command.
            const QByteArray chars = frameChars(page.text[m]);
            if (chars.isEmpty())
                continue;
            const QByteArray& fontDigits = page.font[m];
            const QByteArray& colourDigits = page.color[m];
            const QByteArray& kindDigits = page.kind[m];
            // w sums each character's editor width from its font and kind digits; it is used only
            // to place the frame. With align "C", width 96 and three font-0, kind-0 characters, w
            // is 18 and x is 39.
            int w = 0;
            for (qsizetype i = 0; i < chars.size(); ++i)
                w += editorCharWidth(digitAt(fontDigits, i), cellKind(digitAt(kindDigits, i)));
            int x = 0;
            // A frame at least as wide as the sign starts at x 0, whatever its alignment.
            if (w < options.width) {
                if (page.align[m] == "C")
                    x = (options.width - w) / 2;
                else if (page.align[m] == "R")
                    x = options.width - w;
            }
            // Frames stack vertically: frame m starts m times height rows down.
            const int y = m * options.height;

            // At most 3 + 3 + 3 + 2 bytes a character (font, colour, kind, escaped character).
            t.resize(32 + chars.size() * 11);
            char* o = t.data();
            const auto put = [&o](const QByteArray& b) {
                std::memcpy(o, b.constData(), std::size_t(b.size()));
                o += b.size();
            };
            put("{T,X=" + zeroPadded(x, 3) + ",Y=" + zeroPadded(y, 3) + ",");
            // The opening codes are always written for the first character. After that a code is
            // written only where the value changes: fonts "001" give ^F0 at the start and ^F1
            // before the third character.
            int font = digitAt(fontDigits, 0);
            int colour = cellColour(digitAt(colourDigits, 0));
            int kind = cellKind(digitAt(kindDigits, 0));
            *o++ = '^';
            *o++ = 'F';
            *o++ = char('0' + font);
            put(colours[colour]);
            put(kinds[kind]);
            for (qsizetype i = 0; i < chars.size(); ++i) {
                if (const int f = digitAt(fontDigits, i); f != font) {
                    font = f;
                    *o++ = '^';
                    *o++ = 'F';
                    *o++ = char('0' + f);
                }
                if (const int c = cellColour(digitAt(colourDigits, i)); c != colour) {
                    colour = c;
                    put(colours[c]);
                }
                if (const int k = cellKind(digitAt(kindDigits, i)); k != kind) {
                    kind = k;
                    put(kinds[k]);
                }
                // As escapeContent writes it.
                const char c = chars.at(i);
                // Each of these five characters is preceded by '/': "a/b" goes out as "a//b".
                if (c == '#' || c == '/' || c == '^' || c == '{' || c == '}')
                    *o++ = '/';
                *o++ = c;
            }
            *o++ = '}';
            // Shrinks t to the bytes actually written before it goes to the sink.
            t.resize(o - t.constData());
            sink(t);
            // The animation command carries the function clamped to 0 to 9, the frame's rows y to
            // y plus height, and the speed clamped to 1 to 5.
            sink("{A," + zeroPadded(frameFunction(page.func[m]), 2) + "," + zeroPadded(y, 3) + "," +
                 zeroPadded(y + options.height, 3) + "," +
                 QByteArray::number(frameSpeed(page.speed[m])) + "}");
        }
        // A hold follows each page only when sendImmediately is set; a negative pause is sent as
        // 0.
        if (options.sendImmediately)
            sink(holdCommand(std::max<std::int32_t>(page.pause, 0)));
    }
    sink("{E}");
}

QList<QByteArray> buildSignText(const QList<TPageData>& pages, const BuildOptions& options) {
    QList<QByteArray> out;
    // Collects every command in the order the sink receives it.
    buildSignText(pages, options, [&out](const QByteArray& command) { out.append(command); });
    return out;
}

} // namespace signtext
