#include "common/platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace platform {

namespace {

QString cleanAbsolute(const QString& p) {
    return QDir::cleanPath(QDir(p).absolutePath());
}

QString envPath(const char* name) {
    const QString v = qEnvironmentVariable(name);
    return v.trimmed().isEmpty() ? QString() : v;
}

QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Characters a short name may not hold besides blanks and dots.
bool forbiddenIn83(QChar c) {
    static const QString bad = QStringLiteral("\"*+,/:;<=>?[\\]|");
    return c.unicode() < 0x20 || c.unicode() > 0x7e || bad.contains(c);
}

// The stem of a long name: up to six cleaned base characters and up to three cleaned
// extension characters, upper case ("Program Files" gives PROGRA and "").
std::pair<QString, QString> stemOf(const QString& name) {
    const auto clean = [](QStringView v) {
        QString out;
        for (QChar c : v) {
            if (c == u' ' || c == u'.')
                continue;
            out += forbiddenIn83(c) ? QChar(u'_') : c.toUpper();
        }
        return out;
    };
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool hasExt = dot > 0;
    QString base = clean(hasExt ? QStringView(name).left(dot) : QStringView(name));
    QString ext = hasExt ? clean(QStringView(name).mid(dot + 1)).left(3) : QString();
    if (base.isEmpty())
        base = QStringLiteral("_");
    return {base, ext};
}

QString numbered(const QString& base, const QString& ext, int n) {
    const QString tail = QLatin1Char('~') + QString::number(n);
    QString s = base.left(8 - tail.size()) + tail;
    if (!ext.isEmpty())
        s += QLatin1Char('.') + ext;
    return s;
}

// Short names of every entry of folder (plus extra, which may not exist yet), keyed by
// the long name.
QHash<QString, QString> shortNames(const QString& folder, const QString& extra) {
    QStringList names = folderEntries(folder);
    if (!extra.isEmpty() && !names.contains(extra)) {
        names << extra;
        std::sort(names.begin(), names.end());
    }
    QHash<QString, QString> out;
    QSet<QString> taken; // upper-case short names in use
    std::map<std::pair<QString, QString>, QStringList> longByStem;
    for (const QString& n : names) {
        if (isValid83(n)) {
            out.insert(n, n.toUpper());
            taken.insert(n.toUpper());
        } else {
            longByStem[stemOf(n)] << n;
        }
    }
    for (const auto& [stem, longs] : longByStem) {
        int n = 1;
        for (const QString& l : longs) {
            QString s;
            do {
                s = numbered(stem.first, stem.second, n++);
            } while (taken.contains(s));
            taken.insert(s);
            out.insert(l, s);
        }
    }
    return out;
}

QStringList splitPath(const QString& path) {
    static const QRegularExpression sep(QStringLiteral("[/\\\\]"));
    return path.split(sep, Qt::SkipEmptyParts);
}

// The entry of folder that name stands for: exact, then without regard to case (first in
// name order), then as a short name. Empty when none.
QString matchEntry(const QString& folder, const QString& name) {
    if (name == u"." || name == u"..")
        return name;
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QStringList entries = folderEntries(folder);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    if (name.size() <= 12 && name.contains(u'~')) {
        const QHash<QString, QString> map = shortNames(folder, QString());
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.value().compare(name, Qt::CaseInsensitive) == 0)
                return it.key();
    }
    return QString();
}

} // namespace

