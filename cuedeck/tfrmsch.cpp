/*
 * ScheduleGridModel shows m_table by reference. Every change to the table goes through TfrmSch,
 * which calls showTable to reset the model and bring the grid's current cell, the caption, the
 * position text and the buttons back in line. The table holds the current row, and the grid
 * follows it both ways: the currentChanged handler copies a click into the table, while showTable
 * and selectCell move the grid to the table's row. Saving runs the checks first, because they can
 * normalise cells, then writes. Timeline runs the same checks on a copy. Right-button presses on
 * the grid are handled by the event filter.
 */
#include "cuedeck/tfrmsch.h"

#include "common/ui/prompter.h"
#include "cuedeck/core/cuedeckrules.h"
#include "cuedeck/tfrmschsetup.h"
#include "cuedeck/ttimelineform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const char* const kTitles[] = {"File Name", "Beg Time", "End Time", "Kind",
                               "Weeks",     "Days",     "Date"};
// Pixel widths per column, in the same order as kTitles.
const int kWidths[] = {234, 70, 70, 43, 50, 55, 84};

} // namespace

int ScheduleGridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int ScheduleGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : playlist::kScheduleFields;
}

QVariant ScheduleGridModel::data(const QModelIndex& index, int role) const {
    // The tooltip role returns the same text, so a cell cut short by a narrow column can still be
    // read in full.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return m_table.rows().at(index.row()).cells[static_cast<std::size_t>(index.column())];
}

QVariant ScheduleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < playlist::kScheduleFields ? QString::fromLatin1(kTitles[section])
                                                   : QString();
    // The vertical header numbers rows from 1, while the table and selectCell count from 0.
    return section + 1;
}

// The model has no copy of its own, so after the table changes it can only reset and read
// everything again.
void ScheduleGridModel::refresh() {
    beginResetModel();
    endResetModel();
}

TfrmSch::TfrmSch(const CuedeckEnv& env, QWidget* parent) : TEditorBase(env, true, parent) {
    m_model = new ScheduleGridModel(m_table, this);
    frmSchsetup = new TfrmSchsetup(*env.prompter, this);
    lblSelected = new QLabel(QStringLiteral("S&elected Files:"));
    strgrdSelected = new QTableView;
    strgrdSelected->setModel(m_model);
    strgrdSelected->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strgrdSelected->setSelectionMode(QAbstractItemView::SingleSelection);
    // Single cells, not whole rows, so the current column is kept and can point at a faulty field.
    strgrdSelected->setSelectionBehavior(QAbstractItemView::SelectItems);
    strgrdSelected->verticalHeader()->setDefaultSectionSize(20);
    strgrdSelected->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < playlist::kScheduleFields; ++c)
        strgrdSelected->setColumnWidth(c, kWidths[c]);
    // The file names in sight, with the row numbers beside them; the other columns scroll
    // into view where the window is narrower than the grid.
    strgrdSelected->setMinimumWidth(kWidths[0] + 48);
    strgrdSelected->viewport()->installEventFilter(this);
    lblSelected->setBuddy(strgrdSelected);
    lblTotal = new QLabel(QStringLiteral("Total: "));
    lblPosition = new QLabel;
    spdInsert = new QPushButton(QStringLiteral("Insert"));
    spdReplace = new QPushButton(QStringLiteral("Replace"));
    spdSetup = new QPushButton(QStringLiteral("Setup"));
    spdRemove = new QPushButton(QStringLiteral("Remove"));
    spdRemoveAll = new QPushButton(QStringLiteral("Remove All"));
    spdTimeline = new QPushButton(QStringLiteral("Timeline"));

    auto* totals = new QHBoxLayout;
    totals->addWidget(lblSelected);
    totals->addStretch(1);
    totals->addWidget(lblTotal);
    totals->addWidget(lblPosition);
    auto* right = new QVBoxLayout;
    right->addLayout(totals);
    right->addWidget(strgrdSelected, 1);
    arrange({spdInsert, spdReplace, spdSetup, spdRemove, spdRemoveAll, nullptr, spdTimeline},
            right);

    connect(spdInsert, &QPushButton::clicked, this, &TfrmSch::spdInsertClick);
    connect(spdReplace, &QPushButton::clicked, this, &TfrmSch::spdReplaceClick);
    connect(spdSetup, &QPushButton::clicked, this, &TfrmSch::spdSetupClick);
    connect(spdRemove, &QPushButton::clicked, this, &TfrmSch::spdRemoveClick);
    connect(spdRemoveAll, &QPushButton::clicked, this, &TfrmSch::spdRemoveAllClick);
    connect(spdSaveAs, &QPushButton::clicked, this, &TfrmSch::spdSaveAsClick);
    connect(spdTimeline, &QPushButton::clicked, this, &TfrmSch::spdTimelineClick);
    connect(strgrdSelected, &QTableView::doubleClicked, this, &TfrmSch::spdSetupClick);
    // A move within the same row, such as a column change, leaves the table and buttons untouched.
    connect(strgrdSelected->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid() && index.row() != m_table.current()) {
                    m_table.setCurrent(index.row());
                    showPosition();
                    updateButtons();
                }
            });

    showTable();
}

void TfrmSch::newFile(const QString& name) {
    // With no encodings kept, a new file's lines are written in the default encoding.
    forgetEncodings();
    m_table.reset();
    // A fresh file counts as unedited, so closing it straight away asks nothing.
    m_table.setModified(false);
    setFile(cuedeck::documentFile(name));
    showTable();
}

