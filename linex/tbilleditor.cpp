/*
 * Gives one frame's line editor its behaviour: the widget holds a BillLine as the model and, on
 * each paint, has the shared renderer draw it into an RGB32 image, then adds the selection and
 * caret on top while it has the focus. Keys, clicks and clipboard commands become BillLine calls
 * that return a BillEdit. Calls that can change cells go through change(), which takes the line's
 * strings and caret before the call and, when the edit reports a change, emits edited with them so
 * the host can record the step. Every edit or click also emits caretMoved, so the host can scroll
 * the caret into view.
 */
#include "linex/tbilleditor.h"

#include "linex/core/billrender.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

namespace {

// Reads the line's four strings through BillLine::store, the same call the host uses to read the
// line after an edit.
linex::LineStrings stringsOf(const linex::BillLine& line) {
    linex::LineStrings s;
    line.store(s.text, s.font, s.color, s.kind);
    return s;
}

// The keys that event() claims ahead of shortcuts; keyPressEvent then handles each of them first.
bool isClipboardKey(const QKeyEvent* e) {
    return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) ||
           e->matches(QKeySequence::Paste) || e->matches(QKeySequence::SelectAll);
}

} // namespace

TBillEditor::TBillEditor(QWidget* parent, int n, int signWidth, int frameHeight,
                         linex::BillRenderer& renderer)
    : QWidget(parent), m_tag(n), m_line(signWidth, frameHeight), m_renderer(renderer) {
    setObjectName(QStringLiteral("Bill%1").arg(n));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole widget with the picture, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The picture is made at the widget's own size, so it covers exactly the area that is drawn.
    setFixedSize(m_line.pixelWidth() - 1, m_line.pixelHeight() - 1);
    m_picture = QImage(width(), height(), QImage::Format_RGB32);
}

void TBillEditor::chg_alignment(const QByteArray& value) {
    m_line.setAlignment(value);
    paint_proc();
}

void TBillEditor::render() {
    // The renderer is told whether the line has the focus, so the picture changes when focus comes
    // or goes.
    m_renderer.paint(m_picture, m_line, hasFocus());
}

const QImage& TBillEditor::picture() {
    render();
    return m_picture;
}

void TBillEditor::paintEvent(QPaintEvent*) {
    render();
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    if (!hasFocus())
        return;
    if (m_line.hasSelection()) {
        // Each end of the selection becomes a screen x: the line's width up to the cell before
        // that bound, in sign pixels, times the zoom.
        const int x0 = m_line.widthOf(m_line.selectionStart() - 1) * linex::kBillZoom;
        const int x1 = m_line.widthOf(m_line.selectionEnd() - 1) * linex::kBillZoom;
        p.fillRect(x0, 0, x1 - x0, height(), QColor(90, 140, 255, 110));
    }
    // caretX is already in screen pixels, so it is not multiplied by the zoom; the bar is 3 pixels
    // wide.
    p.fillRect(m_line.caretX(), 0, 3, height(), Qt::gray);
}

// Used for caret moves as well as edits, so each key gets its beep, its repaint and its
// caretMoved.
void TBillEditor::afterEdit(const linex::BillEdit& e) {
    if (e.beep)
        QApplication::beep();
    update();
    emit caretMoved(m_line.caretX());
}

template <typename Edit> void TBillEditor::change(linex::LineEditKind kind, Edit edit) {
    // Over a selection, an edit is a step of its own.
    if (m_line.hasSelection())
        kind = linex::LineEditKind::Other;
    // Taken before edit() runs, because the edit changes m_line in place; the host reads the state
    // after the edit from the line itself.
    const linex::LineStrings before = stringsOf(m_line);
    const int caret = m_line.caret();
    const linex::BillEdit e = edit();
    afterEdit(e);
    // An edit that leaves the cells as they were emits nothing, so the host records no step for
    // it.
    if (e.changed)
        emit edited(kind, before, caret);
}

void TBillEditor::typeCode(int code) {
    // The cell gets the font, colour and kind last set by the host through setAttributes.
    change(linex::LineEditKind::Type, [&] { return m_line.type(code, m_font, m_color, m_kind); });
}

