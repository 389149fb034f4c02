/*
 * Builds the part both editors share: the source side on the left (file list, "Directory", folder
 * label and the note about a missing folder) and the Save, Save As and Close buttons. A subclass
 * adds its own command column and entry area through arrange. Signals from the file list call the
 * subclass's updateButtons or insertChosen, and Save calls its save. prepareToShow sets the source
 * folder and the missing-folder note before each modal run, and the caller reads lastFolderToKeep
 * afterwards. readFile keeps the line encodings that writeFile later uses for the current file;
 * forgetEncodings clears them for a new file.
 */
#include "cuedeck/teditorbase.h"

#include "common/ui/localfilepane.h"
#include "common/ui/prompter.h"
#include "common/ui/windowfit.h"
#include "cuedeck/core/cuedeckrules.h"
#include "cuedeck/tdlgseldir.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TEditorBase::TEditorBase(const CuedeckEnv& env, bool schedule, QWidget* parent)
    : QDialog(parent), m_env(env), m_schedule(schedule) {
    ui::LocalPaneOptions options;
    options.title = QString();
    options.filter =
        QLatin1String(schedule ? cuedeck::kSchSourceFilter : cuedeck::kSeqSourceFilter);
    options.popupMenu = false;
    options.refreshButton = false;
    options.multiSelect = false;
    // env.prompter is dereferenced here, so it must be set before an editor is built; TfrmMain
    // fills in a default when it is null.
    lstSource = new ui::LocalFilePane(*env.prompter, options);
    // The editors choose folders through "Directory" only.
    lstSource->DriveComboBox->hide();
    lstSource->DirectoryListBox->hide();
    lblSource = new QLabel(QStringLiteral("Sour&ce Files:"));
    lblSource->setBuddy(lstSource->FileListBox);
    btnDirectory = new QPushButton(QStringLiteral("Directory"));
    lblDirectory = new QLabel;
    lblDirectory->setWordWrap(true);
    lblMissing = new QLabel;
    lblMissing->setWordWrap(true);
    lblMissing->hide();
    spdSave = new QPushButton(QStringLiteral("&Save"));
    spdSaveAs = new QPushButton(QStringLiteral("Save &As"));
    spdClose = new QPushButton(QStringLiteral("C&lose"));
    // With auto-default off, a focused button does not become the dialog's default, so Enter in
    // the file list cannot press Save or Close by accident.
    for (QPushButton* b : {btnDirectory, spdSave, spdSaveAs, spdClose})
        b->setAutoDefault(false);

    m_sourceSide = new QWidget;
    // Caps the source side, so the stretch factors in arrange (2 for this side, 5 for the entries)
    // only share out width up to this limit.
    m_sourceSide->setMaximumWidth(200);
    auto* left = new QVBoxLayout(m_sourceSide);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(lblSource);
    left->addWidget(lstSource, 1);
    left->addWidget(btnDirectory, 0, Qt::AlignLeft);
    left->addWidget(lblDirectory);
    left->addWidget(lblMissing);

    connect(lstSource, &ui::LocalFilePane::selectionChanged, this, [this] { updateButtons(); });
    connect(lstSource, &ui::LocalFilePane::selectionReset, this, [this] { updateButtons(); });
    connect(lstSource, &ui::LocalFilePane::fileActivated, this, [this] { insertChosen(); });
    // The label is lower-cased here and in setSourceFolder, so it reads the same whichever way the
    // folder changed.
    connect(lstSource, &ui::LocalFilePane::folderChanged, this,
            [this](const QString& folder) { lblDirectory->setText(folder.toLower()); });
    connect(btnDirectory, &QPushButton::clicked, this, &TEditorBase::btnDirectoryClick);
    connect(spdSave, &QPushButton::clicked, this, [this] { save(); });
    // QDialog's close handling calls the reject override, so Close also asks whether to save an
    // edited file.
    connect(spdClose, &QPushButton::clicked, this, &QDialog::close);
}

// Must run once per editor, because the window's top-level layout is installed on this here.
void TEditorBase::arrange(const QList<QPushButton*>& commands, QLayout* entries) {
    auto* column = new QVBoxLayout;
    for (QPushButton* b : commands) {
        if (!b) {
            column->addSpacing(12);
            continue;
        }
        b->setAutoDefault(false);
        column->addWidget(b);
    }
    column->addStretch(1);
    for (QPushButton* b : {spdSave, spdSaveAs, spdClose})
        column->addWidget(b);
    auto* layout = new QHBoxLayout(this);
    // The command column gets no stretch factor; the source side and the entries share extra width
    // 2:5.
    layout->addWidget(m_sourceSide, 2);
    layout->addLayout(column);
    layout->addLayout(entries, 5);

    ui::fitWindow(this, partSize());
}

