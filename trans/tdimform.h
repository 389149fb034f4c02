#pragma once
// "Dimming": the brightness level sent with the set-dimming command.
#include <QDialog>

class QRadioButton;
class QPushButton;

class TDimForm : public QDialog {
    Q_OBJECT
public:
    explicit TDimForm(QWidget* parent = nullptr);
    // Selects "Auto", as every opening does.
    void prepare();
    // 0 Auto, 1 Low, 2 High.
    int level() const;

    QRadioButton* rbAuto;
    QRadioButton* rbLow;
    QRadioButton* rbHigh;
    QPushButton* btOk;
    QPushButton* btCancel;
};
