/*
 * Builds a two-tab setup dialog from a SetupInput and reads it back. The constructor fills the
 * System tab (sign width and height, colour kind, Windows-font switch) and the VOR Font tab (four
 * reserved margins) from the given values. input() collects the widgets' current contents into a
 * fresh SetupInput. Text boxes are returned exactly as typed, with no parsing or range check in
 * this dialog, so the caller must validate them.
 */
#include "pixlet/tfrmparam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pixlet {

TfrmParam::TfrmParam(const SetupInput& values, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Setup"));
    setObjectName(QStringLiteral("TfrmParam"));
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    layout->addWidget(tabs);

    auto* system = new QWidget;
    auto* sysLayout = new QVBoxLayout(system);
    auto* matrix = new QGroupBox(QStringLiteral("Sign Matrix"));
    auto* matrixForm = new QFormLayout(matrix);
    edtSignW = new QLineEdit(values.width);
    edtSignH = new QLineEdit(values.height);
    matrixForm->addRow(QStringLiteral("Width"), edtSignW);
    matrixForm->addRow(QStringLiteral("Height"), edtSignH);
    sysLayout->addWidget(matrix);
    auto* kindForm = new QFormLayout;
    cboColorKind = new QComboBox;
    for (int k = 0; k < kKinds; ++k)
        cboColorKind->addItem(colorKindLabel(k));
    // When validColorKind rejects values.kind, index -1 is selected, which leaves the combo box
    // blank instead of showing some arbitrary kind; input() then reports -1 for kind until the
    // user picks one.
    cboColorKind->setCurrentIndex(validColorKind(values.kind) ? values.kind : -1);
    kindForm->addRow(QStringLiteral("Color Kind"), cboColorKind);
    sysLayout->addLayout(kindForm);
    chkWindowsFonts = new QCheckBox(QStringLiteral("Use Windows Fonts"));
    chkWindowsFonts->setChecked(values.windowsFonts);
    sysLayout->addWidget(chkWindowsFonts);
    sysLayout->addStretch();
    // The tab widget takes ownership of each page, so the bare new QWidget pages are deleted with
    // the dialog.
    tabs->addTab(system, QStringLiteral("System"));

    auto* vor = new QWidget;
    auto* vorLayout = new QVBoxLayout(vor);
    auto* space = new QGroupBox(QStringLiteral("Space Reserved"));
    auto* spaceForm = new QFormLayout(space);
    edtTFT_L = new QLineEdit(values.left);
    edtTFT_T = new QLineEdit(values.top);
    edtTFT_R = new QLineEdit(values.right);
    edtTFT_B = new QLineEdit(values.bottom);
    spaceForm->addRow(QStringLiteral("Left"), edtTFT_L);
    spaceForm->addRow(QStringLiteral("Top"), edtTFT_T);
    spaceForm->addRow(QStringLiteral("Right"), edtTFT_R);
    spaceForm->addRow(QStringLiteral("Bottom"), edtTFT_B);
    vorLayout->addWidget(space);
    vorLayout->addStretch();
    tabs->addTab(vor, QStringLiteral("VOR Font"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The label is set explicitly so the accept button reads "OK" whatever text the platform style
    // would give it.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog opens on the System tab with the width box focused, so typing starts in the first
    // field.
    tabs->setCurrentIndex(0);
    edtSignW->setFocus();
}

SetupInput TfrmParam::input() const {
    SetupInput in;
    in.width = edtSignW->text();
    in.height = edtSignH->text();
    // This is -1 when no valid kind was preselected and the user chose none; it is otherwise the
    // list position, from 0 to kKinds - 1.
    in.kind = cboColorKind->currentIndex();
    in.windowsFonts = chkWindowsFonts->isChecked();
    in.left = edtTFT_L->text();
    in.top = edtTFT_T->text();
    in.right = edtTFT_R->text();
    in.bottom = edtTFT_B->text();
    return in;
}

} // namespace pixlet