QSize TEditorBase::partSize() const {
    const ui::ScreenMetrics screen = ui::screenMetrics(this);
    // The size depends on whether this is the schedule editor, the screen width and the screen
    // dpi.
    const auto size = cuedeck::editorSize(m_schedule, screen.width, screen.dpi);
    return QSize(size.width, size.height);
}

void TEditorBase::setFile(const cuedeck::DocumentFile& file) {
    m_file = file;
    refreshCaption();
}

QString TEditorBase::sourceFolder() const {
    return lstSource->folder();
}

void TEditorBase::setSourceFolder(const QString& folder) {
    lstSource->setFolder(folder);
    // Reads the folder back from the pane, so the label shows what the list really holds rather
    // than the argument as it was passed.
    lblDirectory->setText(lstSource->folder().toLower());
    updateButtons();
}

void TEditorBase::prepareToShow(const QString& lastFolder) {
    ui::fitWindow(this, partSize(), ui::Placement::Top);
    lstSource->chooseFilter(0);
    m_missingFolder.clear();
    // If the stored folder "D:/media" is gone, it is remembered in m_missingFolder and the home
    // folder is shown. An empty lastFolder leaves whatever source folder the caller set.
    if (!lastFolder.isEmpty() && !QFileInfo(lastFolder).isDir()) {
        m_missingFolder = lastFolder;
        setSourceFolder(QDir::homePath());
    } else if (!lastFolder.isEmpty()) {
        setSourceFolder(lastFolder);
    }
    // The text is set even when there is no missing folder; in that case the next line hides it.
    lblMissing->setText(QStringLiteral("The folder %1 was not found; the home folder is shown.")
                            .arg(m_missingFolder));
    lblMissing->setVisible(!m_missingFolder.isEmpty());
    lstSource->refreshFiles();
    lstSource->FileListBox->setFocus();
    updateButtons();
}

void TEditorBase::refreshCaption() {
    setWindowTitle(cuedeck::editorCaption(m_schedule, m_file.kept, modified()));
}

void TEditorBase::reject() {
    if (modified()) {
        const ui::Button answer = prompter().message(
            this, QStringLiteral("Information"), QLatin1String(cuedeck::kChangedQuestion),
            ui::Icon::Information, ui::Button::Yes | ui::Button::No | ui::Button::Cancel,
            ui::Button::Yes);
        // Yes saves and closes only if the save succeeds, No closes without saving, and Cancel
        // keeps the editor open.
        if (answer == ui::Button::Cancel)
            return;
        if (answer == ui::Button::Yes && !save())
            return;
    }
    QDialog::reject();
}

QString TEditorBase::lastFolderToKeep() const {
    return m_missingFolder.isEmpty() ? sourceFolder() : m_missingFolder;
}

void TEditorBase::btnDirectoryClick() {
    TdlgSelDir dialog(this);
    dialog.setFolder(sourceFolder());
    // An accepted dialog with an empty folder counts as no choice. A real choice clears the
    // missing folder, so it is no longer the one kept.
    if (prompter().exec(dialog) == QDialog::Accepted && !dialog.folder().isEmpty()) {
        m_missingFolder.clear();
        lblMissing->hide();
        setSourceFolder(dialog.folder());
    }
}

bool TEditorBase::sourceSelected() const {
    return !lstSource->selectedFiles().isEmpty();
}

QString TEditorBase::chosenEntry() {
    // The list is single-select, so only the first name matters.
    const QStringList names = lstSource->selectedFiles();
    if (names.isEmpty())
        return QString();
    // This changes the process's current directory. TfrmMain later starts the Open dialog, and the
    // next editor run, from QDir::currentPath().
    QDir::setCurrent(sourceFolder());
    return cuedeck::entryName(sourceFolder(), names.first());
}

std::optional<QStringList> TEditorBase::readFile(const QString& realPath) {
    QString error;
    playlist::LineEncodings encodings;
    auto lines = playlist::readLines(realPath, &error, &encodings);
    // On failure the encodings from the last successful read are left in place.
    if (!lines) {
        warn(error);
        return std::nullopt;
    }
    m_encodings = std::move(encodings);
    return lines;
}

bool TEditorBase::writeFile(const QStringList& lines) {
    QString error;
    // Writes to the real spelling of the current file, reusing the encodings kept by readFile or
    // cleared by forgetEncodings.
    if (!playlist::writeLines(m_file.real, lines, &error, &m_encodings)) {
        warn(error);
        return false;
    }
    return true;
}

std::optional<cuedeck::DocumentFile>
TEditorBase::askSaveName(const QString& caption, const QString& filter, const QString& suffix) {
    const QString chosen = prompter().saveFileName(
        this, caption, m_file.real, ui::dialogFilter(filter), suffix,
        [](const QString& c) { return QStringList{cuedeck::documentFile(c).real}; });
    if (chosen.isEmpty())
        return std::nullopt;
    return cuedeck::documentFile(chosen);
}

void TEditorBase::warn(const QString& text) {
    prompter().warning(this, QStringLiteral("Warning"), text);
}
