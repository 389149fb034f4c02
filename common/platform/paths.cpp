/*
 * Works out the suite's folders and maps paths between the long names on disk and the short 8.3
 * names a sign sees. resolvePath walks an absolute path from the root, matching each part through
 * matchEntry exactly, then without regard to case, then as a stored short name. Once a part is not
 * found it keeps the rest as written. Short names that are not already valid 8.3 come from
 * aliasOf, which reads and rewrites a per-user alias store under a lock file, so an alias once
 * given stays with its file; entryWithAlias reads the same store the other way for longName. The
 * folder functions take an environment variable first and otherwise fall back to a fixed place.
 */
#include "common/platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString cleanAbsolute(const QString& p) {
    return QDir::cleanPath(QDir(p).absolutePath());
}

QString envPath(const char* name) {
    const QString v = qEnvironmentVariable(name);
    // A value of blanks only counts as unset, but a value with blanks around it is returned
    // unchanged.
    return v.trimmed().isEmpty() ? QString() : v;
}

QStringList folderEntries(const QString& folder) {
    // Hidden and system entries count too, and the list is sorted by name, so the case-blind match
    // in matchEntry takes the first in name order.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Characters a short name may not hold besides blanks and dots.
bool forbiddenIn83(QChar c) {
    static const QString bad = QStringLiteral("\"*+,/:;<=>?[\\]|");
    // Anything outside printable ASCII is forbidden, so a non-ASCII letter becomes '_' in a stem
    // and makes a name invalid as 8.3.
    return c.unicode() < 0x20 || c.unicode() > 0x7e || bad.contains(c);
}

// The stem of a long name: up to six cleaned base characters and up to three cleaned
// extension characters, upper case ("Program Files" gives PROGRA and "").
std::pair<QString, QString> stemOf(const QString& name) {
    const auto clean = [](QStringView v) {
        QString out;
        for (QChar c : v) {
            // Blanks and dots are dropped, not replaced: "my file.v2.txt" gives base "MYFILEV2"
            // and extension "TXT", which numbered turns into "MYFILE~1.TXT".
            if (c == u' ' || c == u'.')
                continue;
            out += forbiddenIn83(c) ? QChar(u'_') : c.toUpper();
        }
        return out;
    };
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at the start is not an extension: ".profile" gives base "PROFILE" and no extension.
    const bool hasExt = dot > 0;
    QString base = clean(hasExt ? QStringView(name).left(dot) : QStringView(name));
    QString ext = hasExt ? clean(QStringView(name).mid(dot + 1)).left(3) : QString();
    // A name of only blanks and dots still gets the base "_".
    if (base.isEmpty())
        base = QStringLiteral("_");
    return {base, ext};
}

QString numbered(const QString& base, const QString& ext, int n) {
    const QString tail = QLatin1Char('~') + QString::number(n);
    // The base shrinks as the number grows: with base "PROGRAMFILES", n = 1 gives "PROGRA~1" and n
    // = 10 gives "PROGR~10".
    QString s = base.left(8 - tail.size()) + tail;
    if (!ext.isEmpty())
        s += QLatin1Char('.') + ext;
    return s;
}

// The per-user alias store: one record per long file name that has been given a short name,
// "ALIAS<TAB>absolute long path" a line. An alias is given once and kept, as a file system
// with stored short names keeps it, so a neighbour of the same stem never moves it.
struct AliasRecord {
    QString alias; // upper case
    QString path;  // absolute, as the file system spells it
};

QString aliasStorePath() {
    return settingsFolder() + QStringLiteral("/short-names.txt");
}

QList<AliasRecord> loadAliases() {
    QList<AliasRecord> out;
    QFile f(aliasStorePath());
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Lines with no tab or an empty alias, with an alias that is not valid 8.3, or with a path
    // that is not absolute are skipped; aliases are upper-cased on load.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        if (raw.isEmpty() || raw.startsWith('#'))
            continue;
        const qsizetype tab = raw.indexOf('\t');
        if (tab <= 0)
            continue;
        AliasRecord r{QString::fromUtf8(raw.left(tab)).toUpper(),
                      QString::fromUtf8(raw.mid(tab + 1))};
        if (isValid83(r.alias) && r.path.startsWith(u'/'))
            out << r;
    }
    return out;
}

