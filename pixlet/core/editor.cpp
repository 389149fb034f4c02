/*
 * The drawing editor's state and logic without any widget: an RGB32 canvas, the chosen tool,
 * colours and pen width, and the floating text editor, pasted picture and save frame over it.
 * Presses, moves and releases arrive in view pixels and are mapped to image pixels with toImage.
 * press first lets a floating control take the pointer, then takes an undo snapshot and starts the
 * tool; move drags a control or extends the drawing; release finishes it. Every canvas edit ends
 * in canvasChanged, which bumps the revision and refreshes the zoomed copy. composeView stacks the
 * overlays on a copy of the canvas or of the zoom view.
 */
#include "pixlet/core/editor.h"

#include "common/fonts/textrender.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pixlet {

namespace {

// Opaque black: the colour of a new canvas and of every area that a copy finds outside the canvas.
constexpr QRgb kBlack = 0xFF000000;
// Colour tests and inversions use only the RGB bits, so alpha never decides a match and is never
// flipped.
constexpr QRgb kRgbMask = 0x00FFFFFF;
// The eraser square runs from at-5 to at+4 on each axis, 10 by 10 pixels.
constexpr int kEraserHalf = 5;
constexpr int kFrameGrip = 3; // pixels of the save frame's edge that take a drag
constexpr QRgb kCaretGrey = 0xFF808080;

// Alpha is ignored: 0xFF112233 and 0x00112233 count as the same colour.
bool sameColour(QRgb a, QRgb b) {
    return ((a ^ b) & kRgbMask) == 0;
}

// The rectangle from start to end, right and bottom edge excluded.
QRect spanned(QPoint a, QPoint b) {
    // Example: a = (5,5), b = (2,9) gives top-left (2,5) and size 3x4, covering x 2..4 and y 5..8;
    // equal points give an empty rectangle.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
}

// Tools whose drag shows a rubber-band outline before anything reaches the canvas; Pencil and
// Eraser paint while they move instead.
bool isBandTool(Tool t) {
    switch (t) {
    case Tool::Line:
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::RoundRect:
    case Tool::Marquee:
    case Tool::CustomFrame:
        return true;
    default:
        return false;
    }
}

// Draws a dotted outline along rect by inverting what is under it.
void invertedOutline(QImage& view, const QRect& rect, Qt::PenStyle style) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QPainter p(&view);
    // NotDestination inverts each covered pixel whatever the pen colour, so the outline stays
    // visible on any picture.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::white, 0, style));
    p.setBrush(Qt::NoBrush);
    // A zero-width pen draws one pixel beyond the right and bottom edges, so shrinking by one
    // keeps the outline inside rect.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

const QList<ToolInfo>& toolTable() {
    // Built once on first call; each entry holds the tool, its name, its menu text with the &
    // accelerator, and a short key.
    static const QList<ToolInfo> table = {
        {Tool::Line, QStringLiteral("Line"), QStringLiteral("&Line"), QStringLiteral("line")},
        {Tool::Rectangle, QStringLiteral("Rectangle"), QStringLiteral("&Rectangle"),
         QStringLiteral("rect")},
        {Tool::Ellipse, QStringLiteral("Ellipse"), QStringLiteral("&Ellipse"),
         QStringLiteral("ellipse")},
        {Tool::RoundRect, QStringLiteral("Round Rectangle"), QStringLiteral("R&ound Rectangle"),
         QStringLiteral("roundrect")},
        {Tool::Marquee, QStringLiteral("Marquee"), QStringLiteral("&Marquee"),
         QStringLiteral("marquee")},
        {Tool::Pencil, QStringLiteral("Pencil"), QStringLiteral("&Pencil"),
         QStringLiteral("pencil")},
        {Tool::Fill, QStringLiteral("Fill"), QStringLiteral("&Fill"), QStringLiteral("fill")},
        {Tool::Dropper, QStringLiteral("Eye Dropper"), QStringLiteral("E&ye dropper"),
         QStringLiteral("dropper")},
        {Tool::Eraser, QStringLiteral("Eraser"), QStringLiteral("Er&aser"),
         QStringLiteral("eraser")},
        {Tool::Text, QStringLiteral("Text"), QStringLiteral("&Text"), QStringLiteral("text")},
        {Tool::Zoom, QStringLiteral("Zoom"), QStringLiteral("&Zoom"), QStringLiteral("zoom")},
        {Tool::SignFrame, QStringLiteral("Sign Frame"), QStringLiteral("&Sign Frame"),
         QStringLiteral("signframe")},
        {Tool::CustomFrame, QStringLiteral("Customed Frame"), QStringLiteral("&Custom Frame"),
         QStringLiteral("customframe")},
    };
    return table;
}

bool validPenWidth(int width) {
    // Only these five widths are accepted; any other value, such as 3, leaves setPenWidth with the
    // old width.
    return width == 1 || width == 2 || width == 4 || width == 6 || width == 8;
}

// Fills every pixel connected to seed that is not the border colour, whatever its present colour,
// and returns how many were filled; it returns 0 when seed lies outside the image or on the border
// colour.
int borderFill(QImage& image, QPoint seed, QRgb border, QRgb fill) {
    if (!image.rect().contains(seed))
        return 0;
    const int w = image.width();
    const int h = image.height();
    auto row = [&](int y) {
        return reinterpret_cast<QRgb*>(image.scanLine(y));
    };
    if (sameColour(row(seed.y())[seed.x()], border))
        return 0;
    // Marks filled pixels: the fill colour need not differ from the old colours, so without this
    // mark a filled pixel would still count as open and be visited again forever.
    std::vector<std::uint8_t> seen(std::size_t(w) * std::size_t(h), 0);
    auto open = [&](int x, int y, const QRgb* line) {
        return !seen[std::size_t(y) * w + x] && !sameColour(line[x], border);
    };
    // An explicit stack of seeds rather than recursion, so a large area cannot overflow the call
    // stack.
    std::vector<QPoint> stack{seed};
    int filled = 0;
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        QRgb* line = row(p.y());
        // A point can be pushed twice before its run is filled; the second time it is already seen
        // and skipped.
        if (!open(p.x(), p.y(), line))
            continue;
        int l = p.x();
        int r = p.x();
        // Grows the seed into the widest open run on its row before filling it.
        while (l > 0 && open(l - 1, p.y(), line))
            --l;
        while (r < w - 1 && open(r + 1, p.y(), line))
            ++r;
        std::fill(seen.begin() + std::ptrdiff_t(p.y()) * w + l,
                  seen.begin() + std::ptrdiff_t(p.y()) * w + r + 1, 1);
        std::fill(line + l, line + r + 1, fill);
        filled += r - l + 1;
        // In the rows above and below, only the first pixel of each open stretch within l..r is
        // pushed. Example: if open pixels in the next row are at x 3..5 and 8..9, (3,ny) and
        // (8,ny) are pushed, and each pop widens its run beyond l..r if the row allows.
        for (int ny : {p.y() - 1, p.y() + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const QRgb* next = row(ny);
            bool inRun = false;
            for (int x = l; x <= r; ++x) {
                const bool o = open(x, ny, next);
                if (o && !inRun)
                    stack.emplace_back(x, ny);
                inRun = o;
            }
        }
    }
    return filled;
}

Editor::Editor(QSize canvasSize) : m_canvasSize(canvasSize), m_zoom(canvasSize) {
    newCanvas();
}

void Editor::newCanvas() {
    // Leaving zoom first moves a pending paste back to canvas pixels and drops the zoomed copy of
    // the old canvas.
    if (m_zoom.zoomed())
        leaveZoom();
    m_canvas = QImage(m_canvasSize, QImage::Format_RGB32);
    m_canvas.fill(kBlack);
    // The revision is raised directly: zoom has been left, so there is no magnified copy to
    // refresh.
    ++m_revision;
}

void Editor::setCanvasPicture(const QImage& picture) {
    if (picture.isNull())
        return;
    // The canvas takes the picture's own size; m_canvasSize is not changed here.
    m_canvas = picture.convertToFormat(QImage::Format_RGB32);
    canvasChanged();
}

// Paints over the present canvas: stretched to m_canvasSize, or at its own size from the top-left,
// where uncovered canvas keeps its pixels and overhanging parts are clipped.
void Editor::loadCanvas(const QImage& picture, bool stretch) {
    if (picture.isNull())
        return;
    QPainter p(&m_canvas);
    if (stretch)
        p.drawImage(QRect(QPoint(0, 0), m_canvasSize), picture);
    else
        p.drawImage(QPoint(0, 0), picture);
    // The painter is closed before canvasChanged so the refresh sees the finished pixels.
    p.end();
    canvasChanged();
}

bool Editor::setPenWidth(int width) {
    if (!validPenWidth(width))
        return false;
    m_penWidth = width;
    return true;
}

// The revision tells views the canvas changed; the zoom view holds its own copy and must be
// rebuilt from the new pixels.
void Editor::canvasChanged() {
    ++m_revision;
    if (m_zoom.zoomed())
        m_zoom.refresh(m_canvas);
}

// Returns false only when a frame tool is asked for while frame tools are disabled.
bool Editor::chooseTool(Tool tool) {
    if ((tool == Tool::SignFrame || tool == Tool::CustomFrame) && !frameToolsEnabled())
        return false;
    // Leaving the marquee drops its selection, and text still being typed is burnt into the canvas
    // before the tool changes.
    if (m_tool == Tool::Marquee && m_bandShown)
        hideBand();
    if (m_textShown)
        commitText();
    m_saveFrameShown = false;
    m_bandText.clear();

    auto becomeCurrent = [this](Tool t) {
        m_tool = t;
        // m_lastDrawing keeps the last drawing tool, so Zoom and the frame tools can hand control
        // back to it.
        if (t != Tool::Zoom && t != Tool::SignFrame && t != Tool::CustomFrame)
            m_lastDrawing = t;
    };
    if (tool == Tool::Zoom) {
        // Zoom works as a toggle: choosing it again, or while already zoomed, leaves zoom and
        // returns to the last drawing tool.
        if (m_tool == Tool::Zoom || m_zoom.zoomed()) {
            if (m_zoom.zoomed())
                leaveZoom();
            becomeCurrent(m_lastDrawing);
            return true;
        }
        becomeCurrent(Tool::Zoom);
        return true;
    }
    // Choosing the frame tool that is already active switches it off.
    if ((tool == Tool::SignFrame || tool == Tool::CustomFrame) && m_tool == tool) {
        becomeCurrent(m_lastDrawing);
        return true;
    }
    if (tool == Tool::SignFrame) {
        m_saveFrame = QRect(QPoint(0, 0), m_signSize);
        m_saveFrameShown = true;
    }
    becomeCurrent(tool);
    return true;
}

// With overlay true the band outline is drawn in white into a mask for overlayBand; with overlay
// false the shape is drawn in its real colours on the canvas.
void Editor::drawShape(QPainter& p, Tool tool, QPoint start, QPoint end, bool overlay) const {
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = spanned(start, end);
    const QColor fg = overlay ? QColor(Qt::white) : QColor::fromRgb(m_foreground);
    const QColor bg = QColor::fromRgb(m_background);
    QPen pen(fg, m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (tool) {
    case Tool::Line:
    case Tool::Pencil:
        // Pencil has no band; its strokes reach the canvas in move.
        if (tool == Tool::Pencil && overlay)
            return;
        p.setPen(pen);
        p.drawLine(start, end);
        return;
    case Tool::Marquee:
        p.setPen(QPen(Qt::white, 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        if (r.width() > 0 && r.height() > 0)
            p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    case Tool::CustomFrame:
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        if (r.width() > 0 && r.height() > 0)
            p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::RoundRect: {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        if (overlay) {
            // The band shows the outline; a borderless shape still shows where it goes.
            pen.setWidth(m_fillStyle == FillStyle::NoBorder ? 1 : m_penWidth);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
        } else {
            // On the canvas, the border uses the foreground colour and the fill the background
            // colour; FillStyle picks which of the two is drawn.
            p.setPen(m_fillStyle == FillStyle::NoBorder ? QPen(Qt::NoPen) : pen);
            p.setBrush(m_fillStyle == FillStyle::NoFill ? QBrush(Qt::NoBrush) : QBrush(bg));
        }
        // Right and bottom edges are excluded as in spanned: a drag from (0,0) to (10,10) draws on
        // pixels 0..9.
        const QRect inner = r.adjusted(0, 0, -1, -1);
        if (tool == Tool::Rectangle)
            p.drawRect(inner);
        else if (tool == Tool::Ellipse)
            p.drawEllipse(inner);
        else
            p.drawRoundedRect(QRectF(inner), r.width() / 4.0, r.height() / 4.0);
        return;
    }
    default:
        return;
    }
}

void Editor::drawFinal(Tool tool, QPoint start, QPoint end) {
    if (tool == Tool::Eraser) {
        eraserSquare(end);
        return;
    }
    QPainter p(&m_canvas);
    drawShape(p, tool, start, end, false);
    p.end();
    canvasChanged();
}

// Erases to black whatever the background colour; with a pen wider than 1 the square's border is
// also stroked at pen width, so the erased area grows with the pen.
void Editor::eraserSquare(QPoint at) {
    QPainter p(&m_canvas);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect square(at.x() - kEraserHalf, at.y() - kEraserHalf, 2 * kEraserHalf,
                       2 * kEraserHalf);
    p.fillRect(square, QColor(Qt::black));
    if (m_penWidth > 1) {
        p.setPen(QPen(Qt::black, m_penWidth));
        p.drawRect(square.adjusted(0, 0, -1, -1));
    }
    p.end();
    canvasChanged();
}

// Order matters: the text editor, then the pasted picture, then the save frame's edge may take the
// press; a right press on them is swallowed without starting a drag.
void Editor::press(QPoint view, MouseButton button) {
    // The floating controls over the canvas take their own presses.
    if (m_textShown && textRect().contains(view)) {
        if (button == MouseButton::Left) {
            m_drag = Drag::Text;
            m_dragFrom = view;
            m_dragOrigin = m_text.pos();
        }
        return;
    }
    if (m_pastePending && m_pasteBox.contains(view)) {
        if (button == MouseButton::Left) {
            m_drag = Drag::Paste;
            m_dragFrom = view;
            m_dragOrigin = m_pasteBox.topLeft();
        }
        return;
    }
    // Only a 3-pixel band inside the frame's edge grips it: for a frame at (0,0) sized 100x50, x
    // 0..2 or 97..99 or y 0..2 or 47..49. A press in the interior falls through to the tool. Frame
    // dragging is offered only outside zoom.
    if (m_saveFrameShown && !m_zoom.zoomed() && m_saveFrame.contains(view) &&
        !m_saveFrame.adjusted(kFrameGrip, kFrameGrip, -kFrameGrip, -kFrameGrip).contains(view)) {
        if (button == MouseButton::Left) {
            m_drag = Drag::SaveFrame;
            m_dragFrom = view;
            m_dragOrigin = m_saveFrame.topLeft();
        }
        return;
    }

    const QPoint p = toImage(view);
    // The snapshot is taken before a pending paste is committed, so Undo removes the pasted
    // picture together with this press's work.
    m_undo = m_canvas;
    m_undoEnabled = true;
    // What Redo would bring back predates this drawing: restoring it would destroy it.
    m_redoEnabled = false;
    if (m_pastePending)
        commitPaste();

    switch (m_tool) {
    case Tool::Marquee:
    case Tool::CustomFrame:
        m_saveFrameShown = false;
        hideBand();
        break;
    case Tool::Fill:
        // Fill treats the foreground colour as the border and fills with the background colour.
        borderFill(m_canvas, p, m_foreground, m_background);
        canvasChanged();
        break;
    case Tool::Dropper:
        if (m_canvas.rect().contains(p)) {
            const QRgb c = m_canvas.pixel(p);
            if (button == MouseButton::Left)
                setForeground(c);
            else if (button == MouseButton::Right)
                setBackground(c);
        }
        break;
    case Tool::Eraser:
        eraserSquare(p);
        break;
    case Tool::Text:
        // A press outside a shown text editor burns the text in; the next press places a new empty
        // editor there.
        if (m_textShown) {
            commitText();
        } else {
            m_text.clear();
            m_text.placeAt(view);
            showText();
        }
        break;
    default:
        break;
    }

    m_start = m_end = m_pencil = p;
    m_pressed = true;
    // m_held marks tools whose work continues through move and release; the others have done
    // everything at press.
    m_held = !(m_tool == Tool::Fill || m_tool == Tool::Dropper || m_tool == Tool::Text ||
               m_tool == Tool::Zoom || m_tool == Tool::SignFrame);
}

void Editor::move(QPoint view) {
    const QPoint p = toImage(view);
    m_pointerText = QString::asprintf("X: %d, Y: %d", p.x(), p.y());
    switch (m_drag) {
    case Drag::Text:
        // The text is moved in steps of the zoom factor so that, while zoomed, it lands on whole
        // canvas pixels; the paste box is snapped the same way, so at factor 10 a drag of 27 moves
        // 20 and one of -27 moves -20.
        m_text.moveFrom(m_dragOrigin, view - m_dragFrom, m_zoom.factor());
        return;
    case Drag::Paste: {
        const QPoint d = view - m_dragFrom;
        const int z = m_zoom.factor();
        m_pasteBox.moveTopLeft(m_dragOrigin +
                               QPoint(roundTowardZero(d.x(), z), roundTowardZero(d.y(), z)));
        return;
    }
    case Drag::SaveFrame:
        // The save frame exists only outside zoom, so it follows the pointer unsnapped.
        m_saveFrame.moveTopLeft(m_dragOrigin + (view - m_dragFrom));
        return;
    case Drag::None:
        break;
    }
    if (!m_held)
        return;
    // Each move draws a segment from the previous point, so a fast pointer leaves no gaps.
    if (m_tool == Tool::Pencil) {
        QPainter painter(&m_canvas);
        drawShape(painter, Tool::Line, m_pencil, p, false);
        painter.end();
        m_pencil = p;
        canvasChanged();
        return;
    }
    if (m_tool == Tool::Eraser) {
        eraserSquare(p);
        return;
    }
    m_end = p;
    if (isBandTool(m_tool)) {
        m_bandShown = true;
        m_bandTool = m_tool;
    }
    // Example: a start at (10,20) and the pointer at (4,25) give "10,20  (6,5)".
    m_bandText =
        QString::asprintf("%d,%d  (%d,%d)", m_start.x(), m_start.y(),
                          std::abs(m_end.x() - m_start.x()), std::abs(m_end.y() - m_start.y()));
}

void Editor::release(QPoint view, MouseButton button) {
    Q_UNUSED(button);
    // A drag of a floating control takes the whole release; no tool work happens.
    if (m_drag != Drag::None) {
        m_drag = Drag::None;
        if (m_textShown)
            repaintText();
        return;
    }
    if (!m_pressed)
        return;
    m_pressed = false;
    const QPoint p = toImage(view);
    switch (m_tool) {
    case Tool::Line:
    case Tool::Pencil:
        hideBand();
        // A click without movement sets one pixel in the foreground colour for Line and Pencil
        // alike.
        if (p == m_start) {
            if (m_canvas.rect().contains(p))
                m_canvas.setPixel(p, m_foreground);
            canvasChanged();
        } else if (m_tool == Tool::Line && m_held) {
            drawFinal(Tool::Line, m_start, p);
        }
        break;
    case Tool::Zoom:
        // The last drawing tool is chosen first, then zoom is entered at the released image point.
        chooseTool(m_lastDrawing);
        enterZoom(p);
        break;
    case Tool::CustomFrame:
        hideBand();
        // A click without a drag removes the custom frame.
        if (p == m_start) {
            m_saveFrameShown = false;
        } else {
            m_saveFrame = spanned(m_start, p);
            m_saveFrameShown = true;
        }
        break;
    case Tool::Marquee:
        // The dotted rectangle stays as the selection.
        if (m_held) {
            m_end = p;
            m_bandShown = true;
            m_bandTool = Tool::Marquee;
        }
        break;
    default:
        if (m_held) {
            hideBand();
            m_end = p;
            drawFinal(m_tool, m_start, p);
        }
        break;
    }
    m_held = false;
}

bool Editor::cutCopyEnabled() const {
    // Only a marquee the user drew and still sees: the start and end points of another
    // tool's drag outline nothing.
    return m_tool == Tool::Marquee && m_bandShown && m_bandTool == Tool::Marquee &&
           m_start.x() != m_end.x() && m_start.y() != m_end.y();
}

QImage Editor::copyMarquee() const {
    if (!cutCopyEnabled())
        return {};
    // The inside of the dotted outline: a drag from (0,0) to (10,10) spans 0..9 and copies 1..8,
    // 8x8 pixels. Points only 2 apart leave nothing, so an empty image is returned.
    const QRect r = spanned(m_start, m_end).adjusted(1, 1, -1, -1);
    if (r.width() <= 0 || r.height() <= 0)
        return {};
    QImage out(r.size(), QImage::Format_RGB32);
    // Parts of the rectangle outside the canvas stay black in the copy.
    out.fill(kBlack);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), m_canvas, r);
    return out;
}

QImage Editor::cut() {
    QImage copied = copyMarquee();
    if (copied.isNull())
        return copied;
    QPainter p(&m_canvas);
    // Blackens exactly the rectangle that copyMarquee copied.
    p.fillRect(spanned(m_start, m_end).adjusted(1, 1, -1, -1), QColor(Qt::black));
    p.end();
    canvasChanged();
    return copied;
}

void Editor::paste(const QImage& picture) {
    if (picture.isNull())
        return;
    if (m_tool == Tool::Marquee && m_bandShown)
        hideBand();
    m_paste = picture.convertToFormat(QImage::Format_RGB32);
    // The box is in view pixels at the view's top-left: at factor 10 a 30x20 picture takes
    // 300x200.
    m_pasteBox = QRect(QPoint(0, 0), m_paste.size() * m_zoom.factor());
    m_pastePending = true;
}

void Editor::commitPaste() {
    if (!m_pastePending)
        return;
    // While zoomed, view pixels become canvas pixels by dividing by kZoomFactor and adding the
    // zoom window's corner: a box left of 57 with a window left of 40 gives 45.
    const QPoint at = m_zoom.zoomed() ? QPoint(m_pasteBox.left() / kZoomFactor + m_zoom.left(),
                                               m_pasteBox.top() / kZoomFactor + m_zoom.top())
                                      : m_pasteBox.topLeft();
    QPainter p(&m_canvas);
    p.drawImage(at, m_paste);
    p.end();
    canvasChanged();
    m_pastePending = false;
}

void Editor::undo() {
    if (!m_undoEnabled)
        return;
    // One step only: after Undo, a second Undo does nothing until the next press takes a new
    // snapshot, and after Redo Undo stays off.
    m_redo = m_canvas;
    m_redoEnabled = true;
    m_canvas = m_undo;
    canvasChanged();
    m_undoEnabled = false;
}

void Editor::redo() {
    if (!m_redoEnabled)
        return;
    m_canvas = m_redo;
    canvasChanged();
    m_redoEnabled = false;
}

QImage Editor::saveFrameImage() const {
    if (m_saveFrame.width() <= 0 || m_saveFrame.height() <= 0)
        return {};
    // Parts of the frame outside the canvas come out black.
    QImage out(m_saveFrame.size(), QImage::Format_RGB32);
    out.fill(kBlack);
    QPainter p(&out);
    p.drawImage(-m_saveFrame.topLeft(), m_canvas);
    return out;
}

void Editor::enterZoom(QPoint image) {
    m_zoom.enter(m_canvas, image);
}

void Editor::leaveZoom() {
    if (!m_zoom.zoomed())
        return;
    if (m_pastePending) {
        // The floating picture keeps its place on the canvas at its own size.
        m_pasteBox = QRect(QPoint(m_pasteBox.left() / kZoomFactor + m_zoom.left(),
                                  m_pasteBox.top() / kZoomFactor + m_zoom.top()),
                           m_paste.size());
    }
    m_zoom.leave();
}

BillEnv Editor::billEnv() const {
    BillEnv env;
    env.zoom = m_zoom.factor();
    env.space = m_space;
    env.background = m_background;
    env.margins = m_margins;
    env.fontFolder = m_fontFolder;
    return env;
}

void Editor::setSpace(int space) {
    // Kept within 0..7: 9 becomes 7 and -1 becomes 0.
    m_space = std::clamp(space, 0, 7);
    if (m_textShown)
        repaintText();
}

void Editor::showText() {
    m_textShown = true;
    repaintText();
}

void Editor::repaintText() {
    bool fontError = false;
    m_text.repaint(billEnv(), &fontError);
    // Host callbacks may be missing; every use checks before calling.
    if (fontError && m_host.warning)
        m_host.warning(QString::fromLatin1(fonts::kTftFontError));
}

bool Editor::typeChar(int code) {
    if (!m_textShown)
        return false;
    // The size entry is passed as typed; BillEditor decides whether it is a number.
    switch (m_text.type(code, m_font, m_fontSize, m_foreground, m_stroke, billEnv())) {
    case BillEditor::TypeResult::Added:
        repaintText();
        return true;
    case BillEditor::TypeResult::NoFont:
        if (m_host.beep)
            m_host.beep();
        return false;
    case BillEditor::TypeResult::FontError:
        if (m_host.warning)
            m_host.warning(QString::fromLatin1(fonts::kTftFontError));
        return false;
    case BillEditor::TypeResult::InvalidSize:
        if (m_host.warning)
            m_host.warning(QStringLiteral("'%1' is not a valid integer value").arg(m_fontSize));
        return false;
    case BillEditor::TypeResult::Ignored:
        return false;
    }
    return false;
}

void Editor::textKey(BillEditor::Key key) {
    if (!m_textShown)
        return;
    if (!m_text.key(key)) {
        if (m_host.beep)
            m_host.beep();
        return;
    }
    repaintText();
}

void Editor::commitText() {
    if (!m_textShown)
        return;
    // The editor closes even when it holds no character and nothing is drawn.
    m_textShown = false;
    const QImage picture = m_text.commitImage(billEnv());
    if (picture.isNull())
        return;
    // The editor's position is in view pixels and is mapped to canvas pixels as commitPaste does.
    const QPoint at = m_zoom.zoomed() ? QPoint(m_text.pos().x() / kZoomFactor + m_zoom.left(),
                                               m_text.pos().y() / kZoomFactor + m_zoom.top())
                                      : m_text.pos();
    QPainter p(&m_canvas);
    p.drawImage(at, picture);
    p.end();
    canvasChanged();
}

QRect Editor::textRect() const {
    if (!m_textShown)
        return {};
    // An empty rectangle while hidden, so press's hit test on the text box cannot succeed.
    return QRect(m_text.pos(), m_text.shown().size());
}

QSize Editor::viewSize() const {
    return m_zoom.zoomed() ? m_zoom.view().size() : m_canvas.size();
}

void Editor::overlayBand(QImage& view) const {
    // The outline is drawn at image scale into a mask and shown by inverting what lies
    // under it: pixel by pixel, or block by block while zoomed.
    const int margin = std::max(3, m_penWidth) + 1;
    QRect bounds = spanned(m_start, m_end).adjusted(-margin, -margin, margin + 1, margin + 1);
    const QRect limit = m_zoom.zoomed() ? m_zoom.region() : m_canvas.rect();
    // Clipped to the visible image area, so every mask pixel maps to a pixel of view.
    bounds &= limit;
    if (bounds.isEmpty())
        return;
    QImage mask(bounds.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.translate(-bounds.topLeft());
        drawShape(p, m_bandTool, m_start, m_end, true);
    }
    const bool zoomed = m_zoom.zoomed();
    for (int y = 0; y < bounds.height(); ++y) {
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < bounds.width(); ++x) {
            if (!m[x])
                continue;
            const QPoint img(bounds.left() + x, bounds.top() + y);
            if (!zoomed) {
                auto* line = reinterpret_cast<QRgb*>(view.scanLine(img.y()));
                line[img.x()] ^= kRgbMask;
                continue;
            }
            const QPoint v = m_zoom.toView(img);
            // While zoomed each image pixel becomes a kZoomFactor block; inverting from offset 2
            // leaves the first two rows and columns of each block untouched, the inner 8x8 at
            // factor 10.
            for (int by = v.y() + 2; by < v.y() + kZoomFactor; ++by) {
                auto* line = reinterpret_cast<QRgb*>(view.scanLine(by));
                for (int bx = v.x() + 2; bx < v.x() + kZoomFactor; ++bx)
                    line[bx] ^= kRgbMask;
            }
        }
    }
}

// Layers in order: band, save frame, pasted picture, then the text editor with the caret on top;
// caret chooses whether the caret is drawn.
QImage Editor::composeView(bool caret) const {
    QImage view = m_zoom.zoomed() ? m_zoom.view().copy() : m_canvas.copy();
    if (m_bandShown)
        overlayBand(view);
    if (m_saveFrameShown && !m_zoom.zoomed())
        invertedOutline(view, m_saveFrame, Qt::DashLine);
    if (m_pastePending) {
        QPainter p(&view);
        // The picture is scaled into its box, which is magnified while zoomed.
        p.drawImage(m_pasteBox, m_paste);
        p.end();
        invertedOutline(view, m_pasteBox, Qt::DotLine);
    }
    if (m_textShown) {
        const QRect r = textRect();
        QPainter p(&view);
        p.drawImage(r.topLeft(), m_text.shown());
        if (caret) {
            // The caret is given relative to the editor's picture and moved to the editor's place
            // in the view.
            const QRect c = m_text.caret(billEnv()).translated(r.topLeft());
            p.fillRect(c, QColor::fromRgb(kCaretGrey));
        }
        p.end();
        invertedOutline(view, r, Qt::DotLine);
    }
    return view;
}

} // namespace pixlet