QString settingsFolder() {
    const QString win = envPath("SIGNSUITE_WINDIR");
    if (!win.isEmpty())
        return cleanAbsolute(win);
    const QString xdg = envPath("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return cleanAbsolute(xdg + QStringLiteral("/signsuite"));
    return cleanAbsolute(QDir::homePath() + QStringLiteral("/.config/signsuite"));
}

bool ensureSettingsFolder(QString* error) {
    const QString folder = settingsFolder();
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return true;
    if (error)
        *error = QStringLiteral("Cannot create the settings folder %1.").arg(folder);
    return false;
}

QString settingsFilePath(const QString& fileName) {
    return resolvePath(fileName, settingsFolder());
}

QString workFolder() {
    const QString env = envPath("SIGNSUITE_WORKDIR");
    if (!env.isEmpty())
        return cleanAbsolute(env);
    const QString xdg = envPath("XDG_STATE_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return cleanAbsolute(xdg + QStringLiteral("/signsuite"));
    return cleanAbsolute(QDir::homePath() + QStringLiteral("/.local/state/signsuite"));
}

bool ensureWorkFolder(QString* error) {
    const QString folder = workFolder();
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return true;
    if (error)
        *error = QStringLiteral("Cannot create the work folder %1.").arg(folder);
    return false;
}

QString workFilePath(const QString& fileName) {
    ensureWorkFolder();
    return resolvePath(fileName, workFolder());
}

QString programFolder() {
    const QString env = envPath("SIGNSUITE_PROGDIR");
    if (!env.isEmpty())
        return cleanAbsolute(env);
    if (QCoreApplication::instance())
        return cleanAbsolute(QCoreApplication::applicationDirPath());
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .absolutePath();
}

QString withTrailingSlash(const QString& folder) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + QLatin1Char('/');
}

QString resolvePath(const QString& path, const QString& baseFolder) {
    if (path.isEmpty())
        return path;
    const bool absolute = path.startsWith(u'/') || path.startsWith(u'\\');
    if (!absolute) // the base folder is matched the same way
        return resolvePath(
            (baseFolder.isEmpty() ? QDir::currentPath() : cleanAbsolute(baseFolder)) +
            QLatin1Char('/') + path);
    QString current = QStringLiteral("/");
    const QStringList parts = splitPath(path);
    bool matching = true;
    for (const QString& part : parts) {
        QString name = part;
        if (matching) {
            const QString found = matchEntry(current, part);
            if (found.isEmpty())
                matching = false;
            else
                name = found;
        }
        current = current.endsWith(u'/') ? current + name : current + QLatin1Char('/') + name;
    }
    return QDir::cleanPath(current);
}

bool isValid83(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    const qsizetype dot = name.indexOf(u'.');
    if (dot != name.lastIndexOf(u'.'))
        return false;
    const QStringView base = dot < 0 ? QStringView(name) : QStringView(name).left(dot);
    const QStringView ext = dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
    if (base.isEmpty() || base.size() > 8 || ext.size() > 3 || (dot >= 0 && ext.isEmpty()))
        return false;
    for (QChar c : name)
        if (c != u'.' && (c == u' ' || forbiddenIn83(c)))
            return false;
    return true;
}

QString shortName(const QString& folder, const QString& fileName) {
    if (isValid83(fileName))
        return fileName.toUpper();
    return shortNames(folder, fileName).value(fileName);
}

QString shortPath(const QString& path) {
    const QString resolved = resolvePath(path);
    QString folder = QStringLiteral("/");
    QString out;
    for (const QString& part : splitPath(resolved)) {
        out += QLatin1Char('/') + shortName(folder, part);
        folder = folder.endsWith(u'/') ? folder + part : folder + QLatin1Char('/') + part;
    }
    return out.isEmpty() ? QStringLiteral("/") : out;
}

QString longName(const QString& folder, const QString& shortOrLongName) {
    if (shortOrLongName.isEmpty())
        return QString();
    const QString found = matchEntry(folder, shortOrLongName);
    if (!found.isEmpty() && found != u"." && found != u"..")
        return found;
    const QHash<QString, QString> map = shortNames(folder, QString());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value().compare(shortOrLongName, Qt::CaseInsensitive) == 0)
            return it.key();
    return QString();
}

QString comPortDevice(const QString& portName, const QString& configured) {
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    const QString name = portName.trimmed();
    if (name.startsWith(u'/'))
        return name;
    static const QRegularExpression com(QStringLiteral("^COM([1-9])$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name);
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return name;
}

} // namespace platform
