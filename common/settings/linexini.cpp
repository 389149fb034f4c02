/*
 * Reads and writes the Multi-line Editor's settings record and sign table through IniFile. load
 * takes one snapshot, so every key comes from a single read of the file; each missing key takes
 * the default of a fresh Tsysinfo, and screen values are clamped before they are narrowed. save
 * gathers every key into one batch for writeAll, so the file is stored once. loadAtStart runs load
 * and then save: it forces CRC check to 0 and rewrites the file unless the file existed, held
 * speed 6 and needed no correction. Sign rows live in sections "SIGN 1" to "SIGN 50".
 */
#include "common/settings/linexini.h"

#include "common/platform/paths.h"

#include <algorithm>

namespace settings {

namespace {

// Section of sign row n, counted from 1: n = 3 gives "SIGN 3".
QString signSection(int n) {
    return QStringLiteral("SIGN %1").arg(n);
}

} // namespace

// Built once on first call and only read after that; index 6 gives 9600.
const std::array<std::int32_t, 11>& linexSpeeds() {
    static const std::array<std::int32_t, 11> speeds = {150,  300,   600,   1200,  2400,  4800,
                                                        9600, 19200, 38400, 57600, 115200};
    return speeds;
}

LinexIni::LinexIni() : m_ini(defaultPath()) {}

LinexIni::LinexIni(const QString& path) : m_ini(path) {}

QString LinexIni::defaultPath() {
    return platform::settingsFilePath(QLatin1String(kLinexIniName));
}

void LinexIni::load(Tsysinfo& info, LinexSignTable& table, QStringList* corrections) const {
    const IniSnapshot snap = m_ini.snapshot();
    // A default-built record supplies each missing key's default, so Tsysinfo's initialisers are
    // the only place the defaults are set.
    const Tsysinfo d;
    const auto num = [&snap](const char* sec, const char* key, int def) {
        return snap.readInt(QLatin1String(sec), QLatin1String(key), def);
    };
    info.phoneNumber = snap.readString(QStringLiteral("SYSTEM"), QStringLiteral("PHONE_NUMBER"));
    info.signId = num("Send", "SignID", d.signId);
    info.port = std::int16_t(num("Send", "PORT", d.port));
    info.speed = num("Send", "SPEED", d.speed);
    // Brought into range before they are narrowed, so Frames=300 does not arrive as 44 nor
    // Height=-1 as 65535 (a page of 4 frames would then take over a gigabyte).
    const auto screen = [&](const char* key, int def, int low, int high) {
        const int v = num("Screen", key, def);
        // Height=-1 with range 8 to 256 clamps to 8, and a sentence is added.
        const int in = std::clamp(v, low, high);
        if (in != v && corrections)
            *corrections << QStringLiteral("%1: %2 %3 is outside %4 to %5; %6 is used.")
                                .arg(QLatin1String(kLinexIniName), QLatin1String(key))
                                .arg(v)
                                .arg(low)
                                .arg(high)
                                .arg(in);
        return in;
    };
    info.frames = std::uint8_t(screen("Frames", d.frames, 1, kLinexMaxFrames));
    info.width = std::uint16_t(screen("Width", d.width, kLinexMinWidth, kLinexMaxWidth));
    info.height = std::uint16_t(screen("Height", d.height, kLinexMinHeight, kLinexMaxHeight));
    info.tcp = std::uint8_t(num("Connection", "IS TCP", d.tcp));
    info.crcCheck = num("Connection", "CRC Check", d.crcCheck);
    info.crcWaitMs = num("Connection", "CRC Wait MSec", d.crcWaitMs);
    info.sendImmediately = num("Connection", "Send Immediately", d.sendImmediately);
    // File rows count from 1 and table slots from 0: SIGN 1 fills table[0]. A missing key gives an
    // empty string.
    for (int n = 1; n <= kLinexSignRows; ++n) {
        LinexSignRow& row = table[size_t(n - 1)];
        row.name = snap.readString(signSection(n), QStringLiteral("Name"));
        row.ip = snap.readString(signSection(n), QStringLiteral("IP"));
        row.tel = snap.readString(signSection(n), QStringLiteral("TEL"));
    }
}

WriteStatus LinexIni::save(const Tsysinfo& info, const LinexSignTable& table) {
    const auto entry = [](const char* sec, const char* key, const QString& value) {
        return IniFile::Write{QLatin1String(sec), QLatin1String(key), value};
    };
    // writeAll applies writes in this order, so a file lacking these sections gains them in this
    // order.
    QList<IniFile::Write> w = {
        entry("SYSTEM", "PHONE_NUMBER", info.phoneNumber),
        entry("Send", "SignID", QString::number(info.signId)),
        entry("Send", "PORT", QString::number(info.port)),
        entry("Send", "SPEED", QString::number(info.speed)),
        entry("Screen", "Frames", QString::number(info.frames)),
        entry("Screen", "Width", QString::number(info.width)),
        entry("Screen", "Height", QString::number(info.height)),
        entry("Connection", "IS TCP", QString::number(info.tcp)),
        entry("Connection", "CRC Check", QString::number(info.crcCheck)),
        entry("Connection", "CRC Wait MSec", QString::number(info.crcWaitMs)),
        entry("Connection", "Send Immediately", QString::number(info.sendImmediately)),
    };
    for (int n = 1; n <= kLinexSignRows; ++n) {
        const LinexSignRow& row = table[size_t(n - 1)];
        w.append({signSection(n), QStringLiteral("Name"), row.name});
        w.append({signSection(n), QStringLiteral("IP"), row.ip});
        w.append({signSection(n), QStringLiteral("TEL"), row.tel});
    }
    // Eleven settings plus 50 rows of three keys make 161 writes in one store; a failed store
    // leaves the file as it was.
    return m_ini.writeAll(w);
}

WriteStatus LinexIni::loadAtStart(Tsysinfo& info, LinexSignTable& table, QStringList* corrections) {
    // Checked before anything is written, because a missing file is one of the reasons to write.
    const bool existed = exists();
    QStringList corrected;
    // Corrections are gathered here even when the caller passes null, because whether there are
    // any decides the rewrite.
    load(info, table, &corrected);
    if (corrections)
        *corrections << corrected;
    // Only the record is changed here; on the early return the file keeps whatever CRC Check it
    // held.
    info.crcCheck = 0;
    // Corrected values are written back at once, so they are said at one start only.
    if (existed && info.speed == 6 && corrected.isEmpty())
        return WriteStatus::Ok;
    info.speed = 6;
    return save(info, table);
}

QStringList LinexIni::selectorNames(const LinexSignTable& table) {
    QStringList out;
    for (const LinexSignRow& row : table) {
        // The list stops at the first blank name: rows "A", "", "C" give only "A".
        if (row.name.trimmed().isEmpty())
            break;
        out << row.name;
    }
    return out;
}

} // namespace settings
