/*
 * Paints the launcher's two pictures at run time, each as a fresh pixmap of the given size; the
 * only thing they share is the dot pitch. For the title strip, the text is first rendered into a
 * small grayscale mask with one pixel per dot, and each mask pixel is then stamped as a lit or
 * unlit dot. The background is a vertical gradient with a faint grid of single-pixel points.
 */
#include "gatex/pictures.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace gatex {

namespace {

constexpr int kPitch = 4; // distance between dot centres

} // namespace

QPixmap titlePicture(const QSize& size, const QString& text) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(16, 18, 22));
    const int cols = size.width() / kPitch;
    const int rows = size.height() / kPitch;
    // A size under 4 pixels in either direction leaves no whole dot, so only the dark fill is
    // returned.
    if (cols <= 0 || rows <= 0)
        return pixmap;

    // The text at dot resolution: each pixel of this mask becomes one dot.
    QImage mask(cols, rows, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        QFont font; // the application's font: loaded already, nothing more to look up
        font.setBold(true);
        // For a 64-pixel strip rows = 16, so the glyphs are 16 * 2 / 3 = 10 dots tall; very short
        // strips still get at least 6.
        font.setPixelSize(std::max(6, rows * 2 / 3));
        // Without antialiasing each mask pixel ends up black or white, so the 127 threshold below
        // splits lit from unlit without in-between cases.
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, cols, rows), Qt::AlignCenter, text);
    }

    // One drawn dot of each kind, stamped: the strip starts with the window.
    const auto dot = [](const QColor& colour) {
        QPixmap d(kPitch, kPitch);
        d.fill(Qt::transparent);
        QPainter dp(&d);
        dp.setRenderHint(QPainter::Antialiasing);
        dp.setPen(Qt::NoPen);
        dp.setBrush(colour);
        dp.drawEllipse(QRectF(0.5, 0.5, kPitch - 1.0, kPitch - 1.0));
        return d;
    };
    const QPixmap lit = dot(QColor(255, 176, 32)), unlit = dot(QColor(48, 36, 22));
    QPainter p(&pixmap);
    // Centres the dot grid in the leftover pixels: a 379-wide strip has 94 columns covering 376
    // pixels, leaving 3, so x0 = 1.
    const int x0 = (size.width() - cols * kPitch) / 2;
    const int y0 = (size.height() - rows * kPitch) / 2;
    for (int r = 0; r < rows; ++r) {
        const uchar* line = mask.constScanLine(r);
        for (int c = 0; c < cols; ++c)
            p.drawPixmap(x0 + c * kPitch, y0 + r * kPitch, line[c] > 127 ? lit : unlit);
    }
    return pixmap;
}

QPixmap backgroundPicture(const QSize& size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(28, 40, 58));
    g.setColorAt(1, QColor(10, 14, 22));
    p.fillRect(pixmap.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 14));
    for (int y = kPitch; y < size.height(); y += 2 * kPitch)
        for (int x = kPitch; x < size.width(); x += 2 * kPitch)
            p.drawRect(x, y, 1, 1);
    return pixmap;
}

} // namespace gatex
