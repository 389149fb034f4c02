/*
 * Sequence editor on top of TEditorBase: a list box mirrors a playlist::SequenceList, and six
 * buttons edit the model through its own operations. Every edit follows the same pattern: change
 * m_list, then call showList to redraw the box, caption and button states from the model. The
 * model's selected index is the only record of selection; the box's row signal just forwards user
 * changes into it. newFile, openFile and save set the file state: save filter, file and modified
 * flag.
 */
#include "cuedeck/tfrmseq.h"

#include "cuedeck/core/cuedeckrules.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSeq::TfrmSeq(const CuedeckEnv& env, QWidget* parent) : TEditorBase(env, false, parent) {
    lblSelected = new QLabel(QStringLiteral("S&elected Files:"));
    lstSelected = new QListWidget;
    lblSelected->setBuddy(lstSelected);
    spdInsert = new QPushButton(QStringLiteral("Insert"));
    spdReplace = new QPushButton(QStringLiteral("Replace"));
    spdRemove = new QPushButton(QStringLiteral("Remove"));
    spdRemoveAll = new QPushButton(QStringLiteral("Remove All"));
    spdDec = new QPushButton(QStringLiteral("Up"));
    spdInc = new QPushButton(QStringLiteral("Down"));

    auto* right = new QVBoxLayout;
    right->addWidget(lblSelected);
    right->addWidget(lstSelected, 1);
    arrange({spdInsert, spdReplace, spdRemove, spdRemoveAll, spdDec, spdInc}, right);

    connect(spdInsert, &QPushButton::clicked, this, &TfrmSeq::spdInsertClick);
    connect(spdReplace, &QPushButton::clicked, this, &TfrmSeq::spdReplaceClick);
    connect(spdRemove, &QPushButton::clicked, this, &TfrmSeq::spdRemoveClick);
    connect(spdRemoveAll, &QPushButton::clicked, this, &TfrmSeq::spdRemoveAllClick);
    connect(spdDec, &QPushButton::clicked, this, &TfrmSeq::spdDecClick);
    connect(spdInc, &QPushButton::clicked, this, &TfrmSeq::spdIncClick);
    // spdSaveAs is not created in this constructor, so it must already exist from TEditorBase's
    // construction.
    connect(spdSaveAs, &QPushButton::clicked, this, &TfrmSeq::spdSaveAsClick);
    connect(lstSelected, &QListWidget::currentRowChanged, this, [this](int row) {
        // The comparison skips rows the model already has selected, and showList blocks this
        // signal while it sets the row itself.
        if (row != m_list.selected()) {
            m_list.select(row);
            updateButtons();
        }
    });

    showList();
}

void TfrmSeq::newFile(const QString& name, const QString& saveFilter) {
    m_saveFilter = saveFilter;
    forgetEncodings();
    m_list.clear();
    // The cleared list is marked unmodified, so a fresh file does not count as unsaved.
    m_list.setModified(false);
    setFile(cuedeck::documentFile(name));
    showList();
}

bool TfrmSeq::openFile(const QString& path, const QString& saveFilter) {
    const cuedeck::DocumentFile file = cuedeck::documentFile(path);
    const auto lines = readFile(file.real);
    // A read failure returns before any state changes, leaving the current list, file and filter
    // as they were.
    if (!lines)
        return false;
    m_saveFilter = saveFilter;
    m_list.load(*lines);
    m_list.setModified(false);
    setFile(file);
    showList();
    return true;
}

bool TfrmSeq::save() {
    if (!writeFile(m_list.entries()))
        return false;
    m_list.setModified(false);
    refreshCaption();
    return true;
}

void TfrmSeq::spdSaveAsClick() {
    const auto file =
        askSaveName(QStringLiteral("Save As Sequence File"), m_saveFilter, QStringLiteral("seq"));
    // A cancelled dialog changes nothing; otherwise the new file is set before writing, so save
    // targets it.
    if (!file)
        return;
    setFile(*file);
    save();
}

void TfrmSeq::spdInsertClick() {
    const QString entry = chosenEntry();
    if (entry.isEmpty())
        return;
    m_list.insert(entry);
    showList();
}

void TfrmSeq::spdReplaceClick() {
    const QString entry = chosenEntry();
    // Replace needs both a chosen entry and a selected row.
    if (entry.isEmpty() || m_list.selected() < 0)
        return;
    m_list.replace(entry);
    showList();
}

void TfrmSeq::spdRemoveClick() {
    m_list.remove();
    showList();
}

void TfrmSeq::spdRemoveAllClick() {
    m_list.removeAll();
    showList();
}

void TfrmSeq::spdDecClick() {
    m_list.up();
    showList();
}

void TfrmSeq::spdIncClick() {
    m_list.down();
    showList();
}

void TfrmSeq::showList() {
    // Blocking signals keeps the refill and setCurrentRow away from the row lambda. When the
    // counts match, only changed texts are rewritten and the items stay; for example, after Up
    // swaps two rows only those two items change.
    const QSignalBlocker quiet(lstSelected);
    if (lstSelected->count() != m_list.entries().size()) {
        lstSelected->clear();
        lstSelected->addItems(m_list.entries());
    } else {
        for (int i = 0; i < lstSelected->count(); ++i)
            if (lstSelected->item(i)->text() != m_list.entries().at(i))
                lstSelected->item(i)->setText(m_list.entries().at(i));
    }
    lstSelected->setCurrentRow(m_list.selected());
    refreshCaption();
    updateButtons();
}

void TfrmSeq::updateButtons() {
    // Button states depend on both the model and whether the source list has a selection.
    const playlist::SequenceButtons b = m_list.buttons(sourceSelected());
    spdInsert->setEnabled(b.insert);
    spdReplace->setEnabled(b.replace);
    spdRemove->setEnabled(b.remove);
    spdRemoveAll->setEnabled(b.removeAll);
    spdDec->setEnabled(b.up);
    spdInc->setEnabled(b.down);
}
