#pragma once
// "Setup": the sign matrix size of the score editor.
#include <QDialog>

class QSpinBox;

class TSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetupForm(QWidget* parent = nullptr);

    QSpinBox* seWidth;
    QSpinBox* seHeight;
};
