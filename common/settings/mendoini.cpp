/*
 * Loads and saves the Sign Maintenance program's three settings in section System. load reads them
 * from one snapshot, with MendoSettings' initialisers as defaults and programFolder as the default
 * Local Path; save writes them one key at a time.
 */
#include "common/settings/mendoini.h"

#include "common/platform/paths.h"

namespace settings {

namespace {
const QString kSystem = QStringLiteral("System");
}

MendoIni::MendoIni() : m_ini(defaultPath()) {}

MendoIni::MendoIni(const QString& path) : m_ini(path) {}

QString MendoIni::defaultPath() {
    return platform::workFilePath(QLatin1String(kMendoIniName));
}

MendoSettings MendoIni::load(const QString& programFolder) const {
    const IniSnapshot snap = m_ini.snapshot();
    MendoSettings s;
    s.comPort = snap.readString(kSystem, QStringLiteral("Com Port"), s.comPort);
    s.signId = snap.readInt(kSystem, QStringLiteral("Sign ID"), s.signId);
    s.localPath = platform::withTrailingSlash(
        snap.readString(kSystem, QStringLiteral("Local Path"), programFolder));
    return s;
}

WriteStatus MendoIni::save(const MendoSettings& s) {
    WriteStatus w = m_ini.writeString(kSystem, QStringLiteral("Com Port"), s.comPort);
    // Each later write runs only after the one before succeeded, so the first failure's status is
    // returned and lastError describes that failure.
    if (w == WriteStatus::Ok)
        w = m_ini.writeInt(kSystem, QStringLiteral("Sign ID"), s.signId);
    if (w == WriteStatus::Ok)
        w = m_ini.writeString(kSystem, QStringLiteral("Local Path"), s.localPath);
    return w;
}

} // namespace settings
