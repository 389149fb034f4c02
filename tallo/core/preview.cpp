/*
 * Renders a score document as the sign would show it and checks its layout. composePreview draws
 * each field with non-empty text, getting the bytes from previewText, which replaces clock and
 * temperature fields with generated text. fieldExtents measures those same bytes to flag fields
 * that reach outside the sign or overlap, and paintPreview scales the picture and outlines the
 * flagged fields. PreviewZoom keeps the zoom percentage and the shown size in step. The ClockTexts
 * passed in need only be filled when needsClock is true.
 */
#include "tallo/core/preview.h"

#include "common/fonts/pixelsink.h"
#include "common/signtext/codepage.h"

namespace tallo {

namespace {

using signtext::ScoreTextType;

// Kind 1 draws bold, kind 2 wide, and any other value normal.
fonts::PtnStyle styleOf(int kind) {
    return kind == 1   ? fonts::PtnStyle::Bold
           : kind == 2 ? fonts::PtnStyle::Wide
                       : fonts::PtnStyle::Normal;
}

// A field takes part only when its stored text is non-empty, even for clock or temperature types
// whose drawn text ignores it.
bool takesPart(const signtext::ScoreDocument& doc, int index) {
    return !doc.fields[index].text.isEmpty();
}

} // namespace

bool needsClock(const signtext::ScoreDocument& doc) {
    for (const signtext::ScoreDocField& f : doc.fields) {
        const auto t = ScoreTextType(f.textType);
        if (t == ScoreTextType::ShowTime || t == ScoreTextType::ShowDate ||
            t == ScoreTextType::ShowDateTime)
            return true;
    }
    return false;
}

QByteArray previewText(const signtext::ScoreDocument& doc, int index, const ClockTexts& clock) {
    // Clock texts arrive as QStrings and are encoded to code page 437 bytes, the form
    // DrawPtnString and the width measurement are given.
    const auto enc = [](const QString& s) {
        return signtext::encode(signtext::CodePage::Cp437, s);
    };
    // A type value outside the enum matches no case and falls through to the field's own text,
    // like String and Number.
    switch (ScoreTextType(doc.fields[index].textType)) {
    case ScoreTextType::ShowTime:
        return enc(clock.time);
    case ScoreTextType::ShowDate:
        return enc(clock.date);
    case ScoreTextType::ShowDateTime:
        return enc(clock.date + QLatin1Char(' ') + clock.time);
    case ScoreTextType::Celsius:
        return QByteArrayLiteral("0C");
    case ScoreTextType::Fahrenheit:
        return QByteArrayLiteral("32F");
    case ScoreTextType::String:
    case ScoreTextType::Number:
        break;
    }
    return doc.oemText(index);
}

QImage blankPreview(QSize signSize) {
    QImage picture(signSize, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
}

void composePreview(QImage& picture, const signtext::ScoreDocument& doc,
                    const fonts::PtnFontSet& set, const ClockTexts& clock) {
    // Cleared first so a field removed or emptied since the last call leaves no pixels behind.
    picture.fill(Qt::black);
    fonts::ImageSink sink(picture);
    for (int i = 0; i < signtext::kScoreFields; ++i) {
        if (!takesPart(doc, i))
            continue;
        const signtext::ScoreDocField& f = doc.fields[i];
        fonts::PtnPen pen;
        pen.font = f.font;
        pen.style = styleOf(f.kind);
        pen.text = fonts::scorePreviewColour(f.colour);
        // Opaque black background behind each character, matching the fill.
        pen.back = 0xFF000000;
        fonts::DrawPtnString(sink, picture.width(), picture.height(), f.x, f.y, set, pen,
                             previewText(doc, i, clock));
    }
}

void paintPreview(QPainter& p, const QRect& exposed, QSize shown, const QImage& picture,
                  const QList<FieldExtent>& extents) {
    p.fillRect(exposed, Qt::black);
    if (picture.isNull() || shown.isEmpty())
        return;
    // Scale from picture to shown size: a 128-wide picture shown 192 wide gives sx 1.5.
    const double sx = double(shown.width()) / picture.width();
    const double sy = double(shown.height()) / picture.height();
    // Only the exposed part is scaled: a 400 % picture of a wide sign is large.
    const QRectF target(exposed);
    // The source is the exposed area divided back by the scale: an exposed x of 96 at sx 1.5
    // starts at picture x 64.
    const QRectF source(target.x() / sx, target.y() / sy, target.width() / sx,
                        target.height() / sy);
    p.drawImage(target, picture, source);
    for (const FieldExtent& f : extents) {
        // Only fields flagged outside or overlapping get an outline.
        if (!f.outside && !f.overlaps)
            continue;
        // When a field is both outside and overlapping, the outside colour is used.
        p.setPen(QPen(f.outside ? QColor(255, 128, 0) : QColor(255, 0, 255), 1, Qt::DashLine));
        // One pixel is taken off the width and height so the 1-pixel pen stays within the scaled
        // field area.
        p.drawRect(QRectF(f.rect.x() * sx, f.rect.y() * sy, f.rect.width() * sx - 1,
                          f.rect.height() * sy - 1));
    }
}

void PreviewZoom::reset(QSize signSize) {
    m_percent = 100;
    m_size = signSize;
}

bool PreviewZoom::zoomIn() {
    // Steps are 50 percent; at 400 a zoom in is refused and the size is kept.
    if (m_percent + 50 > 400)
        return false;
    // Integer scaling drops remainders, so out after in need not restore the size: 127 wide
    // becomes 190, then 126.
    m_size = QSize(m_size.width() * 3 / 2, m_size.height() * 3 / 2);
    m_percent += 50;
    return true;
}

bool PreviewZoom::zoomOut() {
    if (m_percent - 50 < 100)
        return false;
    m_size = QSize(m_size.width() * 2 / 3, m_size.height() * 2 / 3);
    m_percent -= 50;
    return true;
}

QList<FieldExtent> fieldExtents(const signtext::ScoreDocument& doc, QSize signSize,
                                const ClockTexts& clock) {
    QList<FieldExtent> out;
    for (int i = 0; i < signtext::kScoreFields; ++i) {
        if (!takesPart(doc, i))
            continue;
        const signtext::ScoreDocField& f = doc.fields[i];
        FieldExtent e;
        e.index = i;
        // Width is one advance times the byte count, so every character counts as equally wide in
        // its font and style.
        const int advance = fonts::ptnAdvance(f.font, styleOf(f.kind));
        // A font index out of range gives zero height, an empty rectangle.
        const int height = f.font >= 0 && f.font < fonts::kPtnFontCount
                               ? fonts::ptnFontInfo(f.font).cellHeight
                               : 0;
        e.rect = QRect(f.x, f.y, advance * int(previewText(doc, i, clock).size()), height);
        // An empty rectangle is never reported outside. On a 128x48 sign, a field at x 120 with 3
        // characters of advance 6 spans 120..137, and right() 137 >= 128 flags it.
        e.outside = e.rect.isValid() &&
                    (e.rect.left() < 0 || e.rect.top() < 0 || e.rect.right() >= signSize.width() ||
                     e.rect.bottom() >= signSize.height());
        out.append(e);
    }
    // Every pair is compared both ways, so both fields of an overlap are flagged;
    // QRect::intersects is false for empty rectangles.
    for (FieldExtent& a : out)
        for (const FieldExtent& b : out)
            if (a.index != b.index && a.rect.intersects(b.rect))
                a.overlaps = true;
    return out;
}

QList<int> fieldsCutShort(const signtext::ScoreDocument& doc) {
    QList<int> out;
    for (int i = 0; i < signtext::kScoreFields; ++i) {
        const auto t = ScoreTextType(doc.fields[i].textType);
        // Only String, Number and values outside 0..6 are checked, since the clock and temperature
        // types draw generated text instead of their stored text.
        if ((t == ScoreTextType::String || t == ScoreTextType::Number || int(t) > 6 ||
             int(t) < 0) &&
            doc.fields[i].text.contains(QLatin1Char('}')))
            out.append(i);
    }
    return out;
}

} // namespace tallo
