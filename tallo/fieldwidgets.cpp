/*
 * Implements the preview widget, the Number stepper and the Windows-1252 character checks used by
 * the main window's field rows. PreviewView paints a picture it holds by reference through
 * paintPreview. FieldStepper rewrites the line edit's text itself and then calls the change
 * callback, because setText does not emit textEdited.
 */
#include "tallo/fieldwidgets.h"

#include "common/signtext/codepage.h"

#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tallo {

PreviewView::PreviewView(const QImage& picture, QWidget* parent)
    : QWidget(parent), m_picture(picture) {
    // Opaque painting suits this widget because paintPreview fills the whole exposed rectangle
    // before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewView::setExtents(QList<FieldExtent> extents) {
    m_extents = std::move(extents);
    update();
}

void PreviewView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    paintPreview(p, e->rect(), size(), m_picture, m_extents);
}

FieldStepper::FieldStepper(QLineEdit* edit, std::function<void(const QString&)> changed,
                           QWidget* parent)
    : QWidget(parent) {
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setAutoRepeat(true);
        b->setFixedSize(16, 14);
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(up);
    l->addWidget(down);
    const auto step = [edit, changed](int by) {
        bool ok = false;
        const qlonglong n = edit->text().trimmed().toLongLong(&ok);
        // Empty or non-numeric text counts as 0, and the result is clamped to 0..INT32_MAX, so
        // stepping down from 0 stays at 0.
        const qlonglong next = std::clamp<qlonglong>((ok ? n : 0) + by, 0, INT32_MAX);
        edit->setText(QString::number(next));
        changed(edit->text());
    };
    connect(up, &QToolButton::clicked, this, [step] { step(1); });
    connect(down, &QToolButton::clicked, this, [step] { step(-1); });
}

Windows1252Validator::Windows1252Validator(QLineEdit* edit) : QValidator(edit) {}

QValidator::State Windows1252Validator::validate(QString& input, int&) const {
    // Acceptable only when every character maps; Invalid makes the line edit drop the keystroke or
    // paste.
    return signtext::unmappable(signtext::CodePage::Windows1252, input).isEmpty() ? Acceptable
                                                                                  : Invalid;
}

QString refusedCharacters(const QString& before, const QString& after) {
    const QString had = signtext::unmappable(signtext::CodePage::Windows1252, before);
    QString refused;
    // Returns only characters that are unmappable after the edit and absent from before's
    // unmappable set. Typing a character already held elsewhere is therefore let through, and a
    // new one is returned.
    for (const QChar c : signtext::unmappable(signtext::CodePage::Windows1252, after))
        if (!had.contains(c))
            refused += c;
    return refused;
}

} // namespace tallo
