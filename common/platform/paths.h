#pragma once
// Folders and file names as the suite sees them: the settings folder that stands in for the
// Windows directory, the program folder, paths matched without regard to case, 8.3 short
// names, and the device behind a "COMn" port name.
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// The settings folder: $SIGNSUITE_WINDIR, else $XDG_CONFIG_HOME/signsuite, else
// ~/.config/signsuite. Absolute, without a trailing "/". Not created here.
QString settingsFolder();

// Creates the settings folder when missing. False (with a readable reason in *error) when
// it cannot be created.
bool ensureSettingsFolder(QString* error = nullptr);

// The path of a settings file by its bare name ("TRANS.INI", "Trans.INI"): an existing
// file in the settings folder whose name matches without regard to case, else the name as
// given inside the settings folder.
QString settingsFilePath(const QString& fileName);

// The per-user work folder for every file a program writes where the documents say program
// folder (DIR.TMP, MODEM.SET, RUN.ANX, RUN.TXT, SysCanvas.BMP, MENDO.INI, NONAME.SCR):
// $SIGNSUITE_WORKDIR, else $XDG_STATE_HOME/signsuite, else ~/.local/state/signsuite.
// Absolute, without a trailing "/". Not created here.
QString workFolder();

// Creates the work folder when missing. False (with a readable reason in *error) when it
// cannot be created.
bool ensureWorkFolder(QString* error = nullptr);

// The path of a work file by its bare name ("DIR.TMP"), matched without regard to case
// against what the work folder holds; the folder is created on the way (best effort).
QString workFilePath(const QString& fileName);

// The user's private runtime folder, where the single-instance channels live:
// $XDG_RUNTIME_DIR when it is (or can be made) a folder of this user that no one else may
// enter, else the per-user folder "signsuite-<uid>" in the temporary folder, made with mode
// 0700. A folder too long for a socket path is passed over the same way. Empty when no
// private folder can be had (another user holds the fallback, or it lets others in).
QString runtimeFolder();

// The longest runtime folder runtimeFolder() gives: a channel's socket path must fit.
constexpr int kMaxRuntimeFolderLength = 76;

// The program folder: $SIGNSUITE_PROGDIR, else the folder of the running executable.
// Absolute, without a trailing "/".
QString programFolder();

// The first Local Path of a program that offers its program folder: programFolder when it
// can be written, else the user's home folder (an installed program folder is read-only,
// and Get and Run write into the Local Path). Ends in "/".
QString defaultLocalFolder(const QString& programFolder);

// A stored Local Path as the local pane takes it: the stored folder (matched without regard
// to case) when it still exists, else defaultLocalFolder(programFolder). Ends in "/".
QString usableLocalFolder(const QString& stored, const QString& programFolder);

// Whether a file can be made in folder now, found by making (and removing) one, so that a
// read-only mount or a folder that is gone counts too; *reason, when not, is the system's.
bool canWriteInto(const QString& folder, QString* reason = nullptr);

// Windows spelling of a folder: native separators would be "\"; the suite's texts (Local
// Path, status lines) keep "/" but end folders in one, as the programs expect.
QString withTrailingSlash(const QString& folder);

// A path as a Linux user writes it: a leading "~" (alone or before "/") is the home folder.
QString expandHome(const QString& path);

// Matches path component by component without regard to case against what exists, so
// "trans.ini" finds "TRANS.INI". Relative paths are taken from baseFolder (the current
// directory when empty). "\" counts as a separator. Components that match nothing are kept
// as written, so the result is also the right name for a file about to be created. When
// several entries differ only in case, an exact match wins, else the first in name order.
QString resolvePath(const QString& path, const QString& baseFolder = QString());

// The file a save to path writes on this disk: path itself when a file of exactly that
// spelling exists, else an existing file whose name differs only in case (as resolvePath
// finds it), else a new file of that name in the folder path names (matched the same way).
QString savedFilePath(const QString& path);

// The existing files among those a save writes (the document and its companions), each in
// its real spelling and matched as savedFilePath matches it; each file once, in the order
// given. An overwrite question names exactly these.
QStringList filesReplacedBy(const QStringList& written);

// The file a user's choice stands for, as the programs that keep names in one case (play
// lists in lower case, score files in upper case) read and write it: the chosen file itself,
// in its real spelling, when it exists; otherwise keptName (the chosen name in the kept
// case) matched as savedFilePath matches it.
QString chosenFilePath(const QString& chosen, const QString& keptName);

// Two local files that reach a sign as one 8.3 name: their names differ, their short names
// do not (Show.seq and show.seq both become SHOW.SEQ).
struct SignNameClash {
    QString first;     // full path
    QString second;    // full path
    QString shortName; // what the sign would call both
};
// The clashes among paths (full paths of existing files), in the order the second file of
// each pair comes; a path given twice is not a clash.
QList<SignNameClash> signNameClashes(const QStringList& paths);
// The message that names a clash before anything is sent.
QString signNameClashMessage(const SignNameClash& clash);

// True when name already is a valid 8.3 name (1-8 name characters, optional "." and 1-3
// extension characters, no blanks or characters that short names forbid).
bool isValid83(const QString& name);

// The 8.3 name of the entry fileName in folder: a valid 8.3 name is itself upper-cased; a
// longer one gets "BASE~N.EXT" (up to six characters of the cleaned base, N the first number
// that neither an 8.3 name of the folder nor another file's stored alias takes). The alias
// is given once and kept in the per-user alias store (short-names.txt in the settings
// folder, keyed by the file's absolute path), so neighbours coming later never move it;
// records of the folder's files that are gone are dropped. A name that does not exist yet
// gets the alias it would be given now, without a record.
QString shortName(const QString& folder, const QString& fileName);

// Every component of an absolute path replaced by its short name (the path is resolved
// first, case-insensitively). The separators stay "/".
QString shortPath(const QString& path);

// Reverse of shortName: the entry of folder whose stored alias is shortOrLongName (or whose
// own name matches it without regard to case). Empty when nothing matches.
QString longName(const QString& folder, const QString& shortOrLongName);

// The device of a serial port name: configured when not empty, else for "COM1".."COM9" the
// device /dev/ttyS0../dev/ttyS8; a name that already is a path is returned unchanged.
// settings::comPortDevice() supplies the configured value from TRANS.INI [Ports].
QString comPortDevice(const QString& portName, const QString& configured = QString());

} // namespace platform
