#pragma once
// The sequence editor: media files picked from the source list into a play list.
#include "common/playlist/editormodel.h"
#include "cuedeck/teditorbase.h"

class QListWidget;

class TfrmSeq : public TEditorBase {
    Q_OBJECT
public:
    TfrmSeq(const CuedeckEnv& env, QWidget* parent = nullptr);

    // New: an empty list under name (relative names in the current folder), with the save
    // filter of the kind.
    void newFile(const QString& name, const QString& saveFilter);
    // Open (open_seq_file) of the chosen file path: false, with the reason told and the list
    // kept, when the file cannot be read.
    bool openFile(const QString& path, const QString& saveFilter);

    bool modified() const override { return m_list.modified(); }
    bool save() override; // save_seq_file: always writes
    const playlist::SequenceList& list() const { return m_list; }

    QLabel* lblSelected;
    QListWidget* lstSelected;
    QPushButton* spdInsert;
    QPushButton* spdReplace;
    QPushButton* spdRemove;
    QPushButton* spdRemoveAll;
    QPushButton* spdDec; // "Up"
    QPushButton* spdInc; // "Down"

    void spdInsertClick();
    void spdReplaceClick();
    void spdRemoveClick();
    void spdRemoveAllClick();
    void spdDecClick();
    void spdIncClick();
    void spdSaveAsClick();

protected:
    void updateButtons() override;
    void insertChosen() override { spdInsertClick(); }

private:
    // The list box, caption and buttons after a change of the model.
    void showList();

    playlist::SequenceList m_list;
    QString m_saveFilter;
};
