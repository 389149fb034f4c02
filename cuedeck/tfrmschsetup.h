#pragma once
// "Schedule Setup": the playing time, the kind and its week palette, month palette or
// date of one schedule entry.
#include "common/playlist/editormodel.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QTableWidget;
class QToolButton;
namespace ui {
class Prompter;
}

class TfrmSchsetup : public QDialog {
    Q_OBJECT
public:
    TfrmSchsetup(ui::Prompter& prompter, QWidget* parent = nullptr);

    // Fills the boxes (load_setup_dialog), then the grids, focus and groups as on opening.
    void load(const playlist::ScheduleSetup& setup);
    // What the boxes hold now.
    playlist::ScheduleSetup setup() const;

    QLineEdit* edtHour;
    QLineEdit* edtMinute;
    QLineEdit* edtHour2;
    QLineEdit* edtMinute2;
    QComboBox* cboKind;
    QGroupBox* grpWeek;
    QTableWidget* strgrdWeek = nullptr;
    QLineEdit* edtWeek;
    QGroupBox* grpMonth;
    QTableWidget* strgrdMonth = nullptr;
    QLineEdit* edtMonth;
    QGroupBox* grpDate;
    QLineEdit* edtMon;
    QLineEdit* edtDay;

    // "&OK": refuses an empty palette of the fourth or fifth kind.
    void btnOKClick();
    // Toggles the day of the current cell of a palette grid (double click or Space).
    void toggleWeekCell();
    void toggleMonthCell();
    // Shows only the palette or date group the kind uses.
    void disabled_control();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A box with its up and down spin buttons.
    QWidget* spinBox(QLineEdit* edit, playlist::BoxRange range);

    ui::Prompter& m_prompter;
    playlist::DayPalette m_week{7};
    playlist::DayPalette m_month{31};
    QList<std::pair<QLineEdit*, playlist::BoxRange>> m_boxes;
};
