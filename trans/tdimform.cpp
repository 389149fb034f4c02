/*
 * Dimming dialog with three exclusive radio buttons in one group. prepare resets the choice to
 * Auto before each showing, and level reads the choice afterwards.
 */
#include "trans/tdimform.h"

#include "common/ui/dialogparts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDimForm::TDimForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DimForm"));
    setWindowTitle(QStringLiteral("Dimming"));
    auto* group = new QGroupBox(QStringLiteral(" Level Control "));
    auto* radios = new QVBoxLayout(group);
    rbAuto = new QRadioButton(QStringLiteral("Auto"));
    rbLow = new QRadioButton(QStringLiteral("Low"));
    rbHigh = new QRadioButton(QStringLiteral("High"));
    for (QRadioButton* rb : {rbAuto, rbLow, rbHigh})
        radios->addWidget(rb);
    rbAuto->setChecked(true);

    // okCancelRow fills btOk and btCancel and returns their row.
    QHBoxLayout* buttons = ui::okCancelRow(this, &btOk, &btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TDimForm::prepare() {
    rbAuto->setChecked(true);
}

int TDimForm::level() const {
    // Auto gives 0, Low 1, High 2. With none checked the result is also 0.
    if (rbLow->isChecked())
        return 1;
    if (rbHigh->isChecked())
        return 2;
    return 0;
}
