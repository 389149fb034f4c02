/*
 * Builds the schedule-setup dialog and moves a playlist::ScheduleSetup into and out of its
 * widgets. The widgets are time boxes with spin arrows, a kind combo, a week grid, a month grid
 * and a date row. load fills the boxes, reads the week and month box texts into the two DayPalette
 * members, and marks the grid cells to match. A cell toggle updates the palette, restyles that
 * cell and rewrites the read-only box from the palette, so the box text is what setup() returns.
 * One event filter serves both grids (Space toggles) and every spin-box edit (focus in and out
 * rewrite its text).
 */
#include "cuedeck/tfrmschsetup.h"

#include "common/ui/prompter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A grid of day cells, each wide enough for the longest text it holds in bold (a set day
// shows bold), at least minCellWidth pixels, and as high as the font needs.
QTableWidget* paletteGrid(int columns, int rows, int minCellWidth, const QStringList& texts) {
    auto* grid = new QTableWidget(rows, columns);
    QFont bold = grid->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int cellWidth = minCellWidth;
    for (const QString& t : texts)
        cellWidth = std::max(cellWidth, fm.horizontalAdvance(t) + 2 * fm.averageCharWidth() + 4);
    // A row is the bold font height plus 6, but never under 20 pixels.
    const int cellHeight = std::max(20, fm.height() + 6);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lowering the header minimums stops small default sizes from being clamped up. Without this,
    // the cells would no longer match the fixed size set below.
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->horizontalHeader()->setDefaultSectionSize(cellWidth);
    grid->verticalHeader()->setDefaultSectionSize(cellHeight);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The widget is fixed to exactly the cells plus both frame edges, with scroll bars off, so
    // every cell shows and nothing scrolls. For example, 7 columns of 44 pixels with a 1-pixel
    // frame give 310 pixels.
    grid->setFixedSize(columns * cellWidth + 2 * grid->frameWidth(),
                       rows * cellHeight + 2 * grid->frameWidth());
    return grid;
}

// A set day shows lit, so the grid reads like the box beside it; the colour differs from
// the current cell's.
void markCell(QTableWidget* grid, int row, int column, bool set) {
    // Cells without an item are left alone. Clearing a flag sets empty brushes, so the cell falls
    // back to the view's default colours.
    if (QTableWidgetItem* item = grid->item(row, column)) {
        QFont f = item->font();
        f.setBold(set);
        item->setFont(f);
        item->setBackground(set ? QBrush(QColor(255, 176, 32)) : QBrush());
        item->setForeground(set ? QBrush(Qt::black) : QBrush());
    }
}

} // namespace