bool saveAliases(const QList<AliasRecord>& records) {
    if (!ensureSettingsFolder())
        return false;
    QByteArray bytes = "# Short (8.3) names given to long file names: ALIAS<TAB>full path\n";
    for (const AliasRecord& r : records)
        bytes += r.alias.toUtf8() + '\t' + r.path.toUtf8() + '\n';
    // QSaveFile writes to a temporary file and replaces the store only on commit, so a failed
    // write leaves the previous store whole.
    QSaveFile f(aliasStorePath());
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // A path with its only slash at the start, or with no slash, has "/" as its parent.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString childOf(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + QLatin1Char('/') + name;
}

// The first free "STEM~N.EXT" for name in folder: numbers taken by the folder's own 8.3
// names and by the aliases its other files hold are skipped.
QString freeAlias(const QString& folder, const QString& name, const QList<AliasRecord>& records,
                  const QString& self) {
    QSet<QString> taken;
    // Only entries on disk that are already valid 8.3 take a number, such as an existing
    // "PROGRA~1".
    for (const QString& e : folderEntries(folder))
        if (isValid83(e))
            taken.insert(e.toUpper());
    for (const AliasRecord& r : records)
        if (r.path != self && parentOf(r.path) == folder)
            taken.insert(r.alias);
    const auto [base, ext] = stemOf(name);
    for (int n = 1;; ++n) {
        const QString s = numbered(base, ext, n);
        if (!taken.contains(s))
            return s;
    }
}

// The alias of the long name in folder (a resolved absolute folder): the stored one, else a
// new one, stored when the file exists (records of the folder's files that are gone are
// dropped on the way). A name that does not exist yet gets the alias it would be given now.
QString aliasOf(const QString& folder, const QString& name) {
    const QString path = childOf(folder, name);
    // The lock makes the read, change and write of the store one step across processes; a lock
    // older than 10 s counts as stale, and when none is had within 2 s the work goes on unlocked.
    QLockFile lock(aliasStorePath() + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const bool locked = ensureSettingsFolder() && lock.tryLock(2000);
    QList<AliasRecord> records = loadAliases();
    // The path is compared exactly, so a stored alias is returned before any clean-up.
    for (const AliasRecord& r : records)
        if (r.path == path)
            return r.alias;
    const qsizetype before = records.size();
    // Records of this folder's vanished files are dropped, which frees their numbers for the new
    // alias.
    records.removeIf([&](const AliasRecord& r) {
        return parentOf(r.path) == folder && !QFileInfo::exists(r.path);
    });
    const QString alias = freeAlias(folder, name, records, path);
    // A tab or newline would break the line format, so such a path is never stored and gets a
    // fresh alias on every call.
    const bool storable = !path.contains(u'\n') && !path.contains(u'\t');
    if (QFileInfo::exists(path) && storable) {
        records << AliasRecord{alias, path};
        saveAliases(records);
    } else if (records.size() != before) {
        saveAliases(records);
    }
    if (locked)
        lock.unlock();
    return alias;
}

// The entry of folder that holds alias in the store, if its file still exists.
QString entryWithAlias(const QString& folder, const QString& alias) {
    for (const AliasRecord& r : loadAliases())
        if (parentOf(r.path) == folder && r.alias.compare(alias, Qt::CaseInsensitive) == 0 &&
            QFileInfo::exists(r.path))
            return r.path.mid(r.path.lastIndexOf(u'/') + 1);
    return QString();
}

QStringList splitPath(const QString& path) {
    // Both slashes separate, and empty parts are skipped, so "//a/" gives just "a".
    static const QRegularExpression sep(QStringLiteral("[/\\\\]"));
    return path.split(sep, Qt::SkipEmptyParts);
}

// The entry of folder that name stands for: exact, then without regard to case (first in
// name order), then as a short name. Empty when none.
QString matchEntry(const QString& folder, const QString& name) {
    // Dot names pass unchanged; cleanPath folds them once the walk is done.
    if (name == u"." || name == u"..")
        return name;
    if (QFileInfo::exists(folder + QLatin1Char('/') + name))
        return name;
    const QStringList entries = folderEntries(folder);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    // Only names of at most 12 characters (8, a dot and 3) that hold a tilde are looked up as
    // aliases.
    if (name.size() <= 12 && name.contains(u'~'))
        return entryWithAlias(QDir::cleanPath(folder), name);
    return QString();
}

// True when folder is a real folder of this user that no one else may enter; made with mode
// 0700 when missing (its parents too when makeParents).
bool isPrivateFolder(const QString& folder, bool makeParents) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) ||
        folder.size() > kMaxRuntimeFolderLength)
        return false;
    const QByteArray native = QFile::encodeName(folder);
    if (makeParents)
        QDir().mkpath(QFileInfo(folder).absolutePath());
    // A successful mkdir made a fresh folder of this user with no rights for others.
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    struct stat st {};
    // An existing one must be a real folder (lstat, so a symbolic link fails), owned by the
    // effective user, with no group or other permission bits.
    return errno == EEXIST && ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString runtimeFolder() {
    const QString xdg = envPath("XDG_RUNTIME_DIR");
    // Parents of the XDG folder may be made; the fallback in the temp folder, named with the user
    // id, is made only when its parent exists.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && isPrivateFolder(cleanAbsolute(xdg), true))
        return cleanAbsolute(xdg);
    const QString own =
        cleanAbsolute(QDir::tempPath() + QStringLiteral("/signsuite-%1").arg(::geteuid()));
    // Empty means no private folder at all.
    return isPrivateFolder(own, false) ? own : QString();
}

