#pragma once
// "Setup": the sign matrix, the colour kind, the Windows-font switch and the VOR margins.
#include "pixlet/core/session.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace pixlet {

class TfrmParam : public QDialog {
    Q_OBJECT
public:
    explicit TfrmParam(const SetupInput& values, QWidget* parent = nullptr);
    // The boxes as typed.
    SetupInput input() const;

    QTabWidget* tabs;
    QLineEdit* edtSignW;
    QLineEdit* edtSignH;
    QComboBox* cboColorKind;
    QCheckBox* chkWindowsFonts;
    QLineEdit* edtTFT_L;
    QLineEdit* edtTFT_T;
    QLineEdit* edtTFT_R;
    QLineEdit* edtTFT_B;
};

} // namespace pixlet
