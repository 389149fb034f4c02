#pragma once
// The Sequence/Scheduler's own rules: which editor a file opens in, the dialog filters,
// window captions, new file names and how a chosen source file becomes an entry.
#include <QString>

namespace cuedeck {

inline constexpr const char* kMainCaption = "Sequence/Scheduler 4.3";
inline constexpr const char* kApplicationTitle = "Cuedeck";

inline constexpr const char* kOpenFilter =
    "Seq & Sch & Int Files|*.seq;*.sch;*.int|All Files (*.*)|*.*";
inline constexpr const char* kSeqSaveFilter = "Seq Files (*.seq)|*.seq|All Files (*.*)|*.*";
inline constexpr const char* kIntSaveFilter = "Int Files (*.int)|*.int|All Files (*.*)|*.*";
inline constexpr const char* kSchSaveFilter = "Sch Files (*.sch)|*.sch|All Files (*.*)|*.*";
inline constexpr const char* kSeqSourceFilter =
    "Supported Media Files|*.anx;*.bmp;*.fli;*.gif;*.txt|ANX Files (*.anx)|*.anx|BMP Files "
    "(*.bmp)|*.bmp|FLI Files (*.fli)|*.fli|GIF Files (.gif)|*.gif|TXT Files (*.txt, "
    "*.tx2)|*.txt;*.tx2";
inline constexpr const char* kSchSourceFilter =
    "Supported Media Files|*.anx;*.seq;*.bmp;*.fli;*.gif;*.txt|Sequence Files (*.seq)|*.seq|ANX "
    "Files (*.anx)|*.anx|BMP Files (*.bmp)|*.bmp|FLI Files (*.fli)|*.fli|GIF Files "
    "(*.gif)|*.gif|TXT Files (*.txt, *.tx2)|*.txt;*.tx2";
inline constexpr const char* kChangedQuestion =
    "The current file has been changed. Do you want to save?";

// The editor a file opens in, by its extension without regard to case: ".SEQ" and ".INT"
// the sequence editor (each with its save filter), anything else the schedule editor.
enum class DocumentKind { Sequence, Int, Schedule };
DocumentKind documentKind(const QString& path);
QString saveFilter(DocumentKind kind);

// "Sequence File - " or "Schedule File - " + the file name, + " *" while modified.
QString editorCaption(bool schedule, const QString& fileName, bool modified);

// A play list file as an editor holds it: the name it keeps (absolute, in lower case: the
// caption shows it) and the file it reads and writes. A file the operator chose (Open, the
// command line, Save As onto it) is that file in its real spelling; a new name is written in
// lower case in the real folder, or into the file that differs from it only in case.
struct DocumentFile {
    QString kept;
    QString real;
};
DocumentFile documentFile(const QString& chosen);
// "noname.seq" / "noname.sch" in the current folder.
DocumentFile newFile(bool schedule);
// A chosen file name as the editors keep it: absolute, in lower case.
QString keptFileName(const QString& path);
// The entry for a source file: its full path in sourceFolder, in lower case.
QString entryName(const QString& sourceFolder, const QString& fileName);

// The editor sizes: 790 x 500 (sequence) or 775 x 515 (schedule) on a screen 800 pixels
// wide with 120 pixels per inch or more, else 715 x 508 or 730 x 517.
struct EditorSize {
    int width;
    int height;
};
EditorSize editorSize(bool schedule, int screenWidth, double dotsPerInch);

} // namespace cuedeck
