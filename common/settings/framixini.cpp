/*
 * Reads and writes the shared Framix.INI through an IniFile, deciding per program which keys it
 * owns and which sign size it defaults to and accepts. load takes one snapshot and reads every key
 * from it. Numbers go through NumberReader, which falls back to defaults and records the first
 * unreadable key. The sign size is then clamped into the program's range, and each change is noted
 * for correctionNotice. Saving builds lists of section, key and value writes from small helpers
 * and hands each list to a single writeAll call.
 */
#include "common/settings/framixini.h"

#include "common/platform/paths.h"

#include <algorithm>

namespace settings {

namespace {

// Reading and writing use the same section names, so a key that is saved is read back from the
// same section.
const QString kSystem = QStringLiteral("System");
const QString kDirectory = QStringLiteral("Directory");
const QString kFont = QStringLiteral("Font");
const QString kColors = QStringLiteral("Colors");

// Palette keys count from 1: entry 1 gives "Color 1".
QString colorKey(int entry) {
    return QStringLiteral("Color %1").arg(entry);
}

// Reads a decimal value; a value that is not a number keeps the default and is reported.
struct NumberReader {
    const IniSnapshot& ini;
    // May be null. It is set only while it is still empty, so only the first bad key is kept.
    QString* badKey;
    int operator()(const QString& section, const char* key, int def) const {
        // The default goes in as text, so a missing key parses back to def without being reported.
        const QString text = ini.readString(section, QLatin1String(key), QString::number(def));
        bool ok = false;
        // Surrounding blanks are ignored, so " 12 " gives 12, while "12px" or an empty value fails
        // and keeps the default.
        const int v = text.trimmed().toInt(&ok);
        if (ok)
            return v;
        if (badKey && badKey->isEmpty())
            *badKey = section + QLatin1Char('/') + QLatin1String(key);
        return def;
    }
};

} // namespace

// Gatex and Tallo use 128 x 48, and every other program uses 100 x 50; both sizes lie inside every
// range below.
SignSize defaultSignSize(FramixUser user) {
    switch (user) {
    case FramixUser::Gatex:
    case FramixUser::Tallo:
        return {128, 48};
    default:
        return {100, 50};
    }
}

SignSizeRange signSizeRange(FramixUser user) {
    // Only the height limit differs: Tallo allows up to 128, the others up to 256, and every
    // program takes widths from 16 to 512.
    if (user == FramixUser::Tallo)
        return {16, 512, 8, 128};
    return {16, 512, 8, 256};
}

QString signSizeRefusal(FramixUser user, int width, int height) {
    const SignSizeRange r = signSizeRange(user);
    // The width is checked first, so when both values are out of range only the width message is
    // returned.
    if (width < r.minWidth || width > r.maxWidth)
        return QStringLiteral("Width must be between %1 and %2.").arg(r.minWidth).arg(r.maxWidth);
    if (height < r.minHeight || height > r.maxHeight)
        return QStringLiteral("Height must be between %1 and %2.")
            .arg(r.minHeight)
            .arg(r.maxHeight);
    return {};
}

QString correctionNotice(const QStringList& corrected) {
    if (corrected.isEmpty())
        return {};
    return QStringLiteral("%1 holds settings out of range:\n").arg(QLatin1String(kFramixIniName)) +
           corrected.join(QLatin1Char('\n'));
}

namespace {

void bringIntoRange(int& value, int lo, int hi, const char* key, QStringList& corrected) {
    // For example, with 600 in the range 16 to 512, the kept value is 512 and the line reads "Sign
    // Width=600 is outside 16 to 512: 512 is used."
    const int kept = std::clamp(value, lo, hi);
    if (kept == value)
        return;
    corrected << QStringLiteral("%1=%2 is outside %3 to %4: %5 is used.")
                     .arg(QLatin1String(key))
                     .arg(value)
                     .arg(lo)
                     .arg(hi)
                     .arg(kept);
    value = kept;
}

} // namespace

FramixIni::FramixIni() : m_ini(defaultPath()) {}

FramixIni::FramixIni(const QString& path) : m_ini(path) {}

QString FramixIni::defaultPath() {
    return platform::settingsFilePath(QLatin1String(kFramixIniName));
}

FramixSettings FramixIni::load(FramixUser user, QString* badKey) const {
    // All keys come from one reading of the file, so the returned values belong to the same file
    // contents.
    const IniSnapshot snap = m_ini.snapshot();
    // Cleared first, so a key reported by an earlier call does not remain when this file has no
    // bad key.
    if (badKey)
        badKey->clear();
    const NumberReader num{snap, badKey};
    FramixSettings s;
    const SignSize size = defaultSignSize(user);
    s.signWidth = num(kSystem, "Sign Width", size.width);
    s.signHeight = num(kSystem, "Sign Height", size.height);
    const SignSizeRange range = signSizeRange(user);
    // Clamping happens after the read, so both out-of-range numbers and the defaults substituted
    // for bad text end up inside the range.
    bringIntoRange(s.signWidth, range.minWidth, range.maxWidth, "Sign Width", s.corrected);
    bringIntoRange(s.signHeight, range.minHeight, range.maxHeight, "Sign Height", s.corrected);
    // The remaining numbers use the FramixSettings member initializers as their defaults.
    s.runSpeed = num(kSystem, "Run Speed", s.runSpeed);
    s.aviStretch = num(kSystem, "AVI Stretch", s.aviStretch);
    s.lastZoom = num(kSystem, "Last Zoom", s.lastZoom);
    s.dir1 = snap.readString(kDirectory, QStringLiteral("DIR1"));
    s.dir2 = snap.readString(kDirectory, QStringLiteral("DIR2"));
    s.dir3 = snap.readString(kDirectory, QStringLiteral("DIR3"));
    s.lastDir = snap.readString(kDirectory, QStringLiteral("Last DIR"));
    s.seqLastDir = snap.readString(kDirectory, QStringLiteral("SEQ Last DIR"));
    s.schLastDir = snap.readString(kDirectory, QStringLiteral("SCH Last DIR"));
    s.tftL = num(kFont, "TFT L", s.tftL);
    s.tftT = num(kFont, "TFT T", s.tftT);
    s.tftR = num(kFont, "TFT R", s.tftR);
    s.tftB = num(kFont, "TFT B", s.tftB);
    s.windowsFont = num(kFont, "Windows Font", s.windowsFont);
    s.colorKind = num(kColors, "Kind", s.colorKind);
    // Keys "Color 1" to "Color 16" fill indices 0 to 15, each defaulting to 255.
    for (int i = 0; i < kPaletteEntries; ++i)
        s.colors[size_t(i)] = num(kColors, colorKey(i + 1).toLatin1().constData(), 255);
    return s;
}

namespace {

using Writes = QList<IniFile::Write>;

Writes sizeWrites(int width, int height) {
    return {{kSystem, QStringLiteral("Sign Width"), QString::number(width)},
            {kSystem, QStringLiteral("Sign Height"), QString::number(height)}};
}

Writes colorWrites(int kind, const std::array<int, kPaletteEntries>& colors) {
    // The palette kind is written before the sixteen colour keys.
    Writes w{{kColors, QStringLiteral("Kind"), QString::number(kind)}};
    for (int i = 0; i < kPaletteEntries; ++i)
        w.append({kColors, colorKey(i + 1), QString::number(colors[size_t(i)])});
    return w;
}

Writes fontWrites(const FramixSettings& s) {
    return {{kFont, QStringLiteral("TFT L"), QString::number(s.tftL)},
            {kFont, QStringLiteral("TFT T"), QString::number(s.tftT)},
            {kFont, QStringLiteral("TFT R"), QString::number(s.tftR)},
            {kFont, QStringLiteral("TFT B"), QString::number(s.tftB)},
            {kFont, QStringLiteral("Windows Font"), QString::number(s.windowsFont)}};
}

Writes sequenceWrites(const QString& seq, const QString& sch) {
    return {{kDirectory, QStringLiteral("SEQ Last DIR"), seq},
            {kDirectory, QStringLiteral("SCH Last DIR"), sch}};
}

} // namespace

WriteStatus FramixIni::saveSignSize(int width, int height) {
    // Each single-group save is one writeAll, so its keys are written together.
    return m_ini.writeAll(sizeWrites(width, height));
}

WriteStatus FramixIni::saveColors(int kind, const std::array<int, kPaletteEntries>& colors) {
    return m_ini.writeAll(colorWrites(kind, colors));
}

WriteStatus FramixIni::saveSequenceFolders(const QString& seqLastDir, const QString& schLastDir) {
    return m_ini.writeAll(sequenceWrites(seqLastDir, schLastDir));
}

WriteStatus FramixIni::save(FramixUser user, const FramixSettings& s) {
    Writes w;
    // The case chosen decides which keys are written; the other keys in the file are left as they
    // are.
    switch (user) {
    case FramixUser::Framix:
        w = sizeWrites(s.signWidth, s.signHeight);
        w += Writes{{kSystem, QStringLiteral("Run Speed"), QString::number(s.runSpeed)},
                    {kSystem, QStringLiteral("AVI Stretch"), QString::number(s.aviStretch)},
                    {kSystem, QStringLiteral("Last Zoom"), QString::number(s.lastZoom)},
                    {kDirectory, QStringLiteral("DIR1"), s.dir1},
                    {kDirectory, QStringLiteral("DIR2"), s.dir2},
                    {kDirectory, QStringLiteral("DIR3"), s.dir3},
                    {kDirectory, QStringLiteral("Last DIR"), s.lastDir}};
        w += fontWrites(s);
        break;
    case FramixUser::Pixlet:
        // Pixlet's order is sign size, then Font, then Colors.
        w = sizeWrites(s.signWidth, s.signHeight) + fontWrites(s) +
            colorWrites(s.colorKind, s.colors);
        break;
    case FramixUser::Cuedeck:
        w = sequenceWrites(s.seqLastDir, s.schLastDir);
        break;
    case FramixUser::Gatex:
    case FramixUser::Tallo:
        w = sizeWrites(s.signWidth, s.signHeight);
        break;
    }
    // One writeAll for the whole list, so all of a program's keys are stored in one write.
    return m_ini.writeAll(w);
}

} // namespace settings
