/*
 * Message boxes and file choices pass through Prompter, whose helpers (warning, information,
 * askYesNo and saveFileName) reduce to the virtual message and chooseSaveFile. WidgetsPrompter
 * implements these with QMessageBox, QFileDialog and QColorDialog, and defaultPrompter returns one
 * shared instance of it. ScriptedPrompter appends each request to m_asked and answers from the
 * m_answers queue in order. An answer that is missing or of the wrong type is counted in
 * m_unanswered and replaced by a fallback. newFileDialog and dialogFilter adapt the suite's start
 * paths and "Text|mask" filters to QFileDialog.
 */
#include "common/ui/prompter.h"

#include "common/platform/paths.h"
#include "common/ui/windowfit.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>

#include <memory>

namespace ui {

// Both helpers show a single Ok button, and their answer is dropped.
void Prompter::warning(QWidget* parent, const QString& caption, const QString& text) {
    message(parent, caption, text, Icon::Warning, Button::Ok, Button::Ok);
}

void Prompter::information(QWidget* parent, const QString& caption, const QString& text) {
    message(parent, caption, text, Icon::Information, Button::Ok, Button::Ok);
}

// Any answer but Yes is false, including a box closed without a button, which escapeAnswer turns
// into No.
bool Prompter::askYesNo(QWidget* parent, const QString& caption, const QString& text,
                        Button defaultButton) {
    return message(parent, caption, text, Icon::Question, Button::Yes | Button::No,
                   defaultButton) == Button::Yes;
}

// The dialog is reopened until the operator cancels, agrees to replace, or picks a path that
// replaces nothing. written maps the chosen path to every file the save would write; without it
// the chosen path alone is checked.
QString Prompter::saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                               const QString& filter, const QString& defaultSuffix,
                               const WrittenFiles& written) {
    QString start = folder;
    for (;;) {
        // A name that differs from an existing file's only in case is that file here too.
        const QString chosen =
            platform::savedFilePath(chooseSaveFile(parent, caption, start, filter, defaultSuffix));
        if (chosen.isEmpty())
            return QString();
        const QStringList existing =
            platform::filesReplacedBy(written ? written(chosen) : QStringList{chosen});
        // The replace question defaults to No, and a No reopens the dialog at the path just
        // chosen.
        if (existing.isEmpty() || message(parent, caption, replaceQuestion(existing), Icon::Warning,
                                          Button::Yes | Button::No, Button::No) == Button::Yes)
            return chosen;
        start = chosen;
    }
}

QString replaceQuestion(const QStringList& existing) {
    // One file is named alone; otherwise every file is listed one per line.
    if (existing.size() == 1)
        return QStringLiteral("%1 already exists.\nDo you want to replace it?")
            .arg(existing.constFirst());
    return QStringLiteral("These files already exist:\n%1\nDo you want to replace them?")
        .arg(existing.join(u'\n'));
}

namespace {

// The order of this table sets the order in which buttons are added, and the order in which a
// clicked button is looked up.
const std::pair<Button, QMessageBox::StandardButton> kButtonMap[] = {
    {Button::Ok, QMessageBox::Ok},        {Button::Cancel, QMessageBox::Cancel},
    {Button::Yes, QMessageBox::Yes},      {Button::No, QMessageBox::No},
    {Button::Abort, QMessageBox::Abort},  {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore}};

// Icon::Error is shown as Critical, and Icon::None as a box without an icon.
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
    // An empty button set becomes Ok, so the box can always be closed with a button.
    if (buttons == Buttons())
        buttons = Button::Ok;
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, parent);
    for (const auto& [b, q] : kButtonMap) {
        if (!buttons.testFlag(b))
            continue;
        box.addButton(q);
        // The default is applied only when defaultButton is one of the buttons shown.
        if (b == defaultButton)
            box.setDefaultButton(q);
    }
    // As wide as its caption: a window manager cuts a long title of a narrow box short.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(
            new QSpacerItem(captionWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    // clickedButton is null when no button was clicked; escapeAnswer then chooses the result.
    for (const auto& [b, q] : kButtonMap)
        if (box.clickedButton() && box.standardButton(box.clickedButton()) == q)
            return b;
    return escapeAnswer(buttons);
}

