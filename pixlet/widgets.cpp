/*
 * Joins Qt widgets to the shared Editor core. Swatch paints one colour and reports presses.
 * CanvasView paints the editor's composed image, turns mouse and key events into Editor calls, and
 * emits changed() after each one. ZoomOverview draws the zoom overview image inside a border and
 * turns left-button drags into panOverview calls that end with endPan. Both views keep a reference
 * to the same Editor, which must outlive them, and repaint from its state instead of holding
 * copies.
 */
#include "pixlet/widgets.h"

#include "common/signtext/codepage.h"
#include "pixlet/core/editor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace pixlet {

namespace {

// This is the margin in pixels on each side of the overview picture; the widget is the region plus
// twice this, e.g. a 100×50 region gives a 108×58 widget.
constexpr int kOverviewBorder = 4;

// Any button other than right or left, including extra side buttons, is treated as Middle.
MouseButton toButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::LeftButton:
        return MouseButton::Left;
    default:
        return MouseButton::Middle;
    }
}

} // namespace

Swatch::Swatch(QWidget* parent, QSize size) : QFrame(parent) {
    setFixedSize(size);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void Swatch::setColour(const QColor& c) {
    m_colour = c;
    update();
}

void Swatch::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(rect(), m_colour);
    // The painter is ended before the base class paints the sunken frame over the fill, since only
    // one painter may be active on a widget at a time.
    p.end();
    QFrame::paintEvent(event);
}

void Swatch::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->button());
}

CanvasView::CanvasView(Editor& editor, QWidget* parent) : QWidget(parent), m_editor(editor) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole widget with the composed image, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    refresh();
}

QSize CanvasView::sizeHint() const {
    return m_editor.viewSize();
}

// The fixed size follows the editor's view size so layouts cannot stretch the canvas; it is reset
// only when it differs, avoiding a relayout on every refresh.
void CanvasView::refresh() {
    if (size() != m_editor.viewSize())
        setFixedSize(m_editor.viewSize());
    update();
}

void CanvasView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Focus is passed to the composer so the image can change with it; focusInEvent and
    // focusOutEvent only repaint for this reason.
    p.drawImage(0, 0, m_editor.composeView(hasFocus()));
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    // Focus is taken before the press is handled so the following key presses reach this widget.
    setFocus(Qt::MouseFocusReason);
    m_editor.press(event->position().toPoint(), toButton(event->button()));
    emit changed();
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    m_editor.move(event->position().toPoint());
    emit changed();
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    m_editor.release(event->position().toPoint(), toButton(event->button()));
    emit changed();
}

void CanvasView::keyPressEvent(QKeyEvent* event) {
    // Keys reach the editor only while its text editor is shown. Named keys go through the table;
    // other keys with text are encoded to bytes and typed. Ctrl or Alt combinations and keys
    // without text go to the base class.
    if (!m_editor.textShown()) {
        QWidget::keyPressEvent(event);
        return;
    }
    using Key = BillEditor::Key;
    static const std::pair<int, Key> keys[] = {{Qt::Key_Backspace, Key::Backspace},
                                               {Qt::Key_Delete, Key::Delete},
                                               {Qt::Key_Return, Key::Enter},
                                               {Qt::Key_Enter, Key::Enter},
                                               {Qt::Key_Home, Key::Home},
                                               {Qt::Key_End, Key::End},
                                               {Qt::Key_Left, Key::Left},
                                               {Qt::Key_Right, Key::Right},
                                               {Qt::Key_Up, Key::Up},
                                               {Qt::Key_Down, Key::Down}};
    for (const auto& [qtKey, key] : keys)
        if (event->key() == qtKey) {
            m_editor.textKey(key);
            emit changed();
            return;
        }
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Each encoded byte is widened as unsigned so values above 127 stay positive, e.g. é is 233 in
    // Windows-1252 instead of -23.
    for (char c : signtext::encode(signtext::CodePage::Windows1252, text))
        m_editor.typeChar(static_cast<unsigned char>(c));
    emit changed();
}

bool CanvasView::focusNextPrevChild(bool next) {
    // The arrow keys and Tab stay with the text editor while it is open.
    if (m_editor.textShown())
        return false;
    return QWidget::focusNextPrevChild(next);
}

void CanvasView::focusInEvent(QFocusEvent*) {
    update();
}

void CanvasView::focusOutEvent(QFocusEvent*) {
    update();
}

ZoomOverview::ZoomOverview(Editor& editor, QWidget* parent) : QFrame(parent), m_editor(editor) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setCursor(Qt::SizeAllCursor);
    // The size is read once from the zoom region when the widget is built.
    const QSize region = editor.zoom().regionSize();
    setFixedSize(region + QSize(2 * kOverviewBorder, 2 * kOverviewBorder));
}

void ZoomOverview::refresh() {
    update();
}

void ZoomOverview::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect inner =
        rect().adjusted(kOverviewBorder, kOverviewBorder, -kOverviewBorder, -kOverviewBorder);
    // Clipping keeps a shifted overview image from drawing over the border.
    p.setClipRect(inner);
    // Black shows wherever the shifted image leaves the inner area uncovered.
    p.fillRect(inner, Qt::black);
    p.drawImage(inner.topLeft() + m_editor.zoom().overviewShift(), m_editor.zoom().overview());
    p.end();
    QFrame::paintEvent(event);
}

void ZoomOverview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // A drag keeps the press point and the shift at that moment, and each move applies the total
    // offset from the press. For example, shift (0,0), press at (10,10), move to (15,8) gives
    // panOverview((5,-2)).
    m_from = event->position().toPoint();
    m_origin = m_editor.zoom().overviewShift();
}

void ZoomOverview::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_editor.panOverview(m_origin + (event->position().toPoint() - m_from));
    update();
}

void ZoomOverview::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    // endPan and changed() come once per drag, on release; moves only repaint the overview.
    m_editor.endPan();
    emit changed();
}

} // namespace pixlet