QString settingsFolder() {
    // SIGNSUITE_WINDIR wins over everything; XDG_CONFIG_HOME counts only when absolute.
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
    // A relative name is placed in the settings folder and an absolute one keeps its own folder,
    // both matched against the disk.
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
    // The folder is made first so the walk in resolvePath finds it on disk.
    ensureWorkFolder();
    return resolvePath(fileName, workFolder());
}

QString programFolder() {
    const QString env = envPath("SIGNSUITE_PROGDIR");
    if (!env.isEmpty())
        return cleanAbsolute(env);
    if (QCoreApplication::instance())
        return cleanAbsolute(QCoreApplication::applicationDirPath());
    // With no application object, the folder of the running executable is read through
    // /proc/self/exe.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
        .absolutePath();
}

QString defaultLocalFolder(const QString& programFolder) {
    const QFileInfo fi(programFolder);
    // The program folder is the default only when it is a writable folder; otherwise the home
    // folder is.
    if (!programFolder.isEmpty() && fi.isDir() && fi.isWritable())
        return withTrailingSlash(cleanAbsolute(programFolder));
    return withTrailingSlash(QDir::homePath());
}

QString usableLocalFolder(const QString& stored, const QString& programFolder) {
    // A stored folder is matched against the disk, and one that is blank or not a folder falls
    // back to the default.
    const QString real = stored.trimmed().isEmpty() ? QString() : resolvePath(stored);
    if (!real.isEmpty() && QFileInfo(real).isDir())
        return withTrailingSlash(real);
    return defaultLocalFolder(programFolder);
}

bool canWriteInto(const QString& folder, QString* reason) {
    // Writing is probed by creating a temporary file, removed again when the probe goes out of
    // scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".signsuite-XXXXXX")));
    if (probe.open())
        return true;
    if (reason)
        *reason =
            QFileInfo(folder).isDir() ? probe.errorString() : QStringLiteral("No such folder");
    return false;
}

QString withTrailingSlash(const QString& folder) {
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + QLatin1Char('/');
}

