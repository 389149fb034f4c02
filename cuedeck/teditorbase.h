#pragma once
// What the sequence and schedule editors share: the source list with its filter box,
// "Directory" and the folder label on the left, the current file name and its caption,
// writing the file, the save dialog and the question when an edited file is closed.
#include "common/playlist/playlist.h"
#include "cuedeck/core/cuedeckrules.h"
#include "cuedeck/cuedeckenv.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QLabel;
class QLayout;
class QPushButton;
namespace ui {
class LocalFilePane;
class Prompter;
} // namespace ui

class TEditorBase : public QDialog {
    Q_OBJECT
public:
    TEditorBase(const CuedeckEnv& env, bool schedule, QWidget* parent);

    // The current file's name: a full path in lower case.
    const QString& fileName() const { return m_file.kept; }
    // The file read and written: the chosen one in its real spelling.
    const QString& realFile() const { return m_file.real; }
    void setFile(const cuedeck::DocumentFile& file);
    // The folder of the source list (absolute, ends in "/").
    QString sourceFolder() const;
    void setSourceFolder(const QString& folder);
    // Each time the editor opens: the top edge of the screen, the first filter, the last
    // source folder of its kind (when there is one; one that is gone shows the home folder
    // and a note naming it), the source list re-read and focused.
    void prepareToShow(const QString& lastFolder);
    // The last source folder to remember when the editor closes: a stored folder that was
    // not found is kept (a drive not mounted today may be back) until another is chosen.
    QString lastFolderToKeep() const;

    virtual bool modified() const = 0;
    // "&Save"; true when the file was written.
    virtual bool save() = 0;
    void refreshCaption();
    // Closing: asks whether to save an edited file; Cancel, or a save that fails, keeps
    // the editor open.
    void reject() override;

    QLabel* lblSource;
    ui::LocalFilePane* lstSource;
    QPushButton* btnDirectory;
    QLabel* lblDirectory;
    QLabel* lblMissing; // the stored source folder that was not found
    QPushButton* spdSave;
    QPushButton* spdSaveAs;
    QPushButton* spdClose;

    // "Directory": the "Select Directory" dialog on the source folder.
    void btnDirectoryClick();

protected:
    ui::Prompter& prompter() const { return *m_env.prompter; }
    bool sourceSelected() const;
    // The selected source file as an entry; the source folder becomes the current folder.
    QString chosenEntry();
    // Lays the window out: the source side, the command buttons (a null entry is a gap)
    // above "&Save", "Save &As" and "C&lose", and the entries; then the editor's size.
    void arrange(const QList<QPushButton*>& commands, QLayout* entries);
    // The editor's size for this screen (device pixels).
    QSize partSize() const;
    // Reads the lines of a file (the file as chosen, in its real spelling) and keeps how
    // each line was encoded for the next write; nullopt, with the reason told, when it
    // cannot be read.
    std::optional<QStringList> readFile(const QString& realPath);
    // Writes lines to the current file, each read line in the encoding it came in; a
    // failure is told.
    bool writeFile(const QStringList& lines);
    // A new file: nothing was read, so new lines take the suite's encoding.
    void forgetEncodings() { m_encodings = {}; }
    // The save dialog with the current file proposed; nullopt on Cancel, else the chosen
    // file as the editor holds it.
    std::optional<cuedeck::DocumentFile> askSaveName(const QString& caption, const QString& filter,
                                                     const QString& suffix);
    // A warning box ("Warning", OK).
    void warn(const QString& text);
    // Runs after every change of the source selection, entries or current row.
    virtual void updateButtons() = 0;
    // A double click in the source list.
    virtual void insertChosen() = 0;

    const CuedeckEnv& m_env;

private:
    bool m_schedule;
    cuedeck::DocumentFile m_file;
    playlist::LineEncodings m_encodings;
    QString m_missingFolder;
    QWidget* m_sourceSide;
};
