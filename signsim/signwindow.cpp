#include "signsim/signwindow.h"

#include "common/player/framewriter.h"

#include <QPaintEvent>
#include <QPainter>

namespace signsim {

SignWindow::SignWindow(int signId, int width, int height, int scale, QWidget* parent)
    : QWidget(parent), m_panel(scale) {
    setWindowTitle(
        QStringLiteral("Virtual sign - %1 - %2 x %3").arg(signId).arg(width).arg(height));
    setAttribute(Qt::WA_OpaquePaintEvent);
    QImage black(width, height, QImage::Format_RGB32);
    black.fill(Qt::black);
    m_panel.update(black);
    setFixedSize(m_panel.picture().size());
    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setInterval(kFrameMs);
    connect(m_frameTimer, &QTimer::timeout, this, &SignWindow::drawPending);
}

void SignWindow::showScreen(const QImage& screen, std::int64_t) {
    m_pending = screen; // shared, not copied: the show hands over a new picture each step
    if (!m_frameTimer->isActive())
        m_frameTimer->start();
}

void SignWindow::drawPending() {
    const QRect changed = m_panel.update(m_pending);
    if (!changed.isEmpty())
        update(changed);
}

void SignWindow::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.drawImage(event->rect().topLeft(), m_panel.picture(), event->rect());
}

struct FrameRecorder::Impl {
    explicit Impl(const QString& folder) : writer(folder) {}
    player::FrameWriter writer;
    int index = 0;
    QImage last;
};

FrameRecorder::FrameRecorder(const QString& folder) : m(std::make_unique<Impl>(folder)) {
    m->writer.removeEarlierFrames();
}
FrameRecorder::~FrameRecorder() = default;

void FrameRecorder::showScreen(const QImage& screen, std::int64_t atMs) {
    player::PresentedStep step;
    step.index = m->index++;
    step.startMs = atMs;
    step.rowCount = screen.height();
    step.display = &screen;
    m->writer.present(step);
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
