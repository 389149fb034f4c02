/*
 * Maps a file's extension to the editor it opens in and that editor's save filter, builds editor
 * captions and editor sizes, and turns chosen or new file names into the forms the editors keep.
 * Kept names are made absolute against the current folder, cleaned and lower-cased, so names that
 * differ only in case compare equal. The real file comes from platform::chosenFilePath, given both
 * the real spelling and a lower-cased file name.
 */
#include "cuedeck/core/cuedeckrules.h"

#include "common/platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace cuedeck {

DocumentKind documentKind(const QString& path) {
    // suffix() is the text after the last dot, so "show.v2.Seq" gives "SEQ" (Sequence), and a name
    // with no dot gives an empty suffix and falls to Schedule.
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("SEQ"))
        return DocumentKind::Sequence;
    if (ext == QLatin1String("INT"))
        return DocumentKind::Int;
    return DocumentKind::Schedule;
}

QString saveFilter(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Sequence:
        return QLatin1String(kSeqSaveFilter);
    case DocumentKind::Int:
        return QLatin1String(kIntSaveFilter);
    case DocumentKind::Schedule:
        // Schedule leaves the switch for the shared return below, so any value that matches no
        // case also gets the schedule filter.
        break;
    }
    return QLatin1String(kSchSaveFilter);
}

QString editorCaption(bool schedule, const QString& fileName, bool modified) {
    return (schedule ? QStringLiteral("Schedule File - ") : QStringLiteral("Sequence File - ")) +
           fileName.toLower() + (modified ? QStringLiteral(" *") : QString());
}

QString keptFileName(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(path)).toLower();
}

DocumentFile documentFile(const QString& chosen) {
    const QFileInfo fi(QDir::cleanPath(QDir::current().absoluteFilePath(chosen)));
    // Only the final name is lower-cased and the folder keeps its spelling: "Shows/Main.SEQ" in
    // /home/x gives "/home/x/Shows/main.seq" here, while the kept name is
    // "/home/x/shows/main.seq".
    const QString lowerName = fi.absolutePath() + QLatin1Char('/') + fi.fileName().toLower();
    return {keptFileName(chosen), platform::chosenFilePath(fi.absoluteFilePath(), lowerName)};
}

DocumentFile newFile(bool schedule) {
    return documentFile(schedule ? QStringLiteral("noname.sch") : QStringLiteral("noname.seq"));
}

QString entryName(const QString& sourceFolder, const QString& fileName) {
    return QDir::cleanPath(QDir(sourceFolder).absoluteFilePath(fileName)).toLower();
}

EditorSize editorSize(bool schedule, int screenWidth, double dotsPerInch) {
    // Example: an 800-pixel screen at 96 dpi is not large, so a schedule editor gets 730 x 517; at
    // 120 dpi it gets 775 x 515.
    const bool large = screenWidth == 800 && dotsPerInch >= 120;
    if (schedule)
        return large ? EditorSize{775, 515} : EditorSize{730, 517};
    return large ? EditorSize{790, 500} : EditorSize{715, 508};
}

} // namespace cuedeck