QString expandHome(const QString& path) {
    if (path == u"~")
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

QString resolvePath(const QString& path, const QString& baseFolder) {
    if (path.isEmpty())
        return path;
    const bool absolute = path.startsWith(u'/') || path.startsWith(u'\\');
    // A relative path is prefixed with the base folder, or with the current folder when none is
    // given, and walked as an absolute path.
    if (!absolute) // the base folder is matched the same way
        return resolvePath(
            (baseFolder.isEmpty() ? QDir::currentPath() : cleanAbsolute(baseFolder)) +
            QLatin1Char('/') + path);
    QString current = QStringLiteral("/");
    const QStringList parts = splitPath(path);
    bool matching = true;
    for (const QString& part : parts) {
        QString name = part;
        // Once a part is missing, every later part is appended as written, since nothing below a
        // missing folder can be matched: "/home/ME/new/F.txt" with no "new" gives
        // "/home/me/new/F.txt".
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

QString savedFilePath(const QString& path) {
    // A path that exists is returned as given, so only a missing one is matched against the disk.
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    return resolvePath(path);
}

QStringList filesReplacedBy(const QStringList& written) {
    QStringList out;
    for (const QString& w : written) {
        const QString real = savedFilePath(w);
        // Only existing regular files are listed, each once.
        if (!real.isEmpty() && QFileInfo(real).isFile() && !out.contains(real))
            out << real;
    }
    return out;
}

QString chosenFilePath(const QString& chosen, const QString& keptName) {
    if (QFileInfo::exists(chosen))
        return chosen;
    // When the chosen path is missing, keptName, if given, is resolved instead.
    return savedFilePath(keptName.isEmpty() ? chosen : keptName);
}

QList<SignNameClash> signNameClashes(const QStringList& paths) {
    QList<SignNameClash> out;
    QHash<QString, QString> seen; // short name -> first path
    for (const QString& p : paths) {
        const QFileInfo fi(p);
        const QString name = fi.fileName();
        const QString sn = shortName(fi.absolutePath(), name);
        const auto it = seen.constFind(sn);
        if (it == seen.constEnd()) {
            seen.insert(sn, p);
            continue;
        }
        if (QFileInfo(*it).fileName() != name)
            out << SignNameClash{*it, p, sn};
    }
    return out;
}

QString signNameClashMessage(const SignNameClash& clash) {
    return QStringLiteral("%1 and %2 would both reach the sign as %3, one replacing the other. "
                          "Rename one of them; nothing has been sent.")
        .arg(clash.first, clash.second, clash.shortName);
}

bool isValid83(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    const qsizetype dot = name.indexOf(u'.');
    // At most one dot is allowed.
    if (dot != name.lastIndexOf(u'.'))
        return false;
    const QStringView base = dot < 0 ? QStringView(name) : QStringView(name).left(dot);
    const QStringView ext = dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
    // "README" and "A.TXT" pass; "NAME.", ".X" and "LONGNAME1.TXT" fail.
    if (base.isEmpty() || base.size() > 8 || ext.size() > 3 || (dot >= 0 && ext.isEmpty()))
        return false;
    // Lower-case letters pass, so "readme.txt" is valid and is upper-cased by the callers.
    for (QChar c : name)
        if (c != u'.' && (c == u' ' || forbiddenIn83(c)))
            return false;
    return true;
}

QString shortName(const QString& folder, const QString& fileName) {
    // A valid 8.3 name is upper-cased without touching the disk or the store.
    if (isValid83(fileName))
        return fileName.toUpper();
    if (fileName.isEmpty())
        return QString();
    const QString realFolder = resolvePath(cleanAbsolute(folder));
    const QString entry = matchEntry(realFolder, fileName);
    // The entry's spelling on disk keys the store; a name that is not found gets its alias without
    // being stored.
    return aliasOf(realFolder, entry.isEmpty() ? fileName : entry);
}

QString shortPath(const QString& path) {
    const QString resolved = resolvePath(path);
    QString folder = QStringLiteral("/");
    QString out;
    for (const QString& part : splitPath(resolved)) {
        // Each part that is not 8.3 is aliased in its folder, while the folder walked on keeps the
        // long name.
        out += QLatin1Char('/') + (isValid83(part) ? part.toUpper() : aliasOf(folder, part));
        folder = childOf(folder, part);
    }
    return out.isEmpty() ? QStringLiteral("/") : out;
}

QString longName(const QString& folder, const QString& shortOrLongName) {
    if (shortOrLongName.isEmpty())
        return QString();
    const QString realFolder = resolvePath(cleanAbsolute(folder));
    const QString found = matchEntry(realFolder, shortOrLongName);
    // "." and ".." are never returned; a name not found is looked up as a stored alias.
    if (!found.isEmpty() && found != u"." && found != u"..")
        return found;
    return entryWithAlias(realFolder, shortOrLongName);
}

QString comPortDevice(const QString& portName, const QString& configured) {
    // A configured device, trimmed, always wins.
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    const QString name = portName.trimmed();
    if (name.startsWith(u'/'))
        return name;
    static const QRegularExpression com(QStringLiteral("^COM([1-9])$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(name);
    // COM1 to COM9 map to ttyS0 to ttyS8, so COM3 gives /dev/ttyS2; COM10 and other names come
    // back trimmed as given.
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return name;
}

} // namespace platform