namespace {

// The nearest folder of path (itself when it is one) that exists, matched without regard
// to case; the current folder when none does.
QString existingFolderOf(const QString& path) {
    // For example, "/data/new/sub", where only "/data" exists, climbs to "/data/new" and then to
    // "/data". The loop stops when absolutePath no longer changes the path.
    QString folder = path;
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    return QFileInfo(folder).isDir() ? folder : QDir::currentPath();
}

// Keeps the name field as it stands when another type is chosen: Qt would rewrite its
// extension to the type's first mask ("LOGO.BMP" to "LOGO.*", "Show.SEQ" to "Show.seq",
// another file on this disk). Qt acts on the type box's activation; the text is noted on the
// change of index just before it.
void keepNameOnTypeChange(QFileDialog* dialog) {
    // These are object names of widgets in Qt's own non-native dialog. When either widget is
    // absent, the dialog is left as it is.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (!name || !types)
        return;
    // Both lambdas hold the shared string, so it lives as long as the connections. Those end with
    // the dialog, which is their context object.
    auto before = std::make_shared<QString>();
    QObject::connect(types, &QComboBox::currentIndexChanged, dialog,
                     [name, before] { *before = name->text(); });
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [name, before] {
        if (name->text() != *before)
            name->setText(*before);
    });
}

} // namespace

