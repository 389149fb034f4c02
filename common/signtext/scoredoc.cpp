/*
 * Keeps the score document in memory and moves it between an INI-structured score file, score sign
 * text and the sign's character set. Loading parses the bytes once through an IniSnapshot and
 * needs a "Frame" section. It then resets the fields and reads sections "TEXT 0" to "TEXT 19",
 * clamping or correcting values that are out of range. Saving builds a list of key writes over
 * empty content and stores the result whole. Export goes through signFields, which encodes each
 * text as CP437, to exportScore. Import goes through importScore and decodes CP437. Both load and
 * import end with refreshMarkers.
 */
#include "common/signtext/scoredoc.h"

#include "common/settings/inifile.h"
#include "common/signtext/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace signtext {

namespace {

const QString kFrame = QStringLiteral("Frame");

// Sections are numbered from 0, so field 1 lives in "TEXT 0", while captions count from 1.
QString sectionOf(int index) {
    return QStringLiteral("TEXT ") + QString::number(index);
}

// A number as the score file stores it: decimal (or "$"/"0x" hexadecimal) after optional
// blanks and sign; anything else, or a value past 32 bits, reads as def.
std::int64_t readNumber(const settings::IniSnapshot& ini, const QString& section,
                        const QString& key, std::int64_t def) {
    QString v = ini.readString(section, key).trimmed();
    if (v.isEmpty())
        return def;
    bool negative = false;
    // The sign comes before any hexadecimal prefix. Example: " -$1F" reads as -31.
    if (v.startsWith(QLatin1Char('-')) || v.startsWith(QLatin1Char('+'))) {
        negative = v.startsWith(QLatin1Char('-'));
        v.remove(0, 1);
    }
    int base = 10;
    if (v.startsWith(QLatin1Char('$'))) {
        base = 16;
        v.remove(0, 1);
    } else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        v.remove(0, 2);
    }
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok, base);
    // Rejects a blank between the sign or prefix and the digits (such as "- 5") and a sign or
    // prefix with nothing after it.
    if (!ok || v.isEmpty() || v.front().isSpace())
        return def;
    const qlonglong value = negative ? -n : n;
    // Example: 4294967296 does not fit in 32 bits, so def is returned.
    if (value < INT32_MIN || value > INT32_MAX)
        return def;
    return value;
}

int readInt(const settings::IniSnapshot& ini, const QString& section, const QString& key, int def) {
    // Narrowing is exact, because readNumber only returns values inside the 32-bit range or def.
    return int(readNumber(ini, section, key, def));
}

// Place, font, colour and kind, the same in the editor's field and the sign text's.
template <class From, class To> void copyLook(const From& from, To& to) {
    to.x = from.x;
    to.y = from.y;
    to.font = from.font;
    to.colour = from.colour;
    to.kind = from.kind;
}

