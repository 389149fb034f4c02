/*
 * Shows the loaded picture's width and height in disabled boxes, for display only, with a Stretch
 * check box. OK accepts the dialog and Cancel rejects it. After the dialog returns, the caller
 * reads the choice through stretch().
 */
#include "pixlet/tfrmimgsize.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pixlet {

TfrmImgSize::TfrmImgSize(QSize pictureSize, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Size of Image"));
    setObjectName(QStringLiteral("TfrmImgSize"));
    auto* layout = new QVBoxLayout(this);
    auto* size = new QGroupBox(QStringLiteral("Size"));
    auto* form = new QFormLayout(size);
    edtW = new QLineEdit(QString::number(pictureSize.width()));
    edtH = new QLineEdit(QString::number(pictureSize.height()));
    edtW->setEnabled(false);
    edtH->setEnabled(false);
    form->addRow(QStringLiteral("Width"), edtW);
    form->addRow(QStringLiteral("Height"), edtH);
    layout->addWidget(size);
    chkStretch = new QCheckBox(QStringLiteral("Stretch"));
    layout->addWidget(chkStretch);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The OK label is set explicitly, so it does not depend on the platform's default text.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus goes to the check box because both edit boxes are disabled.
    chkStretch->setFocus();
}

bool TfrmImgSize::stretch() const {
    // This reads the box's state live, so it holds the choice made before the dialog closed.
    return chkStretch->isChecked();
}

} // namespace pixlet