QFileDialog* newFileDialog(QWidget* parent, const QString& caption, const QString& start,
                           const QString& filter, int fileMode, bool save) {
    // The caller owns the returned dialog; runFileDialog deletes it through a unique_ptr.
    auto* dialog = new QFileDialog(parent, caption);
    // Options first: changing them later re-applies the type list, which rewrites the name.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                       QFileDialog::DontConfirmOverwrite);
    // DontConfirmOverwrite is set because saveFileName asks its own replace question.
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(static_cast<QFileDialog::FileMode>(fileMode));
    if (fileMode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    // Clearing CaseSensitive lets masks match names in either case.
    dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    const QString real = start.isEmpty() ? QString() : platform::resolvePath(start);
    const QFileInfo fi(real);
    // An empty start opens the current folder, and an existing folder opens itself.
    if (real.isEmpty() || fi.isDir()) {
        dialog->setDirectory(real.isEmpty() ? QDir::currentPath() : real);
    } else {
        const QString folder = existingFolderOf(fi.absolutePath());
        dialog->setDirectory(folder);
        // The file name is selected when its folder exists. For a save into a missing folder the
        // name is still kept, in the nearest existing folder: for "/x/missing/LOGO.BMP", where
        // "/x" exists, the dialog opens "/x" with "LOGO.BMP" filled in.
        if (folder == fi.absolutePath())
            dialog->selectFile(fi.fileName());
        else if (save)
            dialog->selectFile(QFileInfo(start).fileName());
    }
    keepNameOnTypeChange(dialog);
    return dialog;
}

namespace {

QStringList runFileDialog(QWidget* parent, const QString& caption, const QString& start,
                          const QString& filter, QFileDialog::FileMode mode, bool save,
                          const QString& defaultSuffix = {}) {
    const std::unique_ptr<QFileDialog> dialog(
        newFileDialog(parent, caption, start, filter, mode, save));
    if (!defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(defaultSuffix);
    // A rejected dialog yields an empty list, so callers taking value(0) get an empty string.
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles();
}

} // namespace

QString WidgetsPrompter::openFileName(QWidget* parent, const QString& caption,
                                      const QString& folder, const QString& filter) {
    return runFileDialog(parent, caption, folder, filter, QFileDialog::ExistingFile, false)
        .value(0);
}

QStringList WidgetsPrompter::openFileNames(QWidget* parent, const QString& caption,
                                           const QString& folder, const QString& filter) {
    return runFileDialog(parent, caption, folder, filter, QFileDialog::ExistingFiles, false);
}

QString WidgetsPrompter::chooseSaveFile(QWidget* parent, const QString& caption,
                                        const QString& start, const QString& filter,
                                        const QString& defaultSuffix) {
    return runFileDialog(parent, caption, start, filter, QFileDialog::AnyFile, true, defaultSuffix)
        .value(0);
}

QString dialogFilter(const QString& partsFilter) {
    // A filter without '|' is treated as already in Qt's form and passed through unchanged.
    if (!partsFilter.contains(u'|'))
        return partsFilter;
    const QStringList parts = partsFilter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks;
        for (const QString& mask : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            masks << (mask.trimmed() == u"*.*" ? QStringLiteral("*") : mask.trimmed());
        entries << parts[i].trimmed() + QStringLiteral(" (") + masks.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

QString WidgetsPrompter::existingFolder(QWidget* parent, const QString& caption,
                                        const QString& folder) {
    return runFileDialog(parent, caption, folder, QString(), QFileDialog::Directory, false)
        .value(0);
}

QColor WidgetsPrompter::color(QWidget* parent, const QString& caption, const QColor& initial) {
    // QColorDialog returns an invalid colour when cancelled.
    return QColorDialog::getColor(initial, parent, caption);
}

int WidgetsPrompter::exec(QDialog& dialog) {
    // keepOnScreen is applied to the dialog before it is run modally.
    keepOnScreen(&dialog);
    return dialog.exec();
}

Prompter& defaultPrompter() {
    // The function-local static is created on first use and shared by every caller.
    static WidgetsPrompter p;
    return p;
}

QStringList ScriptedPrompter::messages() const {
    QStringList out;
    // Only the message boxes' texts are collected, in the order they were asked.
    for (const Asked& a : m_asked)
        if (a.kind == Kind::Message)
            out << a.text;
    return out;
}

ScriptedPrompter::Asked ScriptedPrompter::last() const {
    // When nothing has been asked, an empty message record is returned instead, so callers need
    // not check first.
    return m_asked.isEmpty() ? Asked{Kind::Message, {}, {}, Icon::None, {}, {}, {}, {}, {}}
                             : m_asked.last();
}

void ScriptedPrompter::clear() {
    m_asked.clear();
    m_answers.clear();
    // The unanswered count is reset together with the records and the pending answers.
    m_unanswered = 0;
}

bool ScriptedPrompter::take(Answer& out) {
    // Answers are used first in, first out; asking with an empty queue counts as unanswered.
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
    // The box is recorded before it is answered, so last() shows it even when no answer was
    // queued.
    m_asked.append({Kind::Message, caption, text, icon, buttons, {}, {}, {}, {}});
    Answer a;
    if (take(a)) {
        if (const Button* b = std::get_if<Button>(&a))
            return *b;
        ++m_unanswered; // a file or dialog answer queued where a message box came
    }
    // Without a usable answer, defaultButton wins, then the first of Ok, Yes, Cancel and No that
    // is present. For example, an unscripted replace question in saveFileName gets No, the dialog
    // is asked again, and the empty queue then makes saveFileName return an empty string.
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
    // A QString answer is returned as it is, and a QStringList answer gives its first entry; any
    // other type is consumed and counted.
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
    // A single string is wrapped in a list, and an empty one gives an empty list.
    if (const QString* s = std::get_if<QString>(&a))
        return s->isEmpty() ? QStringList() : QStringList{*s};
    ++m_unanswered;
    return {};
}

QString ScriptedPrompter::chooseSaveFile(QWidget*, const QString& caption, const QString& folder,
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
    // The record keeps the window title and class name, so tests can tell which dialog was run;
    // the dialog itself is never shown.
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
            // fill runs before the result is set, so a test can fill in the dialog's fields as if
            // the operator had.
            if (d->fill)
                d->fill(dialog);
            dialog.setResult(d->result);
            return d->result;
        }
        ++m_unanswered;
    }
    // With no DialogAnswer queued, the dialog counts as rejected.
    dialog.setResult(QDialog::Rejected);
    return QDialog::Rejected;
}

} // namespace ui
