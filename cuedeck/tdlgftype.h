#pragma once
// "File Type": whether New makes a sequence or a schedule.
#include <QDialog>

class QRadioButton;

class TdlgFType : public QDialog {
    Q_OBJECT
public:
    explicit TdlgFType(QWidget* parent = nullptr);
    // Checks "S&equence" and gives it the focus, as each time the dialog opens.
    void reset();
    bool scheduleChosen() const;

    QRadioButton* rbSequence;
    QRadioButton* rbSchedule;
};
