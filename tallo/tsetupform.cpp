/*
 * Builds the Setup dialog. It has a group with width and height spin boxes for the sign matrix, a
 * group holding a fixed note that points COM port setup to another program, and an okCancelRow at
 * the bottom. The spin boxes are public members, which callers read and set directly.
 */
#include "tallo/tsetupform.h"

#include "common/ui/windowfit.h"
#include "tallo/formparts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

TSetupForm::TSetupForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Setup"));
    auto* matrix = new QGroupBox(QStringLiteral(" Sign Matrix "), this);
    seWidth = new QSpinBox(matrix);
    seWidth->setObjectName(QStringLiteral("seWidth"));
    // Width is limited to 16–512 columns and height to 8–128 rows; QSpinBox clamps values set
    // outside these ranges.
    seWidth->setRange(16, 512);
    seHeight = new QSpinBox(matrix);
    seHeight->setObjectName(QStringLiteral("seHeight"));
    seHeight->setRange(8, 128);
    auto* form = new QFormLayout(matrix);
    form->addRow(QStringLiteral("Width:"), seWidth);
    form->addRow(QStringLiteral("Height:"), seHeight);

    auto* port = new QGroupBox(QStringLiteral(" COM Port "), this);
    auto* note = new QVBoxLayout(port);
    note->addWidget(
        new QLabel(QStringLiteral("Please use the \"Sign Communication\" program"), port));
    note->addWidget(new QLabel(QStringLiteral("to setup COM port."), port));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(matrix);
    layout->addWidget(port);
    layout->addStretch();
    layout->addLayout(tallo::okCancelRow(this));
    // The starting size is 395×300, or 480×375 on a large-font screen.
    ui::fitWindow(this,
                  ui::largeFontScreen(ui::screenMetrics(this)) ? QSize(480, 375) : QSize(395, 300));
}