bool TfrmSch::openFile(const QString& path) {
    const cuedeck::DocumentFile file = cuedeck::documentFile(path);
    const auto lines = readFile(file.real);
    if (!lines)
        return false;
    // The table is replaced only after a successful read, so a failed open leaves the current
    // schedule as it was.
    m_table.load(*lines);
    m_table.setModified(false);
    setFile(file);
    showTable();
    return true;
}

bool TfrmSch::checkEntries(playlist::ScheduleTable& table) {
    const playlist::CheckResult r = table.check(playlist::TimeLocale::fromSystem());
    if (r.ok())
        return true;
    // A copy checked for the timeline is not on screen, so only the real table is redrawn. The
    // fault's row is still made current in m_table, because the copy's rows match it.
    if (&table == &m_table)
        showTable();
    selectCell(r.row, r.column);
    warn(r.message);
    return false;
}

bool TfrmSch::save() {
    // An unedited schedule is not written and counts as saved, so reject can close.
    return !m_table.modified() || saveSchFile();
}

bool TfrmSch::saveSchFile() {
    if (!checkEntries(m_table))
        return false;
    showTable(); // the checks normalise cells
    if (!writeFile(m_table.lines()))
        return false;
    // Cleared only after a successful write, so a failed write keeps the close question.
    m_table.setModified(false);
    refreshCaption();
    return true;
}

void TfrmSch::spdSaveAsClick() {
    const auto file = askSaveName(QStringLiteral("Save As Schedule File"),
                                  QLatin1String(cuedeck::kSchSaveFilter), QStringLiteral("sch"));
    if (!file)
        return;
    // The new name becomes current before the write, so writeFile targets it.
    setFile(*file);
    saveSchFile();
}

void TfrmSch::selectCell(int row, int column) {
    m_table.setCurrent(row);
    // A fault with a negative column selects column 0 of its row.
    strgrdSelected->setCurrentIndex(m_model->index(m_table.current(), std::max(column, 0)));
    showPosition();
    updateButtons();
}

void TfrmSch::spdInsertClick() {
    const QString entry = chosenEntry();
    if (entry.isEmpty())
        return;
    m_table.insert(entry);
    showTable();
}

void TfrmSch::spdReplaceClick() {
    const QString entry = chosenEntry();
    if (entry.isEmpty())
        return;
    m_table.replace(entry);
    showTable();
}

void TfrmSch::spdSetupClick() {
    if (!m_table.currentHasFile())
        return;
    playlist::ScheduleRow& row = m_table.currentRow();
    // A kind that is no number keeps its cells; the dialog opens on the first kind.
    playlist::clearUnusedColumns(row);
    frmSchsetup->load(playlist::loadSetupDialog(row));
    frmSchsetup->setWindowTitle(QStringLiteral("Setup - ") + row.cells[playlist::FileName]);
    // Any accepted dialog marks the table edited, even with no change; the current year from the
    // environment's date goes to storeSetup.
    if (prompter().exec(*frmSchsetup) == QDialog::Accepted) {
        m_table.setModified(true);
        playlist::storeSetup(m_table.currentRow(), frmSchsetup->setup(),
                             m_env.currentDate().year());
    }
    // Redrawn even after Cancel, because clearUnusedColumns may already have changed the row.
    showTable();
}

void TfrmSch::spdRemoveClick() {
    m_table.remove();
    showTable();
}

void TfrmSch::spdRemoveAllClick() {
    m_table.removeAll();
    showTable();
}

void TfrmSch::spdTimelineClick() {
    // The timeline reads the rows as a save would leave them, without touching the table.
    playlist::ScheduleTable copy = m_table;
    if (!checkEntries(copy))
        return;
    TTimelineForm form(copy.rows(), m_env.currentDate(), this);
    prompter().exec(form);
}

void TfrmSch::showTable() {
    m_model->refresh();
    // Blocks the currentChanged handler, so moving the grid here does not write back to the table.
    // The row comes from the table and the column is kept: current cell (2, 3) with table row 1
    // becomes (1, 3).
    const QSignalBlocker quiet(strgrdSelected->selectionModel());
    const QModelIndex current = strgrdSelected->currentIndex();
    strgrdSelected->setCurrentIndex(
        m_model->index(m_table.current(), current.isValid() ? current.column() : 0));
    refreshCaption();
    showPosition();
    updateButtons();
}

void TfrmSch::showPosition() {
    lblPosition->setText(m_table.positionText());
}

void TfrmSch::updateButtons() {
    // The table works out every enabled state; the only input from here is whether a source file
    // is selected.
    const playlist::ScheduleButtons b = m_table.buttons(sourceSelected());
    spdInsert->setEnabled(b.insert);
    spdReplace->setEnabled(b.replace);
    spdSetup->setEnabled(b.setup);
    spdRemove->setEnabled(b.remove);
    spdRemoveAll->setEnabled(b.removeAll);
}

bool TfrmSch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == strgrdSelected->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The right button picks a row on the "End Time" column only.
            const QModelIndex index = strgrdSelected->indexAt(mouse->position().toPoint());
            if (index.isValid() && index.column() == playlist::EndTime)
                selectCell(index.row(), index.column());
            // Every right-button press is consumed, even off "End Time", so the view never moves
            // its selection on a right click. Other buttons pass through.
            return true;
        }
    }
    return TEditorBase::eventFilter(watched, event);
}
