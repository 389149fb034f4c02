#include "common/ui/prompter.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace ui {

void Prompter::warning(QWidget* parent, const QString& caption, const QString& text) {
    message(parent, caption, text, Icon::Warning, Button::Ok, Button::Ok);
}

void Prompter::information(QWidget* parent, const QString& caption, const QString& text) {
    message(parent, caption, text, Icon::Information, Button::Ok, Button::Ok);
}

bool Prompter::askYesNo(QWidget* parent, const QString& caption, const QString& text,
                        Button defaultButton) {
    return message(parent, caption, text, Icon::Question, Button::Yes | Button::No,
                   defaultButton) == Button::Yes;
}

namespace {

const std::pair<Button, QMessageBox::StandardButton> kButtonMap[] = {
    {Button::Ok, QMessageBox::Ok},        {Button::Cancel, QMessageBox::Cancel},
    {Button::Yes, QMessageBox::Yes},      {Button::No, QMessageBox::No},
    {Button::Abort, QMessageBox::Abort},  {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore}};

QMessageBox::Icon qtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The answer of a box closed without a button: Cancel, else No, else the only button.
Button escapeAnswer(Buttons buttons) {
    for (Button b : {Button::Cancel, Button::No, Button::Ok})
        if (buttons.testFlag(b))
            return b;
    return Button::None;
}

} // namespace

Button WidgetsPrompter::message(QWidget* parent, const QString& caption, const QString& text,
                                Icon icon, Buttons buttons, Button defaultButton) {
    if (buttons == Buttons())
        buttons = Button::Ok;
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, parent);
    for (const auto& [b, q] : kButtonMap) {
        if (!buttons.testFlag(b))
            continue;
        box.addButton(q);
        if (b == defaultButton)
            box.setDefaultButton(q);
    }
    box.exec();
    for (const auto& [b, q] : kButtonMap)
        if (box.clickedButton() && box.standardButton(box.clickedButton()) == q)
            return b;
    return escapeAnswer(buttons);
}

QString WidgetsPrompter::openFileName(QWidget* parent, const QString& caption,
                                      const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QStringList WidgetsPrompter::openFileNames(QWidget* parent, const QString& caption,
                                           const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString WidgetsPrompter::saveFileName(QWidget* parent, const QString& caption,
                                      const QString& folder, const QString& filter,
                                      const QString& defaultSuffix) {
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString dialogFilter(const QString& partsFilter) {
    if (!partsFilter.contains(u'|'))
        return partsFilter;
    const QStringList parts = partsFilter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks;
        for (const QString& mask : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
            // "*.seq" becomes "*.[sS][eE][qQ]": Qt's name filters follow the file system's case.
            QString m;
            for (QChar c : mask.trimmed()) {
                if (c.isLetter() && c.toLower() != c.toUpper())
                    m += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
                else
                    m += c;
            }
            masks << m;
        }
        entries << parts[i].trimmed() + QStringLiteral(" (") + masks.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

QString WidgetsPrompter::existingFolder(QWidget* parent, const QString& caption,
                                        const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

QColor WidgetsPrompter::color(QWidget* parent, const QString& caption, const QColor& initial) {
    return QColorDialog::getColor(initial, parent, caption);
}

int WidgetsPrompter::exec(QDialog& dialog) {
    return dialog.exec();
}

Prompter& defaultPrompter() {
    static WidgetsPrompter p;
    return p;
}

QStringList ScriptedPrompter::messages() const {
    QStringList out;
    for (const Asked& a : m_asked)
        if (a.kind == Kind::Message)
            out << a.text;
    return out;
}

ScriptedPrompter::Asked ScriptedPrompter::last() const {
    return m_asked.isEmpty() ? Asked{Kind::Message, {}, {}, Icon::None, {}, {}, {}, {}, {}}
                             : m_asked.last();
}

void ScriptedPrompter::clear() {
    m_asked.clear();
    m_answers.clear();
    m_unanswered = 0;
}

bool ScriptedPrompter::take(Answer& out) {
    if (m_answers.empty()) {
        ++m_unanswered;
        return false;
    }
    out = std::move(m_answers.front());
    m_answers.pop_front();
    return true;
}

Button ScriptedPrompter::message(QWidget*, const QString& caption, const QString& text, Icon icon,
                                 Buttons buttons, Button defaultButton) {
    m_asked.append({Kind::Message, caption, text, icon, buttons, {}, {}, {}, {}});
    Answer a;
    if (take(a)) {
        if (const Button* b = std::get_if<Button>(&a))
            return *b;
        ++m_unanswered; // a file or dialog answer queued where a message box came
    }
    if (defaultButton != Button::None)
        return defaultButton;
    for (Button b : {Button::Ok, Button::Yes, Button::Cancel, Button::No})
        if (buttons.testFlag(b))
            return b;
    return Button::Ok;
}

QString ScriptedPrompter::takeFile() {
    Answer a;
    if (!take(a))
        return QString();
    if (const QString* s = std::get_if<QString>(&a))
        return *s;
    if (const QStringList* l = std::get_if<QStringList>(&a))
        return l->value(0);
    ++m_unanswered;
    return QString();
}

QString ScriptedPrompter::openFileName(QWidget*, const QString& caption, const QString& folder,
                                       const QString& filter) {
    m_asked.append({Kind::OpenFile, caption, {}, Icon::None, {}, folder, filter, {}, {}});
    return takeFile();
}

QStringList ScriptedPrompter::openFileNames(QWidget*, const QString& caption, const QString& folder,
                                            const QString& filter) {
    m_asked.append({Kind::OpenFiles, caption, {}, Icon::None, {}, folder, filter, {}, {}});
    Answer a;
    if (!take(a))
        return {};
    if (const QStringList* l = std::get_if<QStringList>(&a))
        return *l;
    if (const QString* s = std::get_if<QString>(&a))
        return s->isEmpty() ? QStringList() : QStringList{*s};
    ++m_unanswered;
    return {};
}

QString ScriptedPrompter::saveFileName(QWidget*, const QString& caption, const QString& folder,
                                       const QString& filter, const QString& defaultSuffix) {
    m_asked.append(
        {Kind::SaveFile, caption, {}, Icon::None, {}, folder, filter, {}, defaultSuffix});
    return takeFile();
}

QString ScriptedPrompter::existingFolder(QWidget*, const QString& caption, const QString& folder) {
    m_asked.append({Kind::Folder, caption, {}, Icon::None, {}, folder, {}, {}, {}});
    return takeFile();
}

QColor ScriptedPrompter::color(QWidget*, const QString& caption, const QColor&) {
    m_asked.append({Kind::Color, caption, {}, Icon::None, {}, {}, {}, {}, {}});
    Answer a;
    if (!take(a))
        return QColor();
    if (const QColor* c = std::get_if<QColor>(&a))
        return *c;
    ++m_unanswered;
    return QColor();
}

int ScriptedPrompter::exec(QDialog& dialog) {
    m_asked.append({Kind::Dialog,
                    dialog.windowTitle(),
                    {},
                    Icon::None,
                    {},
                    {},
                    {},
                    QString::fromLatin1(dialog.metaObject()->className()),
                    {}});
    Answer a;
    if (take(a)) {
        if (DialogAnswer* d = std::get_if<DialogAnswer>(&a)) {
            if (d->fill)
                d->fill(dialog);
            dialog.setResult(d->result);
            return d->result;
        }
        ++m_unanswered;
    }
    dialog.setResult(QDialog::Rejected);
    return QDialog::Rejected;
}

} // namespace ui
