/*
 * Shows the sign's play log as a separate window with a status bar of date, time and polling
 * state. tick shows the clock and re-arms itself every second through platform::Clock::callAfter.
 * open, closeEvent and the destructor all call stopClock first, so the window's own calls leave at
 * most one timer pending and no callback outlives the form. Closing the window emits
 * closedByOperator.
 */
#include "trans/tlogform.h"

#include "common/ui/dialogparts.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// A fixed-width sunken label used for each status bar panel.
QLabel* panel(int width, Qt::Alignment align) {
    auto* l = new QLabel;
    l->setFixedWidth(width);
    l->setAlignment(align);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

} // namespace

TLogForm::TLogForm(platform::Clock& clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint),
      m_clock(clock) {
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("Show Play Log"));
    MemoLog = new QPlainTextEdit;
    MemoLog->setReadOnly(true);
    MemoLog->setFont(ui::listingFont());

    auto* status = new QStatusBar;
    status->setSizeGripEnabled(false);
    m_date = panel(120, Qt::AlignCenter);
    m_time = panel(100, Qt::AlignCenter);
    m_poll = panel(250, Qt::AlignLeft | Qt::AlignVCenter);
    btClose = new QPushButton(QStringLiteral("Close"));
    btClose->setToolTip(QStringLiteral("Close Play Log"));
    btClose->setFixedWidth(50);
    status->addWidget(m_date);
    status->addWidget(m_time);
    status->addWidget(m_poll);
    status->addWidget(btClose);
    connect(btClose, &QPushButton::clicked, this, &TLogForm::btCloseClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MemoLog);
    layout->addWidget(status);
    resize(560, 400);
}

// Cancels the pending tick so its callback cannot reach a destroyed form.
TLogForm::~TLogForm() {
    stopClock();
}

void TLogForm::setLines(const QStringList& lines) {
    MemoLog->setPlainText(lines.join('\n'));
}

void TLogForm::appendLines(const QStringList& lines) {
    for (const QString& l : lines)
        MemoLog->appendPlainText(l);
}

void TLogForm::setPollState(const QString& text) {
    m_poll->setText(text);
}

// Centres on the anchor only on the first showing and when an anchor is given. The clock is
// restarted at once rather than after a second.
void TLogForm::open(const QWidget* anchor) {
    if (!isVisible() && anchor) {
        const QRect a = anchor->frameGeometry();
        // An anchor centred at (500,400) with a 560x400 window puts the window's corner at
        // (220,200).
        move(a.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    stopClock();
    tick();
}

void TLogForm::tick() {
    const QDateTime now = m_clock.localDateTime();
    m_date->setText(QStringLiteral("%1-%2-%3")
                        .arg(now.date().year())
                        .arg(now.date().month())
                        .arg(now.date().day()));
    m_time->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    // Each tick schedules the next one; m_timer always holds the latest id.
    m_timer = m_clock.callAfter(1000, [this] { tick(); });
}

void TLogForm::stopClock() {
    if (m_timer)
        m_clock.cancel(m_timer);
    // A zero id marks that no tick is pending.
    m_timer = 0;
}

void TLogForm::btCloseClick() {
    close();
}

void TLogForm::closeEvent(QCloseEvent* e) {
    stopClock();
    QWidget::closeEvent(e);
    // Emitted after the base handler, on every close, whether from Close or otherwise.
    emit closedByOperator();
}
