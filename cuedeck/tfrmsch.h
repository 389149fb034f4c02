#pragma once
// The schedule editor: media files picked from the source list into a grid of entries,
// each set up with its playing time, kind and days.
#include "common/playlist/editormodel.h"
#include "cuedeck/teditorbase.h"

#include <QAbstractTableModel>

class QTableView;
class TfrmSchsetup;

// The grid's view of the schedule table: the seven columns, their titles, read only.
class ScheduleGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ScheduleGridModel(const playlist::ScheduleTable& table, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_table(table) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The table changed: every row is shown again.
    void refresh();

private:
    const playlist::ScheduleTable& m_table;
};

class TfrmSch : public TEditorBase {
    Q_OBJECT
public:
    TfrmSch(const CuedeckEnv& env, QWidget* parent = nullptr);

    // New: one empty row under name (relative names in the current folder).
    void newFile(const QString& name);
    // Open (open_sch_file) of the chosen file path: false, with the reason told and the
    // table kept, when the file cannot be read.
    bool openFile(const QString& path);

    bool modified() const override { return m_table.modified(); }
    // "&Save": save_sch_file when the schedule was edited.
    bool save() override;
    // save_sch_file: the checks, then the file; false when either fails.
    bool saveSchFile();
    const playlist::ScheduleTable& table() const { return m_table; }
    // Makes row (0-based) and column the current cell, as a click would.
    void selectCell(int row, int column);

    QLabel* lblSelected;
    QTableView* strgrdSelected;
    QLabel* lblTotal;
    QLabel* lblPosition;
    QPushButton* spdInsert;
    QPushButton* spdReplace;
    QPushButton* spdSetup;
    QPushButton* spdRemove;
    QPushButton* spdRemoveAll;
    QPushButton* spdTimeline;
    TfrmSchsetup* frmSchsetup;

    void spdInsertClick();
    void spdReplaceClick();
    void spdSetupClick();
    void spdRemoveClick();
    void spdRemoveAllClick();
    void spdSaveAsClick();
    void spdTimelineClick();

protected:
    void updateButtons() override;
    void insertChosen() override { spdInsertClick(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the save checks; a fault is told and its cell made current.
    bool checkEntries(playlist::ScheduleTable& table);
    // Grid, position text, caption and buttons after a change of the table.
    void showTable();
    void showPosition();

    playlist::ScheduleTable m_table;
    ScheduleGridModel* m_model;
};
