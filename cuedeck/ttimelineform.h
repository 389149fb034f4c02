#pragma once
// "Timeline": a week of the schedule from a chosen date, one column a day, the stretches
// in which rows play drawn over the hours, and the rows that never play listed below.
#include "common/playlist/timeline.h"

#include <QDialog>

class QDateEdit;
class QLabel;

// The painted week: columns are days, the height is the 24 hours.
class TimelineView : public QWidget {
    Q_OBJECT
public:
    TimelineView(const playlist::ScheduleTimeline& timeline, QWidget* parent = nullptr);
    void setFrom(const QDate& from);
    QSize sizeHint() const override { return {700, 480}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const playlist::ScheduleTimeline& m_timeline;
    QDate m_from;
    QList<QList<playlist::Stretch>> m_days;
};

class TTimelineForm : public QDialog {
    Q_OBJECT
public:
    TTimelineForm(const QList<playlist::ScheduleRow>& rows, const QDate& from,
                  QWidget* parent = nullptr);

    QDateEdit* edtFrom;
    TimelineView* view;
    QLabel* lblNotes;

private:
    playlist::ScheduleTimeline m_timeline;
};
