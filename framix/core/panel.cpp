/*
 * Draws the sign panel for the current frame and answers the editing window's questions about
 * geometry, hit testing, which buttons are enabled, and dialog input. renderPanelInto builds a
 * sign-sized picture from the background frame, the frame's own picture and its texts, drawing the
 * selected text last. paintPanel then scales only the exposed part of that picture by the zoom and
 * XORs an outline on top. textRect and textAt measure texts with the same TextRenderer output used
 * for drawing. The setup, blank-size and video-option parsers turn dialog text into numbers and
 * report which value was refused.
 */
#include "framix/core/panel.h"

#include <QPainter>

namespace framix {

namespace {

// Upper bound for each side of a new blank picture.
constexpr int kLargestBlankSide = 4096;

// Surrounding whitespace is ignored, so " 42 " gives 42. "4.5", an empty string, or a number
// beyond int range gives nullopt.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

// An empty editor or a travel frame gives an empty QRect.
QRect pictureRect(const Editor& editor) {
    const EditorFrame* f = editor.currentFrame();
    if (!f || f->isTravel())
        return {};
    return QRect(f->record.x, f->record.y, f->record.w, f->record.h);
}

// Source composition copies pixels without blending, so each later draw overwrites what is under
// it. The order is background frame, own picture, unselected texts, then the selected text so it
// stays on top.
void renderPanelInto(QImage& panel, const Editor& editor, TextRenderer& renderer, int selected) {
    panel.fill(Qt::black);
    const EditorFrame* f = editor.currentFrame();
    if (!f)
        return;
    QPainter p(&panel);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const int own = editor.current() + 1;
    // background is a 1-based frame number, and 0 means none. A frame naming itself or a number
    // past the count is ignored: for current() == 2, background 3 is skipped and background 1
    // draws frames()[0].
    if (f->background > 0 && f->background != own && f->background <= editor.count()) {
        const EditorFrame& b = editor.frames().at(f->background - 1);
        if (!b.raw.isNull())
            p.drawImage(b.record.x, b.record.y, b.raw);
    }
    if (!f->isTravel() && !f->raw.isNull())
        p.drawImage(f->record.x, f->record.y, f->raw);
    for (int i = 0; i < f->texts.size(); ++i)
        if (i != selected)
            p.drawImage(f->texts[i].x, f->texts[i].y, renderer.render(f->texts[i]));
    if (selected >= 0 && selected < f->texts.size())
        p.drawImage(f->texts[selected].x, f->texts[selected].y,
                    renderer.render(f->texts[selected], true));
}

QImage renderPanel(const Editor& editor, TextRenderer& renderer, int selected) {
    QImage panel(editor.signSize(), QImage::Format_RGB32);
    renderPanelInto(panel, editor, renderer, selected);
    return panel;
}

void paintPanel(QPainter& p, const QImage& panel, int zoom, const QRect& outline,
                const QRect& exposed) {
    // Only the exposed sign pixels are scaled, so a drag step repaints a small area.
    const QRect source = QRect(exposed.left() / zoom, exposed.top() / zoom,
                               exposed.width() / zoom + 2, exposed.height() / zoom + 2)
                             .intersected(panel.rect());
    // With zoom 4 and exposed (10,10,20,20), source starts at sign pixel (2,2) and spans 20/4+2 =
    // 7 pixels each way, clipped to the panel. It is drawn at (8,8) scaled to 28x28. The +2 covers
    // pixels cut by integer division at the edges.
    if (!source.isEmpty())
        p.drawImage(QRect(source.topLeft() * zoom, source.size() * zoom), panel, source);
    if (!outline.isEmpty()) {
        p.save();
        // XOR with white inverts what lies under the outline, so drawing the same rectangle again
        // restores it. The -1 adjustment keeps the right and bottom edges inside the scaled area.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        p.drawRect(QRect(outline.topLeft() * zoom, outline.size() * zoom).adjusted(0, 0, -1, -1));
        p.restore();
    }
}

// The union of both positions, grown by one sign pixel on every side, in window pixels. From
// (5,5,10,10) to (8,5,10,10) at zoom 2 gives sign rect (4,4,15,12) and repaint area (8,8,30,24).
QRect movedArea(const QRect& from, const QRect& to, int zoom) {
    const QRect sign = from.united(to).adjusted(-1, -1, 1, 1);
    return QRect(sign.topLeft() * zoom, sign.size() * zoom);
}

QRect textRect(const anx::TextObject& object, TextRenderer& renderer) {
    return QRect(QPoint(object.x, object.y), renderer.render(object).size());
}

// The selected text wins when hit even if another text lies over it. Otherwise the search runs
// from the last text, which is drawn above the earlier ones. -1 means no text.
int textAt(const Editor& editor, TextRenderer& renderer, QPoint signPos, int selected) {
    const EditorFrame* f = editor.currentFrame();
    if (!f)
        return -1;
    auto hit = [&](int i) {
        return textRect(f->texts.at(i), renderer).contains(signPos);
    };
    if (selected >= 0 && selected < f->texts.size() && hit(selected))
        return selected;
    for (int i = int(f->texts.size()) - 1; i >= 0; --i)
        if (hit(i))
            return i;
    return -1;
}

Enabling enabling(const Editor& editor, SourceKind source, bool pictureLoaded) {
    Enabling e;
    const EditorFrame* f = editor.currentFrame();
    const bool picture = isStillPicture(source);
    // A still picture also needs pictureLoaded before it can be inserted; ANX, AVI and GIF need
    // nothing more.
    e.insert = source == SourceKind::Anx || source == SourceKind::Avi ||
               source == SourceKind::Gif || (picture && pictureLoaded);
    e.replace = picture && pictureLoaded && f && !f->isTravel();
    e.deleteFrame = f != nullptr;
    e.previous = f && editor.current() > 0;
    // With one frame, current() and count()-1 are both 0, so previous and next are both off.
    e.next = f && editor.current() < editor.count() - 1;
    const bool travel = f && f->isTravel();
    // With no current frame, travel is false, so the text buttons stay on while functions, which
    // also needs a frame, is off.
    e.text = !travel;
    e.deleteText = !travel;
    e.deleteAllTexts = !travel;
    e.functions = f && !travel;
    e.travelLabel = travel;
    return e;
}

QString notAnIntegerText(const QString& value) {
    return QStringLiteral("'%1' is not a valid integer value").arg(value);
}

// Works on a copy, so current is never changed. The six numbers are checked in the order Width,
// Height, Left, Top, Right, Bottom, and the first text that is not a whole number stops the check
// and names its field.
std::optional<settings::FramixSettings> applySetup(const settings::FramixSettings& current,
                                                   const SetupValues& v, QString* error,
                                                   SetupField* field) {
    settings::FramixSettings s = current;
    struct Field {
        const QString* text;
        int* target;
        SetupField which;
    };
    const Field fields[] = {
        {&v.width, &s.signWidth, SetupField::Width}, {&v.height, &s.signHeight, SetupField::Height},
        {&v.left, &s.tftL, SetupField::Left},        {&v.top, &s.tftT, SetupField::Top},
        {&v.right, &s.tftR, SetupField::Right},      {&v.bottom, &s.tftB, SetupField::Bottom}};
    auto refuse = [&](const QString& text, SetupField which) {
        if (error)
            *error = text;
        if (field)
            *field = which;
        return std::nullopt;
    };
    for (const Field& f : fields) {
        const std::optional<int> n = wholeNumber(*f.text);
        if (!n)
            return refuse(notAnIntegerText(*f.text), f.which);
        *f.target = *n;
    }
    // The sign size the launcher, the player and the other editors can take.
    const QString size =
        settings::signSizeRefusal(settings::FramixUser::Framix, s.signWidth, s.signHeight);
    // The refusal text comes from signSizeRefusal. Width is marked unless the width lies inside
    // the range, so a width out of range is blamed even when the height is also wrong.
    if (!size.isEmpty()) {
        const settings::SignSizeRange r = settings::signSizeRange(settings::FramixUser::Framix);
        const bool widthOk = s.signWidth >= r.minWidth && s.signWidth <= r.maxWidth;
        return refuse(size, widthOk ? SetupField::Height : SetupField::Width);
    }
    if (field)
        *field = SetupField::None;
    // The non-numeric options are copied only after every number has passed.
    s.aviStretch = v.aviStretch;
    s.windowsFont = v.windowsFonts ? 1 : 0;
    s.dir1 = v.dir1;
    s.dir2 = v.dir2;
    s.dir3 = v.dir3;
    return s;
}

std::optional<QSize> blankSize(const QString& width, const QString& height) {
    const auto w = wholeNumber(width), h = wholeNumber(height);
    // "0", "5000" or a non-number on either side gives nullopt.
    if (!w || !h || *w < 1 || *h < 1 || *w > kLargestBlankSide || *h > kLargestBlankSide)
        return std::nullopt;
    return QSize(*w, *h);
}

// Returns an empty string on success, and only then writes both outputs. The interval is checked
// first, so when both values are wrong only the interval message is returned.
QString videoOptionsRefusal(const QString& interval, const QString& rate, int* intervalMs,
                            int* captureRate) {
    const auto ms = wholeNumber(interval), n = wholeNumber(rate);
    if (!ms || *ms < 0 || *ms > kLargestInterval)
        return QStringLiteral("The interval must be a whole number from 0 to %1 (ms).")
            .arg(kLargestInterval);
    if (!n || *n < 1)
        return QStringLiteral("The frame capture rate must be a whole number of 1 or more.");
    *intervalMs = *ms;
    *captureRate = *n;
    return {};
}

QString zoomText(int zoom) {
    // Zoom 3 gives "300%".
    return QStringLiteral("%1%").arg(zoom * 100);
}

} // namespace framix
