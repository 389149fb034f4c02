#pragma once
// "Setup": the serial port of the maintenance link, COM1 or COM2.
#include <QDialog>

class QComboBox;
class QPushButton;

class TSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetupForm(QWidget* parent = nullptr);

    // Selects "COM1" when port is "COM1", otherwise "COM2".
    void load(const QString& port);
    // "COM2" when the second entry is selected, otherwise "COM1".
    QString port() const;

    QComboBox* cbComPort;
    QPushButton* btOk;
    QPushButton* btCancel;
};
