/*
 * Builds the player window around a player::Engine: the engine draws into its display image,
 * PictureControl stretches that image over the client area, and the engine reports back through
 * present, progress and playError. In preview mode the window has a frame and a tool bar, and
 * every resize ties the height to the width; in sign mode it sits frameless at the screen origin
 * at the sign's exact size. The first show calls FormActivate, which sizes and centres a preview
 * window and then starts playback from the event loop. The finish callback emits playingFinished
 * and closes the window, and every close or Escape asks the engine to stop.
 */
#include "reelo/tmainform.h"

#include "common/ui/prompter.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace reelo {

namespace {
// Fixed width of the page counter label; FormResize passes the same number to progressBarWidth so
// the bar's cap leaves room for the label.
constexpr int kPageWidth = 70;
} // namespace

PictureControl::PictureControl(QWidget* parent) : QWidget(parent) {
    // Every paint fills the whole area, either with the picture or with black, so Qt need not
    // clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Ignored lets the layout stretch or shrink the control to any size, whatever the picture's
    // size is.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void PictureControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Before a picture is set, or while it is empty, the area is plain black.
    if (!m_image || m_image->isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    // LEDs stay sharp: every sign pixel becomes a block, no smoothing.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Drawing into rect() scales the picture to the control's size without keeping its aspect
    // ratio.
    p.drawImage(rect(), *m_image);
}

// The engine gets this window as its PresentSink; it is declared after m_options and m_prompter,
// so both are already set when it is built.
TMainForm::TMainForm(const PlayerOptions& options, platform::Clock& clock,
                     player::RandomSource& random, ui::Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_options(options), m_prompter(prompter),
      m_engine(clock, random, *this, options.signWidth, options.signHeight) {
    setObjectName(QStringLiteral("TMainForm"));
    // Both modes stay on top; only sign mode drops the frame.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowStaysOnTopHint;
    if (!m_options.preview)
        flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    imgDisplay = new PictureControl(this);
    // The control keeps a pointer to the engine's display image, which lives as long as m_engine,
    // so each repaint shows whatever the engine last drew.
    imgDisplay->setPicture(&m_engine.display());
    layout->addWidget(imgDisplay, 1);

    ToolBar = new QToolBar(this);
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    tbPlayPause = new QToolButton(ToolBar);
    tbPlayPause->setToolTip(QStringLiteral("Play or Pause"));
    tbPlayPause->setAutoRaise(true);
    tbStop = new QToolButton(ToolBar);
    tbStop->setToolTip(QStringLiteral("Stop"));
    tbStop->setAutoRaise(true);
    tbStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    stPage = new QLabel(ToolBar);
    stPage->setAlignment(Qt::AlignCenter);
    stPage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    stPage->setFixedWidth(kPageWidth);
    ProgressBar = new QProgressBar(ToolBar);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    // The bar takes what the tool bar's own layout leaves, never more, so it is never pushed
    // into the overflow menu; FormResize caps it at the width the sizing rule gives.
    ProgressBar->setMinimumWidth(8);
    ProgressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ToolBar->addWidget(tbPlayPause);
    ToolBar->addWidget(tbStop);
    ToolBar->addSeparator();
    ToolBar->addWidget(stPage);
    ToolBar->addSeparator();
    ToolBar->addWidget(ProgressBar);
    layout->addWidget(ToolBar);
    // The tool bar is built in both modes but shown only in preview, matching toolBarHeight, which
    // counts it only there.
    ToolBar->setVisible(m_options.preview);
    // The first icon comes from the engine's paused state.
    updatePlayPauseImage();

    connect(tbPlayPause, &QToolButton::clicked, this, &TMainForm::tbPlayPauseClick);
    connect(tbStop, &QToolButton::clicked, this, &TMainForm::tbStopClick);

    const int sw = m_engine.signWidth(), sh = m_engine.signHeight();
    if (m_options.preview) {
        setWindowTitle(QStringLiteral("%1x%2 V4.3").arg(sw).arg(sh));
        // The client area is the sign's size plus the tool bar row, e.g. a 96x16 sign with a
        // 30-pixel tool bar gives 96x46; FormActivate sizes it again once shown.
        resize(sw, sh + toolBarHeight());
        centreOnScreen();
    } else {
        setWindowTitle(QStringLiteral("Reelo"));
        // Sign mode puts the window at the screen origin at the sign's exact pixel size.
        move(0, 0);
        resize(sw, sh);
    }
}

TMainForm::~TMainForm() = default;

int TMainForm::toolBarHeight() const {
    // Zero outside preview, where the tool bar exists but is hidden.
    return m_options.preview ? ToolBar->sizeHint().height() : 0;
}

// A minimized window is only restored; any other is raised and given focus.
void TMainForm::bringToFront() {
    if (isMinimized())
        showNormal();
    else {
        raise();
        activateWindow();
    }
}

void TMainForm::present(const player::PresentedStep& step) {
    Q_UNUSED(step);
    // The step is not read: the picture control already points at the engine's display image, so a
    // repaint is enough.
    imgDisplay->update();
}

void TMainForm::progress(const QString& pageText, int percent) {
    // An empty page text keeps the label's previous text; the percentage is always passed on.
    if (!pageText.isEmpty())
        stPage->setText(pageText);
    ProgressBar->setValue(percent);
}

void TMainForm::playError(const QString& message) {
    // Errors reach the user only in preview; sign mode drops them without any message.
    if (m_options.preview)
        m_prompter.warning(this, QStringLiteral("Reelo"), message);
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // showEvent runs again after a hide or a restore; the flag makes playback start only on the
    // first show.
    if (!m_activated) {
        m_activated = true;
        FormActivate();
    }
}

QRect TMainForm::screenArea() const {
    // An area set through setScreenArea wins over the real screen.
    if (m_screenArea.isValid())
        return m_screenArea;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // With no screen at all the area is 640x480 at the origin.
    return s ? s->availableGeometry() : QRect(0, 0, 640, 480);
}

void TMainForm::FormActivate() {
    if (m_options.preview) {
        const QRect area = screenArea();
        // frameExtra below is the frame's size minus the client size, so fitClientSize can judge
        // the whole window against the area.
        const QSize wanted = activationClientSize(area.size(), m_engine.signWidth(),
                                                  m_engine.signHeight(), toolBarHeight());
        // The whole window, frame included, stays on the screen with Play and Stop in reach.
        const QSize frameExtra = frameGeometry().size() - size();
        resize(fitClientSize(wanted, area.size(), frameExtra, m_engine.signWidth(),
                             m_engine.signHeight(), toolBarHeight()));
        centreOnScreen();
    }
    // Let pending window messages run, then play; the window closes when it ends.
    QTimer::singleShot(0, this, [this] {
        // playingFinished is emitted before close, so listeners get it while the window is still
        // open.
        m_engine.play(m_options.file, [this] {
            emit playingFinished();
            close();
        });
    });
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize() {
    // Only preview windows keep the aspect rule; m_adjusting keeps the resize below from running
    // this again if its resizeEvent arrives at once.
    if (!m_options.preview || m_adjusting)
        return;
    // The height always follows from the current width, so any height the user drags to is
    // replaced by this one.
    const int want =
        clientHeightForWidth(width(), m_engine.signWidth(), m_engine.signHeight(), toolBarHeight());
    if (height() != want) {
        m_adjusting = true;
        resize(width(), want);
        centreOnScreen();
        m_adjusting = false;
    }
    // The separator width and both button widths feed progressBarWidth, which gives the bar's cap;
    // the max keeps that cap from falling below the 8-pixel minimum in a narrow window.
    const int separator = style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, ToolBar);
    ProgressBar->setMaximumWidth(
        std::max(ProgressBar->minimumWidth(),
                 progressBarWidth(width(), tbPlayPause->sizeHint().width(),
                                  tbStop->sizeHint().width(), separator, kPageWidth)));
}

void TMainForm::centreOnScreen() {
    const QRect area = screenArea();
    // Uses the frame's size, title bar included, so the whole window is centred; e.g. area 0,0
    // 1920x1040 and a 1000x600 frame give (959-500, 519-300) = (459, 219), while a 2000-wide frame
    // gives max(0, -41) = 0.
    const QSize frame = frameGeometry().size();
    // Centred, but never with the title bar above or left of the screen's area.
    move(std::max(area.left(), area.center().x() - frame.width() / 2),
         std::max(area.top(), area.center().y() - frame.height() / 2));
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Escape asks the engine to stop in both modes and does not close the window here.
    if (event->key() == Qt::Key_Escape) {
        m_engine.requestStop();
        return;
    }
    // Space toggles pause only in preview, where the button is visible; in sign mode it goes on to
    // QWidget.
    if (event->key() == Qt::Key_Space && m_options.preview) {
        tbPlayPauseClick(); // the tool bar button from the keyboard
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Every close, including the one from the finish callback, asks the engine to stop and is
    // never refused.
    m_engine.requestStop();
    event->accept();
}

void TMainForm::tbPlayPauseClick() {
    // The toggle reads the engine's own state, so the button and the Space key always agree.
    m_engine.setPaused(!m_engine.isPaused());
    updatePlayPauseImage();
}

void TMainForm::tbStopClick() {
    // Order: unpause, refresh the icon, ask for the stop, then close; close asks for the stop a
    // second time through closeEvent.
    m_engine.setPaused(false);
    updatePlayPauseImage();
    m_engine.requestStop();
    close();
}

void TMainForm::updatePlayPauseImage() {
    // The button shows the state: the pause symbol while paused, the play symbol while
    // playing.
    tbPlayPause->setIcon(
        style()->standardIcon(m_engine.isPaused() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

} // namespace reelo
