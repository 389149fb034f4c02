/*
 * Reads and writes the suite's shared settings INI through one IniFile. load(), formatCodes(),
 * signTable() and locationNamesAtStart() each take a snapshot and read every key from it, using
 * the struct field as the fallback. save() gathers all System, Modem and sign-table values into
 * one list and hands it to a single writeAll. The date and time codes pass through
 * datetimeformat::applyVersionMark on every read, and load() can write replaced codes straight
 * back through saveFormatCodes(). Free helpers turn a sign-ID cell into a byte, split a Groups
 * cell, and look up a port's device in [Ports].
 */
#include "common/settings/transini.h"

#include "common/platform/paths.h"
#include "common/settings/datetimeformat.h"

namespace settings {

namespace {

const QString kSystem = QStringLiteral("System");
const QString kModem = QStringLiteral("Modem");
const QString kMainMenu = QStringLiteral("Main Menu");

// Section of a 1-based sign-table row: row 3 gives "SIGN 3".
QString signSection(int row) {
    return QStringLiteral("SIGN %1").arg(row);
}

} // namespace

// Text that toLongLong rejects (empty, letters, "12.5") gives 0. A parsed value keeps only its low
// byte, so 300 gives 44 and -1 gives 255.
std::uint8_t signIdByte(const QString& idText) {
    bool ok = false;
    const qlonglong v = idText.trimmed().toLongLong(&ok);
    return ok ? std::uint8_t(v & 0xff) : 0;
}

QStringList groupNamesOf(const QString& groupsCell) {
    QStringList names;
    for (const QString& part : groupsCell.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        // Repeats are tested without regard to case against names already kept, so "North, north"
        // keeps only the first spelling, "North".
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    return names;
}

QString comPortDevice(const QString& portName) {
    // Builds a TransIni at the default path on each call, so the [Ports] lookup sees the file as
    // it is at that moment.
    return platform::comPortDevice(portName, TransIni().configuredPortDevice(portName));
}

TransIni::TransIni() : m_ini(defaultPath()) {}

TransIni::TransIni(const QString& path) : m_ini(path) {}

QString TransIni::defaultPath() {
    return platform::settingsFilePath(QLatin1String(kTransIniName));
}

TransSettings TransIni::load(const QString& programFolder, bool writeBackFormats,
                             bool* formatsReplaced) {
    // All keys read here come from this one snapshot. The format codes and the editor path are
    // read through their own calls, which take a separate snapshot or read the file directly.
    const IniSnapshot snap = m_ini.snapshot();
    TransSettings s;
    // Each read passes the TransSettings default as the fallback, so a missing key leaves the
    // struct's default in place.
    s.comPort = snap.readString(kSystem, QStringLiteral("Com Port"), s.comPort);
    s.dirMode = snap.readInt(kSystem, QStringLiteral("DIR Mode"), s.dirMode);
    s.baudRate = snap.readInt(kSystem, QStringLiteral("Baud Rate"), s.baudRate);
    s.modemVolume = snap.readInt(kModem, QStringLiteral("Modem Volume"), s.modemVolume);
    s.modemSpeakerControl =
        snap.readInt(kModem, QStringLiteral("Modem Speaker Control"), s.modemSpeakerControl);
    s.modemConnectTime =
        snap.readInt(kModem, QStringLiteral("Modem Connect Time"), s.modemConnectTime);
    s.checkDialTone = snap.readBool(kModem, QStringLiteral("Check Dial Tone"), s.checkDialTone);
    s.phoneNumber = snap.readString(kModem, QStringLiteral("Phone Number"));
    const FormatCodes codes = formatCodes();
    s.dateFormat = codes.date;
    s.timeFormat = codes.time;
    // Set before any write, so the caller learns of the replacement even when writeBackFormats is
    // false.
    if (formatsReplaced)
        *formatsReplaced = codes.replaced;
    // The WriteStatus of the write-back is discarded; s still carries the replaced codes either
    // way.
    if (codes.replaced && writeBackFormats)
        saveFormatCodes(codes.date, codes.time);
    s.commKind = snap.readInt(kSystem, QStringLiteral("Communication Kind"), s.commKind);
    s.tcpPort = snap.readInt(kSystem, QStringLiteral("TCP IP Port"), s.tcpPort);
    s.ipAddress = snap.readString(kSystem, QStringLiteral("IP Address"));
    // Defaults to 1 and keeps only the low byte, like signIdByte: a stored 257 gives 1.
    s.signId = std::uint8_t(snap.readInt(kSystem, QStringLiteral("Sign ID"), 1) & 0xff);
    s.location = snap.readInt(kSystem, QStringLiteral("Location"), s.location);
    s.graphicsEditorPath = graphicsEditorPath();
    const int links = snap.readInt(kSystem, QStringLiteral("Group Links"), kDefaultGroupLinks);
    // Out-of-range values fall back to the default instead of being clamped: 0 and 51 both give
    // 16, while 50 stays 50.
    s.groupLinks = links >= 1 && links <= kMaxGroupLinks ? links : kDefaultGroupLinks;
    // A missing Local Path uses programFolder; the result goes through withTrailingSlash in both
    // cases.
    s.localPath = platform::withTrailingSlash(
        snap.readString(kSystem, QStringLiteral("Local Path"), programFolder));
    return s;
}

FormatCodes TransIni::formatCodes() const {
    const IniSnapshot snap = m_ini.snapshot();
    FormatCodes c;
    // A missing code has no marker either, so a new file gets both defaults written.
    c.date = snap.readString(kSystem, QStringLiteral("Date Format"));
    c.time = snap.readString(kSystem, QStringLiteral("Time Format"));
    // applyVersionMark receives both strings and may replace them; its result becomes replaced.
    // Nothing is written from here.
    c.replaced = datetimeformat::applyVersionMark(c.date, c.time);
    return c;
}

QString TransIni::comPort() const {
    // Reads straight from the file, using the same defaults as TransSettings (COM1 and 9600).
    return m_ini.readString(kSystem, QStringLiteral("Com Port"), QStringLiteral("COM1"));
}

std::int32_t TransIni::baudRate() const {
    return m_ini.readInt(kSystem, QStringLiteral("Baud Rate"), 9600);
}

SignTable TransIni::signTable() const {
    const IniSnapshot snap = m_ini.snapshot();
    SignTable t;
    for (int n = 1; n <= kSignTableRows; ++n) {
        // Row n of the file lands at index n-1. Every row is read, even after an empty name, and a
        // missing Sign ID becomes the text "1".
        TSIGN_TBL& row = t[size_t(n - 1)];
        row.name = snap.readString(signSection(n), QStringLiteral("Name"));
        row.ip = snap.readString(signSection(n), QStringLiteral("IP Address"));
        row.id = snap.readString(signSection(n), QStringLiteral("Sign ID"), QStringLiteral("1"));
        row.groups = snap.readString(signSection(n), QStringLiteral("Groups"));
    }
    return t;
}

QStringList TransIni::locationNamesAtStart() const {
    const IniSnapshot snap = m_ini.snapshot();
    QStringList out;
    for (int n = 1; n <= kSignTableRows; ++n) {
        const QString name = snap.readString(signSection(n), QStringLiteral("Name"));
        // Stops at the first empty name, so names after a gap are left out; locationNames() lists
        // them.
        if (name.isEmpty())
            break;
        out << name;
    }
    return out;
}

QStringList TransIni::locationNames(const SignTable& table) {
    QStringList out;
    for (const TSIGN_TBL& row : table)
        if (!row.name.isEmpty())
            out << row.name;
    return out;
}

int TransIni::findLocation(const SignTable& table, const QString& name) {
    for (int i = 0; i < kSignTableRows; ++i)
        if (table[size_t(i)].name == name)
            return i;
    return -1;
}

WriteStatus TransIni::save(const TransSettings& s, const SignTable& table) {
    const auto num = [](int v) {
        return QString::number(v);
    };
    // The order in which Trans writes its keys.
    QList<IniFile::Write> w = {
        {kSystem, QStringLiteral("Com Port"), s.comPort},
        {kSystem, QStringLiteral("DIR Mode"), num(s.dirMode)},
        {kSystem, QStringLiteral("Baud Rate"), num(s.baudRate)},
        {kSystem, QStringLiteral("Location"), num(s.location)},
        {kModem, QStringLiteral("Modem Volume"), num(s.modemVolume)},
        {kModem, QStringLiteral("Modem Speaker Control"), num(s.modemSpeakerControl)},
        {kModem, QStringLiteral("Modem Connect Time"), num(s.modemConnectTime)},
        {kModem, QStringLiteral("Check Dial Tone"), num(s.checkDialTone ? 1 : 0)},
        {kSystem, QStringLiteral("Date Format"), s.dateFormat},
        {kSystem, QStringLiteral("Time Format"), s.timeFormat},
        {kSystem, QStringLiteral("Communication Kind"), num(s.commKind)},
        {kSystem, QStringLiteral("TCP IP Port"), num(s.tcpPort)},
        {kSystem, QStringLiteral("IP Address"), s.ipAddress},
        {kSystem, QStringLiteral("Sign ID"), num(s.signId)},
        {kSystem, QStringLiteral("Local Path"), s.localPath},
    };
    // Keys the Part does not know are written only where they say something or were there
    // already, so a file of a program without groups stays as it was.
    const IniSnapshot snap = m_ini.snapshot();
    // Written when the value is not 16 or the key already exists. A default value in a file
    // without the key therefore adds nothing.
    if (s.groupLinks != kDefaultGroupLinks || snap.hasKey(kSystem, QStringLiteral("Group Links")))
        w.append({kSystem, QStringLiteral("Group Links"), num(s.groupLinks)});
    for (int n = 1; n <= kSignTableRows; ++n) {
        const TSIGN_TBL& row = table[size_t(n - 1)];
        w.append({signSection(n), QStringLiteral("Name"), row.name});
        w.append({signSection(n), QStringLiteral("IP Address"), row.ip});
        // The ID cell is stored as its byte value, so "300" is written as 44 and "abc" as 0.
        w.append({signSection(n), QStringLiteral("Sign ID"), num(signIdByte(row.id))});
        if (!row.groups.isEmpty() || snap.hasKey(signSection(n), QStringLiteral("Groups")))
            w.append({signSection(n), QStringLiteral("Groups"), row.groups});
    }
    // Every value, including each sign-table row, goes out in one writeAll call, in the order of
    // w.
    return m_ini.writeAll(w);
}

WriteStatus TransIni::saveFormatCodes(const QString& dateCode, const QString& timeCode) {
    // Stops at the first failure, so a failed date write leaves the time code unwritten.
    const WriteStatus w = m_ini.writeString(kSystem, QStringLiteral("Date Format"), dateCode);
    if (w != WriteStatus::Ok)
        return w;
    return m_ini.writeString(kSystem, QStringLiteral("Time Format"), timeCode);
}

QString TransIni::graphicsEditorPath() const {
    return m_ini.readString(kMainMenu, QStringLiteral("Program Path"),
                            QLatin1String(kDefaultGraphicsEditor));
}

WriteStatus TransIni::setGraphicsEditorPath(const QString& path) {
    return m_ini.writeString(kMainMenu, QStringLiteral("Program Path"), path);
}

MainMenuFlags TransIni::mainMenuFlags() const {
    MainMenuFlags f;
    // Each flag falls back to the MainMenuFlags default when its key is missing.
    f.graphics = m_ini.readBool(kMainMenu, QStringLiteral("Graphics"), f.graphics);
    f.anx = m_ini.readBool(kMainMenu, QStringLiteral("ANX"), f.anx);
    f.seqSch = m_ini.readBool(kMainMenu, QStringLiteral("SEQ_SCH"), f.seqSch);
    f.multiLine = m_ini.readBool(kMainMenu, QStringLiteral("Multi-Line"), f.multiLine);
    f.score = m_ini.readBool(kMainMenu, QStringLiteral("Score"), f.score);
    f.mendo = m_ini.readBool(kMainMenu, QStringLiteral("Mendo"), f.mendo);
    return f;
}

WriteStatus TransIni::setMainMenuFlags(const MainMenuFlags& f) {
    const std::pair<const char*, bool> keys[] = {
        {"Graphics", f.graphics},    {"ANX", f.anx},     {"SEQ_SCH", f.seqSch},
        {"Multi-Line", f.multiLine}, {"Score", f.score}, {"Mendo", f.mendo}};
    // Writes one key at a time and stops at the first failure, so the keys before it stay written.
    // Unlike save(), this is not a single writeAll.
    for (const auto& [key, value] : keys)
        if (const WriteStatus w = m_ini.writeBool(kMainMenu, QLatin1String(key), value);
            w != WriteStatus::Ok)
            return w;
    return WriteStatus::Ok;
}

QString TransIni::imageFile() const {
    return m_ini.readString(QStringLiteral("Image"), QStringLiteral("File"));
}

WriteStatus TransIni::setImageFile(const QString& path) {
    return m_ini.writeString(QStringLiteral("Image"), QStringLiteral("File"), path);
}

QString TransIni::configuredPortDevice(const QString& portName) const {
    // The port name is trimmed and used as the key: " COM2 " looks up COM2 in [Ports].
    return m_ini.readString(QStringLiteral("Ports"), portName.trimmed());
}

} // namespace settings
