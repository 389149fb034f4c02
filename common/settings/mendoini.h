#pragma once
// "MENDO.INI", the Sign Maintenance program's settings, kept in the per-user work folder.
#include "common/settings/inifile.h"

#include <QString>

#include <cstdint>

namespace settings {

inline constexpr const char* kMendoIniName = "MENDO.INI";

struct MendoSettings {
    QString comPort = QStringLiteral("COM1"); // "COM1" or "COM2"
    int signId = 1;                           // 1 to 255
    QString localPath;                        // the program folder when missing
};

class MendoIni {
public:
    // The MENDO.INI of the work folder (matched without regard to case).
    MendoIni();
    explicit MendoIni(const QString& path);

    static QString defaultPath();
    IniFile& file() { return m_ini; }

    // Section System with the defaults; programFolder is the default Local Path (the window
    // passes the stored value through platform::usableLocalFolder before showing it).
    MendoSettings load(const QString& programFolder) const;
    // Writes Com Port, Sign ID and Local Path.
    WriteStatus save(const MendoSettings& s);

    const QString& lastError() const { return m_ini.lastError(); }

private:
    IniFile m_ini;
};

} // namespace settings