TfrmSchsetup::TfrmSchsetup(ui::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("Schedule Setup"));
    edtHour = new QLineEdit;
    edtMinute = new QLineEdit;
    edtHour2 = new QLineEdit;
    edtMinute2 = new QLineEdit;
    auto* timeGroup = new QGroupBox(QStringLiteral("Playing &Time"));
    auto* timeRow = new QHBoxLayout(timeGroup);
    // Registers each edit through spinBox, so both time pairs land in m_boxes with the hour or
    // minute range.
    auto addTime = [&](QLineEdit* hour, QLineEdit* minute) {
        timeRow->addWidget(new QLabel(QStringLiteral("Hour")));
        timeRow->addWidget(spinBox(hour, playlist::kHourBox));
        timeRow->addWidget(new QLabel(QStringLiteral("Min")));
        timeRow->addWidget(spinBox(minute, playlist::kMinuteBox));
    };
    addTime(edtHour, edtMinute);
    timeRow->addWidget(new QLabel(QStringLiteral("~")));
    addTime(edtHour2, edtMinute2);

    cboKind = new QComboBox;
    cboKind->addItems(playlist::scheduleKindLabels());
    auto* kindLabel = new QLabel(QStringLiteral("&Kind"));
    kindLabel->setBuddy(cboKind);

    grpWeek = new QGroupBox(QStringLiteral("Week Palette"));
    const QStringList titles = playlist::weekGridTitles();
    // One row of 7 columns, each at least 44 pixels and sized for the titles. titles must hold at
    // least 7 entries, since each column indexes it directly.
    strgrdWeek = paletteGrid(7, 1, 44, titles);
    for (int c = 0; c < 7; ++c)
        strgrdWeek->setItem(0, c, new QTableWidgetItem(titles[c]));
    edtWeek = new QLineEdit;
    edtWeek->setReadOnly(true);
    auto* weekLayout = new QVBoxLayout(grpWeek);
    weekLayout->addWidget(strgrdWeek);
    weekLayout->addWidget(edtWeek);

    grpMonth = new QGroupBox(QStringLiteral("Month Palette"));
    // Four rows of 10 cells sized for "31". Cells for which monthDayOfCell returns 0 get empty
    // text, and toggleMonthCell ignores them.
    strgrdMonth = paletteGrid(10, 4, 30, {QStringLiteral("31")});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c) {
            const int day = playlist::monthDayOfCell(r, c);
            strgrdMonth->setItem(r, c,
                                 new QTableWidgetItem(day ? QString::number(day) : QString()));
        }
    edtMonth = new QLineEdit;
    edtMonth->setReadOnly(true);
    auto* monthLayout = new QVBoxLayout(grpMonth);
    monthLayout->addWidget(strgrdMonth);
    monthLayout->addWidget(edtMonth);

    grpDate = new QGroupBox(QStringLiteral("Playing &Date"));
    edtMon = new QLineEdit;
    edtDay = new QLineEdit;
    auto* dateRow = new QHBoxLayout(grpDate);
    dateRow->addWidget(new QLabel(QStringLiteral("Month")));
    dateRow->addWidget(spinBox(edtMon, playlist::kMonthBox));
    dateRow->addWidget(new QLabel(QStringLiteral("Day")));
    dateRow->addWidget(spinBox(edtDay, playlist::kDayBox));
    dateRow->addStretch(1);

    auto* buttons = new QDialogButtonBox;
    // OK goes through btnOKClick rather than straight to accept, so the setup can be refused while
    // the dialog stays open.
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSchsetup::btnOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(timeGroup);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(kindLabel);
    kindRow->addWidget(cboKind, 1);
    layout->addLayout(kindRow);
    layout->addWidget(grpWeek);
    layout->addWidget(grpMonth);
    layout->addWidget(grpDate);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // A fixed size constraint lets the dialog shrink and grow as disabled_control hides and shows
    // the groups.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cboKind, &QComboBox::currentIndexChanged, this, &TfrmSchsetup::disabled_control);
    connect(strgrdWeek, &QTableWidget::cellDoubleClicked, this, &TfrmSchsetup::toggleWeekCell);
    connect(strgrdMonth, &QTableWidget::cellDoubleClicked, this, &TfrmSchsetup::toggleMonthCell);
    // Both grids and every spin-box edit send their events to this dialog's eventFilter.
    strgrdWeek->installEventFilter(this);
    strgrdMonth->installEventFilter(this);
}

QWidget* TfrmSchsetup::spinBox(QLineEdit* edit, playlist::BoxRange range) {
    edit->setFixedWidth(40);
    // Registering the edit with its range in m_boxes is how eventFilter finds the range on focus
    // changes.
    edit->installEventFilter(this);
    m_boxes.append({edit, range});
    auto* up = new QToolButton;
    auto* down = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setFixedSize(16, 11);
        // The arrows take no focus, so clicking one does not pull focus out of the edit and
        // trigger its focus-out rewrite. Auto-repeat keeps stepping while the arrow is held.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    // Each click replaces the text with boxOnSpin of the current text, the range and +1 or -1. The
    // edit is the connection context, so the lambda goes away with the edit.
    connect(up, &QToolButton::clicked, edit,
            [edit, range] { edit->setText(playlist::boxOnSpin(edit->text(), range, +1)); });
    connect(down, &QToolButton::clicked, edit,
            [edit, range] { edit->setText(playlist::boxOnSpin(edit->text(), range, -1)); });
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(edit);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    row->addLayout(arrows);
    return box;
}

