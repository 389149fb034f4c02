#pragma once
// The one seam through which windows ask the operator: message boxes, questions, file and
// folder dialogs and modal sub-dialogs. Programs use WidgetsPrompter; tests use
// ScriptedPrompter, which records every question and answers from a queue, so no test ever
// waits on a real modal dialog.
#include <QColor>
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <variant>

class QDialog;
class QFileDialog;
class QWidget;

namespace ui {

enum class Icon { None, Information, Warning, Question, Error };

enum class Button {
    None = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
Q_DECLARE_FLAGS(Buttons, Button)

// Abstract prompter. parent may be null. Captions and texts are shown exactly as given
// ("Warning....", " Date format error !!! ").
class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box; returns the button pressed (the box's escape answer when closed).
    virtual Button message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                           Buttons buttons, Button defaultButton = Button::None) = 0;
    // Open dialog for one existing file; empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // Open dialog for several files; empty when cancelled.
    virtual QStringList openFileNames(QWidget* parent, const QString& caption,
                                      const QString& folder, const QString& filter) = 0;
    // The files a save to a chosen path writes: by default the chosen file alone; an ANX
    // message adds its .ANA and .ANB, a multi-line message its page file, and a copy onto
    // its own source writes nothing.
    using WrittenFiles = std::function<QStringList(const QString& chosen)>;
    // Save dialog; empty when cancelled, else the file to write: the chosen path, or the
    // existing file whose name differs from it only in case (platform::savedFilePath).
    // folder is the start folder or a proposed file path. defaultSuffix ("seq", no dot) is
    // appended to a typed name without extension. Before a name is taken, the existing
    // files among those the save writes (written is given the file to write; each matched
    // as savedFilePath matches) are named in one question; No goes back to the dialog.
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter, const QString& defaultSuffix = {},
                         const WrittenFiles& written = {});
    // Folder chooser; empty when cancelled.
    virtual QString existingFolder(QWidget* parent, const QString& caption,
                                   const QString& folder) = 0;
    // Colour dialog starting at initial; an invalid colour when cancelled.
    virtual QColor color(QWidget* parent, const QString& caption, const QColor& initial) = 0;
    // Runs a modal sub-dialog; returns its result (QDialog::Accepted / Rejected).
    virtual int exec(QDialog& dialog) = 0;

    // Conveniences built on message().
    // A warning box with an OK button.
    void warning(QWidget* parent, const QString& caption, const QString& text);
    // An information box with an OK button.
    void information(QWidget* parent, const QString& caption, const QString& text);
    // A Yes/No question; true for Yes.
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text,
                  Button defaultButton = Button::Yes);

    // The save dialog itself, without the overwrite question; empty when cancelled. A
    // prompter that wraps another forwards this; windows call saveFileName.
    virtual QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                                   const QString& filter, const QString& defaultSuffix) = 0;
};

// The overwrite question for the existing files a save replaces (real spellings).
QString replaceQuestion(const QStringList& existing);

// Real Qt dialogs (QMessageBox, QFileDialog, QDialog::exec).
class WidgetsPrompter : public Prompter {
public:
    Button message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                   Buttons buttons, Button defaultButton = Button::None) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) override;
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override;
    QColor color(QWidget* parent, const QString& caption, const QColor& initial) override;
    int exec(QDialog& dialog) override;
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                           const QString& filter, const QString& defaultSuffix) override;
};

// The file and folder dialogs the widgets prompter shows: Qt's own dialog on every desktop,
// so that the type list reads as the documents write it while names match it without regard
// to case, and a proposed name stays as proposed (choosing another type never rewrites its
// extension). start is a folder or a proposed file path; either is matched to the real
// folder (resolvePath), and a folder that is gone gives its nearest existing parent.
QFileDialog* newFileDialog(QWidget* parent, const QString& caption, const QString& start,
                           const QString& filter, int fileMode, bool save);

// A file dialog filter written as the documents write it ("Seq Files (*.seq)|*.seq|All Files
// (*.*)|*.*": text and mask pairs, masks separated by ";") turned into Qt's form, each text
// followed by its masks in brackets ("*.*" becomes "*", which also lists names without a
// dot). The suite's dialogs hide the bracketed masks, so the type list reads as the
// documents write it, and match them without regard to case ("*.seq" lists NEWS.SEQ). A
// filter without "|" is returned unchanged.
QString dialogFilter(const QString& partsFilter);

// The process-wide widgets prompter that windows use unless given another.
Prompter& defaultPrompter();

// Test prompter: records what was asked and answers from a queue. With the queue empty,
// message boxes answer their default button (else the first of Ok, Yes, Cancel, No given),
// file dialogs answer "cancelled" and sub-dialogs are rejected; unanswered() counts these.
// A save answer naming files that exist brings the overwrite question (a message box whose
// unscripted answer is No, which asks the save dialog again).
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Message, OpenFile, OpenFiles, SaveFile, Folder, Dialog, Color };
    // One question as asked.
    struct Asked {
        Kind kind;
        QString caption; // message caption, dialog caption, or the sub-dialog's window title
        QString text;    // message text
        Icon icon = Icon::None;
        Buttons buttons;
        QString folder;
        QString filter;
        QString dialogClass;   // class name of a sub-dialog
        QString defaultSuffix; // save dialogs: the extension added to a bare name
    };
    // A scripted answer to a sub-dialog: fill the dialog (may be empty), then return result.
    struct DialogAnswer {
        std::function<void(QDialog&)> fill;
        int result;
    };
    using Answer = std::variant<Button, QString, QStringList, DialogAnswer, QColor>;

    // Queue answers in the order questions will come.
    void answer(Button b) { m_answers.emplace_back(b); }
    void answerFile(const QString& path) { m_answers.emplace_back(path); }
    void answerFiles(const QStringList& paths) { m_answers.emplace_back(paths); }
    void answerColor(const QColor& c) { m_answers.emplace_back(c); }
    void answerDialog(int result, std::function<void(QDialog&)> fill = {}) {
        m_answers.emplace_back(DialogAnswer{std::move(fill), result});
    }

    const QList<Asked>& asked() const { return m_asked; }
    // The texts of all message boxes asked, in order.
    QStringList messages() const;
    // The last question asked (Kind::Message with empty texts when none).
    Asked last() const;
    int unanswered() const { return m_unanswered; }
    // Answers still queued.
    std::size_t pending() const { return m_answers.size(); }
    void clear();

    Button message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                   Buttons buttons, Button defaultButton = Button::None) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) override;
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override;
    QColor color(QWidget* parent, const QString& caption, const QColor& initial) override;
    int exec(QDialog& dialog) override;
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& start,
                           const QString& filter, const QString& defaultSuffix) override;

private:
    bool take(Answer& out);
    QString takeFile();

    QList<Asked> m_asked;
    std::deque<Answer> m_answers;
    int m_unanswered = 0;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::Buttons)
