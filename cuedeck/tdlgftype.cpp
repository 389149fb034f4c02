/*
 * A dialog choosing whether New makes a sequence or a schedule: reset restores the Sequence
 * default and its focus, and scheduleChosen reports the choice after the dialog closes.
 */
#include "cuedeck/tdlgftype.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgFType::TdlgFType(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("File Type"));
    rbSequence = new QRadioButton(QStringLiteral("S&equence"));
    rbSchedule = new QRadioButton(QStringLiteral("S&chedule"));
    auto* buttons = new QDialogButtonBox;
    // OK is the default button, so Enter accepts the current choice.
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbSequence);
    layout->addWidget(rbSchedule);
    layout->addWidget(buttons);
    // Both radio buttons end up children of the dialog, so Qt makes them mutually exclusive; reset
    // gives the starting choice.
    reset();
}

void TdlgFType::reset() {
    rbSequence->setChecked(true);
    rbSequence->setFocus();
}

bool TdlgFType::scheduleChosen() const {
    return rbSchedule->isChecked();
}
