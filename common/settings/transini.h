#pragma once
// "TRANS.INI", the suite's shared communication settings file: every key with its default,
// the format-marker rule, the 50-row sign table and the few keys other programs keep in it.
#include "common/settings/inifile.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace settings {

inline constexpr const char* kTransIniName = "TRANS.INI";
inline constexpr int kSignTableRows = 50;
inline constexpr const char* kDefaultGraphicsEditor = "Pixlet.exe";
// The group every sign of the table belongs to; no row can name it.
inline constexpr const char* kAllSignsGroup = "All signs";
// How many signs a group command reaches at once over TCP/IP (System / Group Links).
inline constexpr int kDefaultGroupLinks = 16;
inline constexpr int kMaxGroupLinks = 50;

// One row of the sign table as the Setup grid holds it (section "SIGN n"): the ID is kept as
// the text of the grid cell; signIdByte() turns it into the one-byte sign ID.
struct TSIGN_TBL {
    QString name;
    QString ip;
    QString id = QStringLiteral("1");
    QString groups; // key "Groups": group names separated by commas
};
using SignTable = std::array<TSIGN_TBL, kSignTableRows>;

// The System and Modem keys and the Graphics Editor path, as Trans holds them.
struct TransSettings {
    QString comPort = QStringLiteral("COM1");
    std::int32_t baudRate = 9600;
    int dirMode = 0;  // 0 Normal, 1 Debug
    int commKind = 0; // 0 RS232, 1 TCP/IP
    int tcpPort = 3001;
    QString ipAddress;
    std::uint8_t signId = 1;
    int location = 0;
    QString dateFormat = QStringLiteral("M-D-YY!V40");
    QString timeFormat = QStringLiteral("h:mm!12!AM!V40");
    QString localPath; // ends in "/"; the program folder when missing
    int modemVolume = 1;
    int modemSpeakerControl = 1;
    int modemConnectTime = 60;
    bool checkDialTone = true;
    QString phoneNumber;
    QString graphicsEditorPath = QStringLiteral("Pixlet.exe");
    int groupLinks = kDefaultGroupLinks; // 1 to kMaxGroupLinks
};

// The launcher's tool flags in section "Main Menu".
struct MainMenuFlags {
    bool graphics = true;
    bool anx = true;
    bool seqSch = true;
    bool multiLine = false;
    bool score = false;
    bool mendo = false;
};

// The two format codes after the format-marker rule.
struct FormatCodes {
    QString date;
    QString time;
    bool replaced = false; // true when either lacked "!V40" and both became the defaults
};

// The sign ID of a text as the sign table stores it: the decimal number kept in one byte
// (300 gives 44, 256 gives 0); text that is not a number gives 0.
std::uint8_t signIdByte(const QString& idText);

// The group names of a Groups cell: split at commas, blanks around each name dropped, empty
// names left out, a name repeated (without regard to case) kept once.
QStringList groupNamesOf(const QString& groupsCell);

// The device for a port name ("COM1".."COM5"): TRANS.INI [Ports] in the settings folder,
// else /dev/ttyS0../dev/ttyS4.
QString comPortDevice(const QString& portName);

class TransIni {
public:
    // The TRANS.INI of the settings folder (matched without regard to case).
    TransIni();
    explicit TransIni(const QString& path);

    static QString defaultPath();
    IniFile& file() { return m_ini; }
    const IniFile& file() const { return m_ini; }
    bool exists() const { return m_ini.exists(); }

    // Trans at start: every System and Modem key, the Graphics Editor path, and the
    // format-marker rule; when the rule fires and writeBackFormats is set, the two default
    // codes are written at once. programFolder is the default Local Path.
    TransSettings load(const QString& programFolder, bool writeBackFormats = true,
                       bool* formatsReplaced = nullptr);
    // The two format codes with the format-marker rule applied in memory only (Tallo, Reelo).
    FormatCodes formatCodes() const;
    // Com Port and Baud Rate as last saved (also what Tallo reads).
    QString comPort() const;
    std::int32_t baudRate() const;

    // The 50 rows of the sign table (Name, IP Address, Sign ID as text with default "1").
    SignTable signTable() const;
    // The location list at start: the names of rows 1, 2, ... up to the first empty name.
    QStringList locationNamesAtStart() const;
    // The location list after a save: every non-empty name in row order (gaps skipped).
    static QStringList locationNames(const SignTable& table);
    // The row whose name equals name (first match), or -1.
    static int findLocation(const SignTable& table, const QString& name);

    // Trans's save: the System and Modem keys in their order, then every sign-table row
    // with the ID written as signIdByte(). Stored at once: a failure changes nothing.
    WriteStatus save(const TransSettings& s, const SignTable& table);
    // Only the two format codes (after the format-marker rule fired).
    WriteStatus saveFormatCodes(const QString& dateCode, const QString& timeCode);

    // Main Menu / Program Path, default "Pixlet.exe".
    QString graphicsEditorPath() const;
    WriteStatus setGraphicsEditorPath(const QString& path);
    MainMenuFlags mainMenuFlags() const;
    WriteStatus setMainMenuFlags(const MainMenuFlags& flags);
    // Image / File: the score file Tallo used last.
    QString imageFile() const;
    WriteStatus setImageFile(const QString& path);

    // The device configured in [Ports] for portName, or empty.
    QString configuredPortDevice(const QString& portName) const;

    const QString& lastError() const { return m_ini.lastError(); }

private:
    IniFile m_ini;
};

} // namespace settings
