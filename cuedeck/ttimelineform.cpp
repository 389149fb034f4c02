/*
 * Draws one week of a schedule beside a list of the rows that never play. TTimelineForm owns a
 * copy of the rows and a ScheduleTimeline built from that copy, and passes both to TimelineView by
 * reference, so the view must not outlive the form. setFrom asks the timeline for the stretches of
 * each of the seven days and caches them in m_days. paintEvent and toolTipAt map pixels to day and
 * minute through the same dayWidth and minuteHeight, so drawing and hovering agree. The From date
 * edit drives setFrom directly.
 */
#include "cuedeck/ttimelineform.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int kDays = 7;
constexpr int kHourAxis = 44;   // width of the hour labels
constexpr int kDayTitle = 34;   // height of the day titles (weekday above date)
constexpr int kBottom = 8;      // room for the last hour label
constexpr int kTipRows = 12;    // rows named in a hover text; the rest are counted
constexpr int kSideWidth = 280; // the legend and the list of rows that never play

// "row 3: c:\signs\news.anx 08:00-17:30" (rows from 1), the times as the row has them.
QString rowText(const QList<playlist::ScheduleRow>& rows, int row) {
    // row is a 0-based index, and the text shows row + 1.
    const playlist::ScheduleRow& r = rows.at(row);
    return QStringLiteral("row %1: %2 %3-%4")
        .arg(row + 1)
        .arg(r.cells[playlist::FileName], r.cells[playlist::BegTime], r.cells[playlist::EndTime]);
}

// A legend entry: a swatch of the fill and its meaning.
QWidget* legendEntry(const QColor& fill, const QString& text) {
    auto* entry = new QWidget;
    auto* layout = new QHBoxLayout(entry);
    layout->setContentsMargins(0, 0, 0, 0);
    // The one-pixel frame in the Mid colour keeps the gap swatch visible, since its fill equals
    // the Base background.
    QPixmap swatch(16, 12);
    swatch.fill(fill);
    {
        QPainter p(&swatch);
        p.setPen(entry->palette().color(QPalette::Mid));
        p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    }
    auto* picture = new QLabel;
    picture->setPixmap(swatch);
    layout->addWidget(picture);
    layout->addWidget(new QLabel(text), 1);
    return entry;
}

} // namespace

TimelineView::TimelineView(const playlist::ScheduleTimeline& timeline,
                           const QList<playlist::ScheduleRow>& rows, QWidget* parent)
    : QWidget(parent), m_timeline(timeline), m_rows(rows) {
    setMinimumSize(360, 300);
    setMouseTracking(true);
}

void TimelineView::setFrom(const QDate& from) {
    m_from = from;
    // m_days is rebuilt for all seven days, then update schedules a repaint; painting and tooltips
    // read only this cache.
    m_days.clear();
    for (int d = 0; d < kDays; ++d)
        m_days.append(m_timeline.stretches(from.addDays(d)));
    update();
}

QColor TimelineView::fillFor(const QPalette& palette, qsizetype rows) {
    // One row uses Highlight, and each further row darkens it by 25 percent, capped at four more
    // rows. For example, 3 rows give darker(150), and 6 or more give darker(200).
    if (rows == 0)
        return palette.color(QPalette::Base);
    const QColor one = palette.color(QPalette::Highlight);
    return rows == 1 ? one : one.darker(100 + 25 * int(std::min<qsizetype>(rows - 1, 4)));
}

double TimelineView::dayWidth() const {
    // The width left after the hour axis, split seven ways. For example, a width of 520 gives (520
    // - 44) / 7 = 68 pixels.
    return double(width() - kHourAxis) / kDays;
}

double TimelineView::minuteHeight() const {
    return double(height() - kDayTitle - kBottom) / playlist::kMinutesPerDay;
}

QPoint TimelineView::pointOf(int day, int minute) const {
    // Returns the centre of the day column and of the minute's band, rounded to whole pixels; it
    // is the inverse of the mapping in toolTipAt.
    return QPointF(kHourAxis + (day + 0.5) * dayWidth(),
                   kDayTitle + (minute + 0.5) * minuteHeight())
        .toPoint();
}

QString TimelineView::toolTipAt(const QPoint& pos) const {
    if (pos.x() < kHourAxis || pos.y() < kDayTitle)
        return QString();
    // Truncation finds the band a pixel lies in. The checks below drop the bottom margin, anything
    // past the shown days, and everything before setFrom has filled m_days.
    const int day = int((pos.x() - kHourAxis) / dayWidth());
    const int minute = int((pos.y() - kDayTitle) / minuteHeight());
    if (day < 0 || day >= m_days.size() || minute < 0 || minute >= playlist::kMinutesPerDay)
        return QString();
    for (const playlist::Stretch& s : m_days.at(day)) {
        // Matches the stretch with begin <= minute < end. A matching stretch with no rows is a gap
        // and shows nothing.
        if (minute < s.begin || minute >= s.end)
            continue;
        if (s.rows.isEmpty())
            return QString();
        QStringList lines;
        // At most kTipRows rows are named; for example, 15 rows give 12 lines plus "... and 3
        // more".
        for (qsizetype i = 0; i < s.rows.size() && i < kTipRows; ++i)
            lines << rowText(m_rows, s.rows.at(i));
        if (s.rows.size() > kTipRows)
            lines << QStringLiteral("... and %1 more").arg(s.rows.size() - kTipRows);
        return lines.join(QLatin1Char('\n'));
    }
    return QString();
}

