#pragma once
// "LINEX.INI", the Multi-line Editor's settings file: the settings record and its 50-row
// sign table of names, addresses and telephone numbers.
#include "common/settings/inifile.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace settings {

inline constexpr const char* kLinexIniName = "LINEX.INI";
inline constexpr int kLinexSignRows = 50;
// Frames per page that a page record can hold.
inline constexpr int kLinexMaxFrames = 100;
// Sign width and frame height: the player's screen, to which Preview hands them.
inline constexpr int kLinexMinWidth = 16;
inline constexpr int kLinexMaxWidth = 512;
inline constexpr int kLinexMinHeight = 8;
inline constexpr int kLinexMaxHeight = 256;

// The settings record, with the defaults used for missing keys.
struct Tsysinfo {
    std::int32_t crcCheck = 0;
    std::int32_t crcWaitMs = 1000;
    std::int32_t sendImmediately = 1;
    std::uint8_t tcp = 1; // 0 serial, 1 TCP/IP
    std::int32_t signId = 0;
    std::int16_t port = 0;  // 0 = COM1 .. 3 = COM4
    std::int32_t speed = 6; // index into linexSpeeds()
    std::uint8_t frames = 4;
    std::uint16_t width = 288;
    std::uint16_t height = 16;
    QString phoneNumber;
};

// One entry of the sign table (section "SIGN n": "Name", "IP", "TEL").
struct LinexSignRow {
    QString name;
    QString ip;
    QString tel;
};
using LinexSignTable = std::array<LinexSignRow, kLinexSignRows>;

// The speed table: index to bits per second (0: 150 .. 6: 9600 .. 10: 115200).
const std::array<std::int32_t, 11>& linexSpeeds();

class LinexIni {
public:
    // The LINEX.INI of the settings folder (matched without regard to case).
    LinexIni();
    explicit LinexIni(const QString& path);

    static QString defaultPath();
    IniFile& file() { return m_ini; }
    bool exists() const { return m_ini.exists(); }

    // Every key with its default. Frames, Width and Height are brought into their ranges
    // (1-100, 16-512, 8-256); each value corrected adds a sentence to *corrections
    // ("LINEX.INI: Height -1 is outside 8 to 256; 8 is used.").
    void load(Tsysinfo& info, LinexSignTable& table, QStringList* corrections = nullptr) const;
    // Every key in the file's order: SYSTEM, Send, Screen, Connection, then SIGN 1..50.
    WriteStatus save(const Tsysinfo& info, const LinexSignTable& table);
    // Start-up: load, CRC check forced to 0, and the file written when it did not exist, the
    // speed read was not 6 (then set to 6: every start begins at 9600 bit/s) or a screen
    // value had to be corrected.
    WriteStatus loadAtStart(Tsysinfo& info, LinexSignTable& table,
                            QStringList* corrections = nullptr);
    // The sign selector's names: entries 1, 2, ... up to the first name that is empty or
    // blanks only.
    static QStringList selectorNames(const LinexSignTable& table);

    const QString& lastError() const { return m_ini.lastError(); }

private:
    IniFile m_ini;
};

} // namespace settings
