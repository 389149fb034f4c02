/*
 * Builds two pieces the editor's dialogs share: a titled box of radio buttons in a button group,
 * and an OK/Cancel row wired to a dialog's accept and reject.
 */
#include "tallo/formparts.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace tallo {

QGroupBox* radioGroup(const QString& title, const QStringList& items, int columns,
                      QButtonGroup** group, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    *group = new QButtonGroup(box);
    // Rows are rounded up and filled column by column: 7 items in 2 columns give 4 rows, so item 4
    // lands in row 0, column 1; columns must be above zero.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        // Column by column, as the sign's font list reads.
        grid->addWidget(b, i % rows, i / rows);
        (*group)->addButton(b, i);
    }
    // The button group is parented to the box and handed back through group, where the caller
    // reads the checked id.
    return box;
}

QLayout* okCancelRow(QDialog* dialog) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    ok->setObjectName(QStringLiteral("btOK"));
    cancel->setObjectName(QStringLiteral("btCancel"));
    // As the default button, OK accepts on Enter.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace tallo