void TfrmSchsetup::load(const playlist::ScheduleSetup& s) {
    edtHour->setText(s.hour1);
    edtMinute->setText(s.minute1);
    edtHour2->setText(s.hour2);
    edtMinute2->setText(s.minute2);
    cboKind->setCurrentIndex(s.kindIndex);
    edtMon->setText(s.month);
    edtDay->setText(s.day);
    // Making the top-left cell current lets Space toggle a defined cell before any click.
    strgrdWeek->setCurrentCell(0, 0);
    strgrdMonth->setCurrentCell(0, 0);
    edtHour->setFocus();
    // Called directly because setCurrentIndex emits no signal when the index already equals
    // s.kindIndex.
    disabled_control();
    // readin_Tweek and readin_Tmonth: the flags from the boxes.
    m_week.readIn(s.weekBox);
    // The box text is rebuilt from the palette rather than copied from s, so it holds the
    // palette's own read-out form.
    edtWeek->setText(m_week.readOut());
    m_month.readIn(s.monthBox);
    edtMonth->setText(m_month.readOut());
    // Every cell is restyled, which also clears marks left by an earlier load.
    for (int c = 0; c < 7; ++c)
        markCell(strgrdWeek, 0, c, m_week.isSet(playlist::weekDayOfColumn(c)));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c)
            markCell(strgrdMonth, r, c, m_month.isSet(playlist::monthDayOfCell(r, c)));
}

playlist::ScheduleSetup TfrmSchsetup::setup() const {
    playlist::ScheduleSetup s;
    s.hour1 = edtHour->text();
    s.minute1 = edtMinute->text();
    s.hour2 = edtHour2->text();
    s.minute2 = edtMinute2->text();
    s.kindIndex = cboKind->currentIndex();
    // The week and month come from the read-only boxes, which the toggles keep in step with m_week
    // and m_month.
    s.weekBox = edtWeek->text();
    s.monthBox = edtMonth->text();
    s.month = edtMon->text();
    s.day = edtDay->text();
    return s;
}

void TfrmSchsetup::btnOKClick() {
    const QString refusal = playlist::setupRefusal(setup());
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    // On refusal the dialog stays open, and focus moves to the week grid for kind index 3 and to
    // the month grid otherwise.
    m_prompter.warning(this, QStringLiteral("Warning"), refusal);
    (cboKind->currentIndex() == 3 ? strgrdWeek : strgrdMonth)->setFocus();
}

void TfrmSchsetup::toggleWeekCell() {
    // Reads the grid's current cell rather than double-click arguments, so the same slot serves
    // Space from eventFilter. A column of -1 means there is no current cell.
    const int column = strgrdWeek->currentColumn();
    if (column < 0)
        return;
    const int day = playlist::weekDayOfColumn(column);
    m_week.toggle(day);
    markCell(strgrdWeek, 0, column, m_week.isSet(day));
    edtWeek->setText(m_week.readOut());
}

void TfrmSchsetup::toggleMonthCell() {
    const int day =
        playlist::monthDayOfCell(strgrdMonth->currentRow(), strgrdMonth->currentColumn());
    // Returns early when there is no current row or the cell holds no day (0). Otherwise the
    // palette flip, the cell mark and the box text are updated together.
    if (strgrdMonth->currentRow() < 0 || day == 0)
        return;
    m_month.toggle(day);
    markCell(strgrdMonth, strgrdMonth->currentRow(), strgrdMonth->currentColumn(),
             m_month.isSet(day));
    edtMonth->setText(m_month.readOut());
}

void TfrmSchsetup::disabled_control() {
    // Kind index 3 shows the week group, 4 the month group and 5 the date group. Any other index
    // hides all three.
    const int kind = cboKind->currentIndex();
    grpWeek->setVisible(kind == 3);
    grpMonth->setVisible(kind == 4);
    grpDate->setVisible(kind == 5);
}

bool TfrmSchsetup::eventFilter(QObject* watched, QEvent* event) {
    // Space on either grid is consumed after the toggle, so the view does not handle the key too.
    if ((watched == strgrdWeek || watched == strgrdMonth) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        watched == strgrdWeek ? toggleWeekCell() : toggleMonthCell();
        return true;
    }
    // For a registered edit, focus-in rewrites the text with boxOnFocus and focus-out with
    // boxOnLeave under that edit's range. These events are not consumed, so the edit still
    // receives them.
    for (const auto& [edit, range] : m_boxes) {
        if (watched != edit)
            continue;
        if (event->type() == QEvent::FocusIn)
            edit->setText(playlist::boxOnFocus(edit->text()));
        else if (event->type() == QEvent::FocusOut)
            edit->setText(playlist::boxOnLeave(edit->text(), range));
    }
    return QDialog::eventFilter(watched, event);
}
