#pragma once
// The Sequence/Scheduler's main window: New and Open start the sequence or schedule
// editor; the last source folders of both live in Framix.INI.
#include "cuedeck/cuedeckenv.h"

#include <QMainWindow>

class QAction;
class QLabel;
class TdlgFType;
class TfrmSch;
class TfrmSeq;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(CuedeckEnv env, QWidget* parent = nullptr);

    // Opens path as "&Open" does after its dialog; false when it cannot be read.
    bool openFile(const QString& path);

    void New1Click();
    void Open1Click();
    void About1Click();

    QAction* New1;
    QAction* Open1;
    QAction* Exit1;
    QAction* About1;
    QLabel* imgPicture;
    TdlgFType* dlgFType;
    TfrmSeq* frmSeq;
    TfrmSch* frmSch;

    // Tsysinfo: the last source folders of both editors.
    QString schLastDir() const { return m_schLastDir; }
    QString seqLastDir() const { return m_seqLastDir; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Reads the last folders from Framix.INI; creates the file with both keys when missing.
    void readSettings();
    // Shows an editor modally, from the current folder or its last source folder, and keeps
    // the folder it ends on.
    void runSequenceEditor();
    void runScheduleEditor();

    CuedeckEnv m_env;
    bool m_shown = false;
    QString m_schLastDir;
    QString m_seqLastDir;
};