bool TimelineView::event(QEvent* event) {
    // Tooltip events are consumed whether or not there is text, and empty text hides any tip
    // already shown.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void TimelineView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Filling everything with the gap colour first means only stretches with rows need drawing.
    p.fillRect(rect(), fillFor(palette(), 0));
    const double dw = dayWidth();
    const double mh = minuteHeight();
    auto yOf = [&](int minute) {
        return kDayTitle + minute * mh;
    };

    p.setPen(palette().color(QPalette::Mid));
    // Draws a line every two hours from 0 to 24 inclusive. The pen switches to Text for each label
    // and back to Mid for the next line.
    for (int h = 0; h <= 24; h += 2) {
        const double y = yOf(h * 60);
        p.drawLine(QPointF(kHourAxis - 4, y), QPointF(width(), y));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(0, y - 8, kHourAxis - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   playlist::minuteText(h * 60));
        p.setPen(palette().color(QPalette::Mid));
    }
    for (int d = 0; d < m_days.size(); ++d) {
        const double x = kHourAxis + d * dw;
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(x, 0, dw, kDayTitle), Qt::AlignCenter,
                   m_from.addDays(d).toString(QStringLiteral("ddd\nMM-dd")));
        for (const playlist::Stretch& s : m_days[d]) {
            if (s.rows.isEmpty())
                continue;
            // Each stretch with rows is a box inset 2 pixels from the column edges and filled by
            // row count. It is outlined in Base and labelled with its 1-based row numbers joined
            // by commas.
            const QRectF box(x + 2, yOf(s.begin), dw - 4, yOf(s.end) - yOf(s.begin));
            p.fillRect(box, fillFor(palette(), s.rows.size()));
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
        // The day separator is drawn after the boxes, so it stays on top of them.
        p.drawLine(QPointF(x, kDayTitle), QPointF(x, height()));
    }
}

TTimelineForm::TTimelineForm(const QList<playlist::ScheduleRow>& rows, const QDate& from,
                             QWidget* parent)
    : QDialog(parent), m_rows(rows), m_timeline(m_rows) {
    setWindowTitle(QStringLiteral("Timeline"));
    edtFrom = new QDateEdit(from);
    edtFrom->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtFrom->setCalendarPopup(true);
    auto* fromLabel = new QLabel(QStringLiteral("&From:"));
    fromLabel->setBuddy(edtFrom);
    view = new TimelineView(m_timeline, m_rows);
    // Called once here, since dateChanged fires only on later changes.
    view->setFrom(from);

    // Beside the week, never over it: the legend, then the rows that never play, as many
    // as there are, each with its file.
    auto* side = new QWidget;
    side->setFixedWidth(kSideWidth);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(
        legendEntry(TimelineView::fillFor(palette(), 1), QStringLiteral("plays")));
    sideLayout->addWidget(legendEntry(TimelineView::fillFor(palette(), 2),
                                      QStringLiteral("overlap (darker: more rows)")));
    sideLayout->addWidget(legendEntry(TimelineView::fillFor(palette(), 0), QStringLiteral("gap")));
    sideLayout->addSpacing(8);
    lstNever = new QListWidget;
    lstNever->setUniformItemSizes(true);
    for (int r = 0; r < m_timeline.rowCount(); ++r) {
        // Only rows for which rowNote returns text are listed, and the label's count is taken
        // after this loop.
        const QString note = playlist::rowNote(m_timeline, r);
        if (note.isEmpty())
            continue;
        // The file's own name fits beside the note; its path and times are on hover.
        const QString file = m_rows.at(r).cells[playlist::FileName];
        // Keeps the text after the last backslash or slash. With neither, both searches give -1
        // and mid(0) keeps the whole text.
        const qsizetype slash =
            std::max(file.lastIndexOf(QLatin1Char('\\')), file.lastIndexOf(QLatin1Char('/')));
        auto* item = new QListWidgetItem(note + QStringLiteral("  ") + file.mid(slash + 1));
        item->setToolTip(rowText(m_rows, r));
        lstNever->addItem(item);
    }
    auto* neverLabel =
        new QLabel(QStringLiteral("Rows that &never play: %1").arg(lstNever->count()));
    neverLabel->setBuddy(lstNever);
    sideLayout->addWidget(neverLabel);
    sideLayout->addWidget(lstNever, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(edtFrom, &QDateEdit::dateChanged, view, &TimelineView::setFrom);

    auto* top = new QHBoxLayout;
    top->addWidget(fromLabel);
    top->addWidget(edtFrom);
    top->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(view, 1);
    middle->addWidget(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(buttons);
    // Room for a week whose days can be read, within a screen of 800 x 600.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The dialog starts at 780 x 560 unless the available area is smaller in either direction.
    const QSize room = screen ? screen->availableGeometry().size() : QSize(800, 600);
    resize(std::min(780, room.width()), std::min(560, room.height()));
}
