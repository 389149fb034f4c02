#pragma once
// "Timeline": a week of the schedule from a chosen date, one column a day, the stretches
// in which rows play drawn over the hours (a row's file and times on hover), a legend, and
// the rows that never play in a list of their own beside the week.
#include "common/playlist/timeline.h"

#include <QDialog>

class QDateEdit;
class QListWidget;

// The painted week: columns are days, the height is the 24 hours.
class TimelineView : public QWidget {
    Q_OBJECT
public:
    TimelineView(const playlist::ScheduleTimeline& timeline,
                 const QList<playlist::ScheduleRow>& rows, QWidget* parent = nullptr);
    void setFrom(const QDate& from);
    QSize sizeHint() const override { return {520, 440}; }

    // The fill of a stretch in which rows rows play (0: a gap): one row in the highlight
    // colour, overlaps darker with every row more.
    static QColor fillFor(const QPalette& palette, qsizetype rows);
    // What hovering at pos shows: each row playing there with its file and times; empty
    // outside the stretches.
    QString toolTipAt(const QPoint& pos) const;
    // Where day (0 the first shown) and minute of the day are drawn.
    QPoint pointOf(int day, int minute) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double dayWidth() const;
    double minuteHeight() const;

    const playlist::ScheduleTimeline& m_timeline;
    const QList<playlist::ScheduleRow>& m_rows;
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
    QListWidget* lstNever; // the rows that never play, with their files

private:
    QList<playlist::ScheduleRow> m_rows;
    playlist::ScheduleTimeline m_timeline;
};
