#include "cuedeck/ttimelineform.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDays = 7;
constexpr int kHourAxis = 44; // width of the hour labels
constexpr int kDayTitle = 22; // height of the day titles
constexpr int kBottom = 8;    // room for the last hour label

} // namespace

TimelineView::TimelineView(const playlist::ScheduleTimeline& timeline, QWidget* parent)
    : QWidget(parent), m_timeline(timeline) {
    setMinimumSize(520, 360);
}

void TimelineView::setFrom(const QDate& from) {
    m_from = from;
    m_days.clear();
    for (int d = 0; d < kDays; ++d)
        m_days.append(m_timeline.stretches(from.addDays(d)));
    update();
}

void TimelineView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const double dayWidth = double(width() - kHourAxis) / kDays;
    const double minuteHeight = double(height() - kDayTitle - kBottom) / playlist::kMinutesPerDay;
    auto yOf = [&](int minute) {
        return kDayTitle + minute * minuteHeight;
    };

    p.setPen(palette().color(QPalette::Mid));
    for (int h = 0; h <= 24; h += 2) {
        const double y = yOf(h * 60);
        p.drawLine(QPointF(kHourAxis - 4, y), QPointF(width(), y));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(0, y - 8, kHourAxis - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   playlist::minuteText(h * 60));
        p.setPen(palette().color(QPalette::Mid));
    }
    for (int d = 0; d < m_days.size(); ++d) {
        const double x = kHourAxis + d * dayWidth;
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(x, 0, dayWidth, kDayTitle), Qt::AlignCenter,
                   m_from.addDays(d).toString(QStringLiteral("ddd MM-dd")));
        for (const playlist::Stretch& s : m_days[d]) {
            if (s.rows.isEmpty())
                continue;
            const QRectF box(x + 2, yOf(s.begin), dayWidth - 4, yOf(s.end) - yOf(s.begin));
            // One row in the highlight colour, overlaps darker with every row more.
            QColor fill = palette().color(QPalette::Highlight);
            if (s.rows.size() > 1)
                fill = fill.darker(100 + 25 * std::min<int>(s.rows.size() - 1, 4));
            p.fillRect(box, fill);
            p.setPen(palette().color(QPalette::Base));
            p.drawRect(box);
            QStringList numbers;
            for (int r : s.rows)
                numbers << QString::number(r + 1);
            p.setPen(palette().color(QPalette::HighlightedText));
            p.drawText(box.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       numbers.join(QLatin1Char(',')));
        }
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(QPointF(x, kDayTitle), QPointF(x, height()));
    }
}

TTimelineForm::TTimelineForm(const QList<playlist::ScheduleRow>& rows, const QDate& from,
                             QWidget* parent)
    : QDialog(parent), m_timeline(rows) {
    setWindowTitle(QStringLiteral("Timeline"));
    edtFrom = new QDateEdit(from);
    edtFrom->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtFrom->setCalendarPopup(true);
    auto* fromLabel = new QLabel(QStringLiteral("&From:"));
    fromLabel->setBuddy(edtFrom);
    view = new TimelineView(m_timeline);
    view->setFrom(from);
    lblNotes = new QLabel(playlist::timelineNotes(m_timeline).join(QLatin1String("; ")));
    lblNotes->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edtFrom, &QDateEdit::dateChanged, view, &TimelineView::setFrom);

    auto* top = new QHBoxLayout;
    top->addWidget(fromLabel);
    top->addWidget(edtFrom);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(view, 1);
    layout->addWidget(lblNotes);
    layout->addWidget(buttons);
}
