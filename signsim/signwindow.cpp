/*
 * Shows sign screens in a widget or writes them to disk as frames. SignWindow keeps only the
 * newest screen, and a single-shot timer draws it into the LED panel at most once per kFrameMs,
 * repainting only the rectangle that changed. Resizing rebuilds the panel at the largest scale
 * that fits and centres it on black. FrameRecorder passes each screen to a FrameWriter as a
 * numbered step and keeps a copy of the last one, so that finish can carry it to the end time.
 */
#include "signsim/signwindow.h"

#include "common/player/framewriter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace signsim {

namespace {

// Room left around the window for its title bar and borders, which are not known before it
// is shown.
constexpr QSize kFrameRoom(16, 48);

} // namespace

SignWindow::SignWindow(int signId, int width, int height, int scale, QWidget* parent)
    : QWidget(parent), m_signSize(width, height), m_panel(scale) {
    setWindowTitle(
        QStringLiteral("Virtual sign - %1 - %2 x %3").arg(signId).arg(width).arg(height));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_screen = QImage(width, height, QImage::Format_RGB32);
    m_screen.fill(Qt::black);
    m_panel.update(m_screen);
    // The window can shrink to one pixel per LED, where the resize scale reaches its floor of 1.
    setMinimumSize(m_signSize);
    resize(m_panel.picture().size());
    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setInterval(kFrameMs);
    connect(m_frameTimer, &QTimer::timeout, this, &SignWindow::drawPending);
}

// Example: a 512 x 256 sign on 1920 x 1040 leaves room of 1904 x 992, giving min(6, 3, 3) = 3.
// When the room is too small or negative the result is clamped up to 1.
int SignWindow::fittingScale(QSize signSize, QSize available) {
    const QSize room = available - kFrameRoom;
    const int w = std::max(signSize.width(), 1), h = std::max(signSize.height(), 1);
    return std::clamp(std::min({kDefaultScale, room.width() / w, room.height() / h}), 1,
                      kDefaultScale);
}

void SignWindow::showScreen(const QImage& screen, std::int64_t) {
    m_pending = screen; // shared, not copied: the show hands over a new picture each step
    // A running timer is not restarted, so a burst of screens is drawn once, kFrameMs after the
    // first, using the newest.
    if (!m_frameTimer->isActive())
        m_frameTimer->start();
}

void SignWindow::drawPending() {
    m_screen = m_pending;
    // The changed rectangle is in panel coordinates and is moved to the panel's place in the
    // window before repainting.
    const QRect changed = m_panel.update(m_screen);
    if (!changed.isEmpty())
        update(changed.translated(panelOrigin()));
}

QPoint SignWindow::panelOrigin() const {
    const QSize picture = m_panel.picture().size();
    return QPoint((width() - picture.width()) / 2, (height() - picture.height()) / 2);
}

void SignWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The largest whole scale that fits the new size, capped at 32; the panel is rebuilt only when
    // the scale differs.
    const int scale =
        std::clamp(std::min(width() / m_signSize.width(), height() / m_signSize.height()), 1, 32);
    if (scale != m_panel.scale()) {
        m_panel = LedPanel(scale);
        m_panel.update(m_screen);
    }
    update();
}

void SignWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QPoint origin = panelOrigin();
    const QRect panel(origin, m_panel.picture().size());
    // The black border around the panel, where the window is larger than the LEDs.
    const QRegion border = QRegion(event->rect()) - panel;
    for (const QRect& r : border)
        p.fillRect(r, Qt::black);
    const QRect shown = event->rect() & panel;
    if (!shown.isEmpty())
        p.drawImage(shown.topLeft(), m_panel.picture(), shown.translated(-origin));
}

struct FrameRecorder::Impl {
    explicit Impl(const QString& folder) : writer(folder) {}
    player::FrameWriter writer;
    int index = 0;
    QImage last;
};

FrameRecorder::FrameRecorder(const QString& folder) : m(std::make_unique<Impl>(folder)) {
    // Clears the old recording before the first frame, so every frame in the folder belongs to the
    // new manifest.
    m->writer.removeEarlierFrames();
}
FrameRecorder::~FrameRecorder() = default;

void FrameRecorder::showScreen(const QImage& screen, std::int64_t atMs) {
    player::PresentedStep step;
    // Every screen gets the next index, equal screens included; merging them is left to the
    // writer.
    step.index = m->index++;
    step.startMs = atMs;
    step.rowCount = screen.height();
    step.display = &screen;
    m->writer.present(step);
    // A deep copy, because the screen handed in is valid only during this call.
    m->last = screen.copy();
}

bool FrameRecorder::finish(std::int64_t endMs) {
    if (!m->last.isNull()) {
        // The same screen again merges into the last frame and carries it to the end.
        const QImage last = m->last;
        showScreen(last, endMs - 1);
    }
    return m->writer.finish();
}

QString FrameRecorder::error() const {
    return m->writer.error();
}

int FrameRecorder::framesWritten() const {
    return m->writer.framesWritten();
}

} // namespace signsim