bool hasFrame(const settings::IniSnapshot& ini) {
    const QStringList sections = ini.sections();
    // Names are trimmed and compared without case, so a section written as " frame " counts.
    return std::any_of(sections.begin(), sections.end(), [](const QString& s) {
        return s.trimmed().compare(kFrame, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

QString defaultScoreCaption(int number) {
    return QStringLiteral("TEXT ") + QString::number(number);
}

QString scoreMarkerText(int textType) {
    // Any int is cast. Values outside the enum match no case and give an empty string.
    switch (ScoreTextType(textType)) {
    case ScoreTextType::ShowTime:
        return QStringLiteral("Show Time");
    case ScoreTextType::ShowDate:
        return QStringLiteral("Show Date");
    case ScoreTextType::ShowDateTime:
        return QStringLiteral("Show Date & Time");
    case ScoreTextType::Celsius:
        return QStringLiteral("Show Celsius");
    case ScoreTextType::Fahrenheit:
        return QStringLiteral("Show Fahrenheit");
    case ScoreTextType::String:
    case ScoreTextType::Number:
        break;
    }
    return QString();
}

bool isScoreFile(const QByteArray& bytes) {
    // The same test loadBytes uses to reject a file as FormatError.
    return hasFrame(settings::IniSnapshot(bytes));
}

QString withScoreExtension(const QString& path) {
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    // A dot at position 0 does not count as an extension. ".hidden" becomes ".hidden.SCR", and
    // "C:/x/msg.txt" becomes "C:/x/msg.SCR".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    // The folder is the path without its file-name part, so the separator style is kept as given.
    const QString folder = path.left(path.size() - name.size());
    return folder + stem + QStringLiteral(".SCR");
}

ScoreDocument::ScoreDocument() {
    clearFields();
}

void ScoreDocument::clearFields() {
    for (int i = 0; i < kScoreFields; ++i) {
        fields[i] = ScoreDocField();
        fields[i].caption = defaultScoreCaption(i + 1);
    }
}

void ScoreDocument::refreshMarkers() {
    // Fields of type String or Number keep their text.
    for (ScoreDocField& f : fields) {
        const QString marker = scoreMarkerText(f.textType);
        if (!marker.isEmpty())
            f.text = marker;
    }
}

QString ScoreDocument::lostInFile() const {
    QString all;
    // Captions are checked too, because the score file stores them next to the texts.
    for (const ScoreDocField& f : fields)
        all += f.text + f.caption;
    return unmappable(CodePage::Windows1252, all);
}

QString ScoreDocument::lostOnSign() const {
    QString all;
    // Only texts count here, because captions are never sent to the sign.
    for (const ScoreDocField& f : fields)
        all += f.text;
    return unmappable(CodePage::Cp437, all);
}

QByteArray ScoreDocument::oemText(int index) const {
    // The cut is made on the encoded bytes.
    return encode(CodePage::Cp437, fields[index].text).left(kScoreTextMax);
}

QList<ScoreField> ScoreDocument::signFields() const {
    QList<ScoreField> out;
    out.reserve(kScoreFields);
    // Returns all kScoreFields fields, empty ones included; exportScore drops the empty ones.
    for (int i = 0; i < kScoreFields; ++i) {
        const ScoreDocField& d = fields[i];
        ScoreField f;
        f.oemText = oemText(i);
        copyLook(d, f);
        f.textType = ScoreTextType(d.textType);
        out.append(f);
    }
    return out;
}

ScoreLoadStatus ScoreDocument::load(const QString& path) {
    QFile file(path);
    // When the file cannot be opened, the document is not touched.
    if (!file.open(QIODevice::ReadOnly))
        return ScoreLoadStatus::OpenError;
    return loadBytes(file.readAll());
}

ScoreLoadStatus ScoreDocument::loadBytes(const QByteArray& bytes) {
    const settings::IniSnapshot ini(bytes);
    if (!hasFrame(ini))
        return ScoreLoadStatus::FormatError;
    // Cleared only after the Frame check, so a rejected file leaves the document unchanged.
    clearFields();
    corrected.clear();
    // Missing or unreadable gives 1; for example, 150 becomes 99 and 0 becomes 1.
    signId = int(std::clamp<std::int64_t>(readNumber(ini, kFrame, QStringLiteral("Sign ID"), 1), 1,
                                          kScoreSignIdMax));
    // Example: a display time of 0 becomes 1, and 9000000 becomes kMaxDisplayTime.
    displayTime = std::clamp<std::int64_t>(
        readNumber(ini, kFrame, QStringLiteral("Display time"), 1), 1, kMaxDisplayTime);
    for (int i = 0; i < kScoreFields; ++i) {
        const QString s = sectionOf(i);
        ScoreDocField& f = fields[i];
        f.text = ini.readString(s, QStringLiteral("String"));
        f.caption = ini.readString(s, QStringLiteral("Button Caption"), defaultScoreCaption(i + 1));
        f.x = readInt(ini, s, QStringLiteral("X axis"), 0);
        f.y = readInt(ini, s, QStringLiteral("Y axis"), 0);
        f.font = readInt(ini, s, QStringLiteral("Font"), 0);
        f.colour = readInt(ini, s, QStringLiteral("Color"), 0);
        f.kind = readInt(ini, s, QStringLiteral("Font Type"), 0);
        f.textType = readInt(ini, s, QStringLiteral("Text Type"), 0);
        // Font, colour, kind and coordinates are kept as read. Only the text type is corrected
        // here.
        if (f.textType < 0 || f.textType > int(ScoreTextType::Fahrenheit)) {
            // Shown and sent alike: the preview would draw the text and the export drop it.
            corrected << QStringLiteral("Text %1: Text Type %2 is not one of 0 to 6; it is read "
                                        "as String (0).")
                             .arg(i + 1)
                             .arg(f.textType);
            f.textType = int(ScoreTextType::String);
        }
    }
    refreshMarkers();
    return ScoreLoadStatus::Ok;
}

QByteArray ScoreDocument::fileBytes() const {
    // Frame keys come first, then each section's keys in the order load reads them.
    QList<settings::IniFile::Write> w;
    w.append({kFrame, QStringLiteral("Sign ID"), QString::number(signId)});
    w.append({kFrame, QStringLiteral("Display time"), QString::number(displayTime)});
    for (int i = 0; i < kScoreFields; ++i) {
        const QString s = sectionOf(i);
        const ScoreDocField& f = fields[i];
        w.append({s, QStringLiteral("String"), f.text});
        w.append({s, QStringLiteral("Button Caption"), f.caption});
        w.append({s, QStringLiteral("X axis"), QString::number(f.x)});
        w.append({s, QStringLiteral("Y axis"), QString::number(f.y)});
        w.append({s, QStringLiteral("Font"), QString::number(f.font)});
        w.append({s, QStringLiteral("Color"), QString::number(f.colour)});
        w.append({s, QStringLiteral("Font Type"), QString::number(f.kind)});
        w.append({s, QStringLiteral("Text Type"), QString::number(f.textType)});
    }
    // Starts from empty content, so keys or sections of the old file that the document does not
    // hold are not written again.
    return settings::IniFile::withValues(QByteArray(), w);
}

ScoreFileResult ScoreDocument::save(const QString& path) const {
    const QByteArray bytes = fileBytes();
    const auto failed = [&path](const QString& why) {
        return ScoreFileResult{false,
                               QStringLiteral("Cannot write the score file %1: %2").arg(path, why)};
    };
    const QFileInfo info(path);
    // A path that exists but is not a regular file cannot be replaced through a temporary file, so
    // it is written directly.
    if (info.exists() && !info.isFile()) {
        // A pipe or a terminal ("/dev/stdout"): written straight through, never read.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
            return failed(out.errorString());
        return {};
    }
    // Gives a plain reason before QSaveFile tries the write.
    if (info.exists() && !info.isWritable())
        return failed(QStringLiteral("it is read-only."));
    // The document is the whole file: what another score held there is replaced, and a
    // failed write leaves that file as it was.
    QSaveFile out(path);
    // Nothing replaces the target until commit succeeds.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return failed(out.errorString());
    return {};
}

QByteArray ScoreDocument::exportText() const {
    return exportScore(signId, displayTime, signFields());
}

ScoreImportStatus ScoreDocument::importText(const QByteArray& bytes) {
    const ScoreImport r = importScore(bytes);
    // On a format error, only the sign ID changes. The fields and display time stay as they were.
    if (r.status != ScoreImportStatus::Ok) {
        signId = 1;
        return r.status;
    }
    signId = r.signId;
    // With no readable hold in the text, the current display time is kept.
    if (r.hasDisplayTime)
        displayTime = r.displayTime;
    // Captions go back to their defaults, because sign text carries none.
    clearFields();
    for (int i = 0; i < r.fields.size() && i < kScoreFields; ++i) {
        const ScoreField& in = r.fields[i];
        ScoreDocField& f = fields[i];
        f.text = decode(CodePage::Cp437, in.oemText);
        copyLook(in, f);
        f.textType = int(in.textType);
    }
    refreshMarkers();
    return ScoreImportStatus::Ok;
}

} // namespace signtext
