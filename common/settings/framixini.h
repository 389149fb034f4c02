#pragma once
// "Framix.INI": the sign matrix size, sign-font margins, the Windows-font switch, the
// Graphics Editor's palette and the editors' last folders. Each program reads and writes
// only its own keys; the sign size defaults differ by program.
#include "common/settings/inifile.h"

#include <QString>
#include <QStringList>

#include <array>

namespace settings {

inline constexpr const char* kFramixIniName = "Framix.INI";
inline constexpr int kPaletteEntries = 16;

// Which program is reading: decides the sign-size defaults (100 x 50 in the editors,
// 128 x 48 in the launcher and the score editor).
enum class FramixUser { Framix, Pixlet, Cuedeck, Gatex, Tallo };

struct FramixSettings {
    // System
    int signWidth = 100;
    int signHeight = 50;
    int runSpeed = 1;
    int aviStretch = 1; // 0 crop, 1 stretch
    int lastZoom = 2;   // 1..8
    // Directory
    QString dir1, dir2, dir3;
    QString lastDir;
    QString seqLastDir;
    QString schLastDir;
    // Font
    int tftL = 0, tftT = 0, tftR = 1, tftB = 0;
    int windowsFont = 0; // 1 = offer Windows fonts
    // Colors
    int colorKind = 2;
    std::array<int, kPaletteEntries> colors = {255, 255, 255, 255, 255, 255, 255, 255,
                                               255, 255, 255, 255, 255, 255, 255, 255};
    // Values the file held out of range, brought into it on reading, one line each; empty
    // when nothing needed it. A program says these once (correctionNotice).
    QStringList corrected;
};

// The sign size defaults of a program: {width, height}.
struct SignSize {
    int width;
    int height;
};
SignSize defaultSignSize(FramixUser user);

// The sign sizes a program takes, from its Setup and from the file: the launcher's 16-512 x
// 8-256 (the player's screen) for the editors and the launcher, 16-512 x 8-128 for the score
// editor.
struct SignSizeRange {
    int minWidth, maxWidth, minHeight, maxHeight;
};
SignSizeRange signSizeRange(FramixUser user);
// Setup input checked against the range: empty when both fit, otherwise the refusal naming
// the range ("Width must be between 16 and 512.").
QString signSizeRefusal(FramixUser user, int width, int height);
// The one message about values brought into range, or empty when there were none.
QString correctionNotice(const QStringList& corrected);

class FramixIni {
public:
    // The Framix.INI of the settings folder (matched without regard to case).
    FramixIni();
    explicit FramixIni(const QString& path);

    static QString defaultPath();
    IniFile& file() { return m_ini; }
    bool exists() const { return m_ini.exists(); }

    // Every key with the defaults of user. A value that is not a number reads as its
    // default; *badKey (when given) names the first such key. A sign size outside user's
    // range is brought into it and listed in corrected.
    FramixSettings load(FramixUser user, QString* badKey = nullptr) const;

    // Writes the keys user owns, in table order: Framix its System, Directory and Font keys;
    // Pixlet the sign size, Font keys and Colors; Cuedeck the two SEQ/SCH folders; Gatex and
    // Tallo the sign size. Stored at once: a failure changes nothing.
    WriteStatus save(FramixUser user, const FramixSettings& s);
    // Single groups, for programs that write at other moments.
    WriteStatus saveSignSize(int width, int height);
    WriteStatus saveColors(int kind, const std::array<int, kPaletteEntries>& colors);
    WriteStatus saveSequenceFolders(const QString& seqLastDir, const QString& schLastDir);

    const QString& lastError() const { return m_ini.lastError(); }

private:
    IniFile m_ini;
};

} // namespace settings
