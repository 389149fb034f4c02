#include "linex/tbilleditor.h"

#include "common/signtext/codepage.h"
#include "linex/core/billrender.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

TBillEditor::TBillEditor(QWidget* parent, int n, int signWidth, int frameHeight,
                         linex::BillRenderer& renderer)
    : QWidget(parent), m_tag(n), m_line(signWidth, frameHeight), m_renderer(renderer) {
    setObjectName(QStringLiteral("Bill%1").arg(n));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(m_line.pixelWidth() - 1, m_line.pixelHeight() - 1);
    m_picture = QImage(width(), height(), QImage::Format_RGB32);
}

void TBillEditor::chg_alignment(const QByteArray& value) {
    m_line.setAlignment(value);
    paint_proc();
}

void TBillEditor::render() {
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
    if (hasFocus())
        p.fillRect(m_line.caretX(), 0, 3, height(), Qt::gray);
}

void TBillEditor::afterEdit(const linex::BillEdit& e) {
    if (e.beep)
        QApplication::beep();
    update();
}

void TBillEditor::typeCode(int code) {
    const linex::BillEdit e = m_line.type(code, m_font, m_color, m_kind);
    afterEdit(e);
    if (e.changed)
        emit typed();
}

void TBillEditor::keyPressEvent(QKeyEvent* e) {
    using K = linex::BillLine::Key;
    switch (e->key()) {
    case Qt::Key_Left:
        return afterEdit(m_line.key(K::Left));
    case Qt::Key_Right:
        return afterEdit(m_line.key(K::Right));
    case Qt::Key_Home:
        return afterEdit(m_line.key(K::Home));
    case Qt::Key_End:
        return afterEdit(m_line.key(K::End));
    case Qt::Key_Delete:
        return afterEdit(m_line.key(K::Delete));
    case Qt::Key_Backspace:
        return afterEdit(m_line.key(K::Backspace));
    case Qt::Key_Up:
    case Qt::Key_Down:
        return;
    default:
        break;
    }
    const QString text = e->text();
    if (text.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Characters go in as their Windows-1252 codes; 129 and above are not taken.
        const QByteArray code = signtext::encode(signtext::CodePage::Windows1252, text);
        if (code.size() == 1 && signtext::decode(signtext::CodePage::Windows1252, code) == text) {
            typeCode(static_cast<unsigned char>(code.at(0)));
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void TBillEditor::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    m_line.click(int(e->position().x()));
    update();
}

void TBillEditor::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    emit focused(m_tag);
    update();
}

void TBillEditor::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}
