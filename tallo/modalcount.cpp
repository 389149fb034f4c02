/*
 * Wraps another Prompter so that every question and dialog passes through counted. counted raises
 * a depth count for the call and calls idle when the count falls back to zero. Nested prompts
 * therefore trigger idle once, after the outermost closes. The decrement sits in a destructor, so
 * it also runs if the inner call throws. Idle runs before the wrapped call's result reaches its
 * caller, so idle work that touches the caller's state has to be deferred.
 */
#include "tallo/modalcount.h"

namespace tallo {

// inner is held by reference and must outlive this object.
ModalCount::ModalCount(ui::Prompter& inner, std::function<void()> idle)
    : m_inner(inner), m_idle(std::move(idle)) {}

ui::Button ModalCount::message(QWidget* parent, const QString& caption, const QString& text,
                               ui::Icon icon, ui::Buttons buttons, ui::Button defaultButton) {
    return counted(
        [&] { return m_inner.message(parent, caption, text, icon, buttons, defaultButton); });
}

QString ModalCount::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) {
    return counted([&] { return m_inner.openFileName(parent, caption, folder, filter); });
}

QStringList ModalCount::openFileNames(QWidget* parent, const QString& caption,
                                      const QString& folder, const QString& filter) {
    return counted([&] { return m_inner.openFileNames(parent, caption, folder, filter); });
}

QString ModalCount::chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                                   const QString& filter, const QString& defaultSuffix) {
    return counted(
        [&] { return m_inner.chooseSaveFile(parent, caption, start, filter, defaultSuffix); });
}

QString ModalCount::existingFolder(QWidget* parent, const QString& caption, const QString& folder) {
    return counted([&] { return m_inner.existingFolder(parent, caption, folder); });
}

QColor ModalCount::color(QWidget* parent, const QString& caption, const QColor& initial) {
    return counted([&] { return m_inner.color(parent, caption, initial); });
}

// Custom dialogs shown through exec are counted like message boxes, so they also hold back outside
// work.
int ModalCount::exec(QDialog& dialog) {
    return counted([&] { return m_inner.exec(dialog); });
}

} // namespace tallo
