#pragma once
// "Show Play Log": the sign's play log as the polling brings it, with the PC's clock.
#include <QWidget>

#include "common/platform/clock.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

class TLogForm : public QWidget {
    Q_OBJECT
public:
    TLogForm(platform::Clock& clock, QWidget* parent = nullptr);
    ~TLogForm() override;

    // Replaces the shown log by these lines.
    void setLines(const QStringList& lines);
    // Adds lines below the shown ones.
    void appendLines(const QStringList& lines);
    // The polling state in the third panel ("Get Play Log", "Unchanged Play Log").
    void setPollState(const QString& text);
    // Shows the window and starts the one-second clock.
    // Shows the window; a first showing is centred on anchor (the main window).
    void open(const QWidget* anchor = nullptr);

    QPlainTextEdit* MemoLog;
    QLabel* m_date;
    QLabel* m_time;
    QLabel* m_poll;
    QPushButton* btClose;

signals:
    // "Close" was pressed: the polling operation ends.
    void closedByOperator();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void btCloseClick();
    void tick();
    void stopClock();

    platform::Clock& m_clock;
    platform::TimerId m_timer = 0;
};
