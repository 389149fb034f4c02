#include "common/settings/framixini.h"

#include "common/platform/paths.h"

namespace settings {

namespace {

const QString kSystem = QStringLiteral("System");
const QString kDirectory = QStringLiteral("Directory");
const QString kFont = QStringLiteral("Font");
const QString kColors = QStringLiteral("Colors");

QString colorKey(int entry) {
    return QStringLiteral("Color %1").arg(entry);
}

// Reads a decimal value; a value that is not a number keeps the default and is reported.
struct NumberReader {
    const IniFile& ini;
    QString* badKey;
    int operator()(const QString& section, const char* key, int def) const {
        const QString text = ini.readString(section, QLatin1String(key), QString::number(def));
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (ok)
            return v;
        if (badKey && badKey->isEmpty())
            *badKey = section + QLatin1Char('/') + QLatin1String(key);
        return def;
    }
};

} // namespace

SignSize defaultSignSize(FramixUser user) {
    switch (user) {
    case FramixUser::Gatex:
    case FramixUser::Tallo:
        return {128, 48};
    default:
        return {100, 50};
    }
}

FramixIni::FramixIni() : m_ini(defaultPath()) {}

FramixIni::FramixIni(const QString& path) : m_ini(path) {}

QString FramixIni::defaultPath() {
    return platform::settingsFilePath(QLatin1String(kFramixIniName));
}

FramixSettings FramixIni::load(FramixUser user, QString* badKey) const {
    if (badKey)
        badKey->clear();
    const NumberReader num{m_ini, badKey};
    FramixSettings s;
    const SignSize size = defaultSignSize(user);
    s.signWidth = num(kSystem, "Sign Width", size.width);
    s.signHeight = num(kSystem, "Sign Height", size.height);
    s.runSpeed = num(kSystem, "Run Speed", s.runSpeed);
    s.aviStretch = num(kSystem, "AVI Stretch", s.aviStretch);
    s.lastZoom = num(kSystem, "Last Zoom", s.lastZoom);
    s.dir1 = m_ini.readString(kDirectory, QStringLiteral("DIR1"));
    s.dir2 = m_ini.readString(kDirectory, QStringLiteral("DIR2"));
    s.dir3 = m_ini.readString(kDirectory, QStringLiteral("DIR3"));
    s.lastDir = m_ini.readString(kDirectory, QStringLiteral("Last DIR"));
    s.seqLastDir = m_ini.readString(kDirectory, QStringLiteral("SEQ Last DIR"));
    s.schLastDir = m_ini.readString(kDirectory, QStringLiteral("SCH Last DIR"));
    s.tftL = num(kFont, "TFT L", s.tftL);
    s.tftT = num(kFont, "TFT T", s.tftT);
    s.tftR = num(kFont, "TFT R", s.tftR);
    s.tftB = num(kFont, "TFT B", s.tftB);
    s.windowsFont = num(kFont, "Windows Font", s.windowsFont);
    s.colorKind = num(kColors, "Kind", s.colorKind);
    for (int i = 0; i < kPaletteEntries; ++i)
        s.colors[size_t(i)] = num(kColors, colorKey(i + 1).toLatin1().constData(), 255);
    return s;
}

WriteStatus FramixIni::saveSignSize(int width, int height) {
    WriteStatus w = m_ini.writeInt(kSystem, QStringLiteral("Sign Width"), width);
    if (w == WriteStatus::Ok)
        w = m_ini.writeInt(kSystem, QStringLiteral("Sign Height"), height);
    return w;
}

WriteStatus FramixIni::saveColors(int kind, const std::array<int, kPaletteEntries>& colors) {
    WriteStatus w = m_ini.writeInt(kColors, QStringLiteral("Kind"), kind);
    for (int i = 0; i < kPaletteEntries && w == WriteStatus::Ok; ++i)
        w = m_ini.writeInt(kColors, colorKey(i + 1), colors[size_t(i)]);
    return w;
}

WriteStatus FramixIni::saveSequenceFolders(const QString& seqLastDir, const QString& schLastDir) {
    WriteStatus w = m_ini.writeString(kDirectory, QStringLiteral("SEQ Last DIR"), seqLastDir);
    if (w == WriteStatus::Ok)
        w = m_ini.writeString(kDirectory, QStringLiteral("SCH Last DIR"), schLastDir);
    return w;
}

WriteStatus FramixIni::save(FramixUser user, const FramixSettings& s) {
    const auto fontKeys = [&] {
        const std::pair<const char*, int> keys[] = {{"TFT L", s.tftL},
                                                    {"TFT T", s.tftT},
                                                    {"TFT R", s.tftR},
                                                    {"TFT B", s.tftB},
                                                    {"Windows Font", s.windowsFont}};
        for (const auto& [k, v] : keys)
            if (const WriteStatus w = m_ini.writeInt(kFont, QLatin1String(k), v);
                w != WriteStatus::Ok)
                return w;
        return WriteStatus::Ok;
    };
    switch (user) {
    case FramixUser::Framix: {
        const std::pair<const char*, int> sys[] = {{"Sign Width", s.signWidth},
                                                   {"Sign Height", s.signHeight},
                                                   {"Run Speed", s.runSpeed},
                                                   {"AVI Stretch", s.aviStretch},
                                                   {"Last Zoom", s.lastZoom}};
        for (const auto& [k, v] : sys)
            if (const WriteStatus w = m_ini.writeInt(kSystem, QLatin1String(k), v);
                w != WriteStatus::Ok)
                return w;
        const std::pair<const char*, const QString*> dirs[] = {
            {"DIR1", &s.dir1}, {"DIR2", &s.dir2}, {"DIR3", &s.dir3}, {"Last DIR", &s.lastDir}};
        for (const auto& [k, v] : dirs)
            if (const WriteStatus w = m_ini.writeString(kDirectory, QLatin1String(k), *v);
                w != WriteStatus::Ok)
                return w;
        return fontKeys();
    }
    case FramixUser::Pixlet: {
        WriteStatus w = saveSignSize(s.signWidth, s.signHeight);
        if (w == WriteStatus::Ok)
            w = fontKeys();
        if (w == WriteStatus::Ok)
            w = saveColors(s.colorKind, s.colors);
        return w;
    }
    case FramixUser::Cuedeck:
        return saveSequenceFolders(s.seqLastDir, s.schLastDir);
    case FramixUser::Gatex:
    case FramixUser::Tallo:
        return saveSignSize(s.signWidth, s.signHeight);
    }
    return WriteStatus::Ok;
}

} // namespace settings