void TBillEditor::copy() {
    if (!m_line.hasSelection())
        return;
    const QList<linex::BillCell> cells = m_line.selectedCells();
    // setMimeData hands the data to the clipboard. The plain text serves other programs; the
    // cells' own format keeps font, colour and kind when pasting back into a line.
    auto* data = new QMimeData;
    data->setText(linex::cellsText(cells));
    data->setData(QString::fromLatin1(linex::kCellsMime), linex::cellsData(cells));
    QGuiApplication::clipboard()->setMimeData(data);
}

void TBillEditor::cut() {
    if (!m_line.hasSelection())
        return;
    // The cells are on the clipboard before removeSelection deletes them.
    copy();
    change(linex::LineEditKind::Other, [&] { return m_line.removeSelection(); });
}

void TBillEditor::paste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    int refused = 0;
    // When the clipboard has no cells format, data() gives an empty array and the cells come from
    // the text. Characters the line does not take are counted in refused.
    const QList<linex::BillCell> cells =
        linex::cellsToPaste(data->data(QString::fromLatin1(linex::kCellsMime)), data->text(),
                            m_font, m_color, m_kind, &refused);
    change(linex::LineEditKind::Other, [&] {
        linex::BillEdit e = m_line.insert(cells);
        // Any refused character beeps, even when the remaining cells went in.
        e.beep = e.beep || refused > 0;
        return e;
    });
}

bool TBillEditor::event(QEvent* e) {
    // The line's own clipboard keys come here before any shortcut of the window.
    if (e->type() == QEvent::ShortcutOverride && isClipboardKey(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void TBillEditor::keyPressEvent(QKeyEvent* e) {
    using K = linex::BillLine::Key;
    // Shift extends the selection with the four movement keys below.
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (e->matches(QKeySequence::Copy))
        return copy();
    if (e->matches(QKeySequence::Cut))
        return cut();
    if (e->matches(QKeySequence::Paste))
        return paste();
    if (e->matches(QKeySequence::SelectAll)) {
        m_line.selectAll();
        return update();
    }
    switch (e->key()) {
    case Qt::Key_Left:
        // Moves go through afterEdit, not change: they alter no cells, so no step is recorded.
        return afterEdit(m_line.key(K::Left, shift));
    case Qt::Key_Right:
        return afterEdit(m_line.key(K::Right, shift));
    case Qt::Key_Home:
        return afterEdit(m_line.key(K::Home, shift));
    case Qt::Key_End:
        return afterEdit(m_line.key(K::End, shift));
    case Qt::Key_Delete:
        return change(linex::LineEditKind::Delete, [&] { return m_line.key(K::Delete); });
    case Qt::Key_Backspace:
        return change(linex::LineEditKind::Backspace, [&] { return m_line.key(K::Backspace); });
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down are dropped: not passing them to QWidget leaves the event accepted, so the
        // scroll area does not move.
        return;
    default:
        break;
    }
    const QString text = e->text();
    // One character without Ctrl or Alt is converted as a one-character paste with the current
    // attributes; an empty result means it was refused, and the key goes on to QWidget.
    if (text.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Characters go in as their Windows-1252 codes; 129 and above are not taken.
        const QList<linex::BillCell> cells =
            linex::cellsToPaste({}, text, m_font, m_color, m_kind, nullptr);
        if (!cells.isEmpty()) {
            typeCode(cells.front().code);
            return;
        }
    }
    // QWidget ignores the key, so it can reach the parent.
    QWidget::keyPressEvent(e);
}

void TBillEditor::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    // The x is in widget pixels; BillLine turns it into a caret place.
    m_line.click(int(e->position().x()));
    update();
    emit caretMoved(m_line.caretX());
}

void TBillEditor::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The host takes the tag as the line that the Edit menu's Cut, Copy and Paste act on. The
    // repaint is needed because the picture depends on focus.
    emit focused(m_tag);
    update();
}

void TBillEditor::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // Repainting drops the caret and selection and shows the line with its alignment again.
    update();
}
