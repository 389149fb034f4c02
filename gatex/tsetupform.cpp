/*
 * The launcher's Setup dialog: sign matrix size, graphics editor location and six program check
 * boxes. loadSignSize fills the size boxes from the stored settings before each opening. OK checks
 * the size ranges and saves the size itself before accepting. The flags and location are only read
 * back by the caller through flags and programLocation. Browse uses the environment's chooser or a
 * file dialog listing folders and runnable files.
 */
#include "gatex/tsetupform.h"

#include "common/platform/paths.h"
#include "common/settings/framixini.h"
#include "common/ui/prompter.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace {

// The player's screen limits bound the sign matrix.
constexpr int kMinWidth = 16, kMaxWidth = 512;
constexpr int kMinHeight = 8, kMaxHeight = 256;
constexpr int kTypedMax = 99999;

// Folders, and the files that may be run: programs here seldom end in ".exe" (those that do
// are listed too). Qt's permission filter cannot say this: it hides every entry that has a
// permission the filter lacks.
class ProgramFilesOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        // With any other source model nothing is filtered out.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QFileInfo fi = files->fileInfo(files->index(row, 0, parent));
        // Folders stay listed so they can be opened; a file passes when it is executable or ends
        // in .exe in any letter case.
        return fi.isDir() || fi.isExecutable() ||
               fi.fileName().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
    }
};

// The open dialog of "Browse", under the text of the filter "EXE files (*.exe)|*.exe".
QString chooseProgramFile(QWidget* parent, const QString& folder) {
    // The dialog is owned here and deleted on return, and the proxy, parented to it, goes with it.
    const std::unique_ptr<QFileDialog> dialog(ui::newFileDialog(
        parent, QStringLiteral("Open"), folder,
        ui::dialogFilter(QStringLiteral("EXE files (*.exe)|*")), QFileDialog::ExistingFile, false));
    dialog->setProxyModel(new ProgramFilesOnly(dialog.get()));
    // Cancel and an accepted dialog with no selection both give an empty string, which
    // btBrowseClick treats as no change.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

} // namespace

TSetupForm::TSetupForm(const GatexEnv& env, QWidget* parent)
    : QDialog(parent), m_prompter(*env.prompter), m_chooseProgram(env.chooseProgram),
      m_programFolder(env.programFolder.isEmpty() ? platform::programFolder() : env.programFolder) {
    // From here on Browse always has a chooser to call, the built-in file dialog when the
    // environment gives none.
    if (!m_chooseProgram)
        m_chooseProgram = chooseProgramFile;
    setWindowTitle(QStringLiteral("Setup"));
    setObjectName(QStringLiteral("TSetupForm"));

    auto* matrix = new QGroupBox(QStringLiteral(" Sign Matrix "), this);
    seWidth = new QSpinBox(matrix);
    // The boxes take any number, so a size out of the range is refused with the reason on
    // OK instead of being set back without a word when the box loses the focus.
    seWidth->setRange(0, kTypedMax);
    seHeight = new QSpinBox(matrix);
    seHeight->setRange(0, kTypedMax);
    auto* matrixRow = new QHBoxLayout(matrix);
    auto* widthLabel = new QLabel(QStringLiteral("Width:"), matrix);
    widthLabel->setBuddy(seWidth);
    auto* heightLabel = new QLabel(QStringLiteral("Height:"), matrix);
    heightLabel->setBuddy(seHeight);
    matrixRow->addWidget(widthLabel);
    matrixRow->addWidget(seWidth);
    matrixRow->addSpacing(16);
    matrixRow->addWidget(heightLabel);
    matrixRow->addWidget(seHeight);
    matrixRow->addStretch();

    auto* editor = new QGroupBox(QStringLiteral(" Graphics Editor Setup "), this);
    edProgramLocation = new QLineEdit(editor);
    edProgramLocation->setMinimumWidth(260);
    btBrowse = new QPushButton(QStringLiteral("Browse"), editor);
    btBrowse->setAutoDefault(false);
    auto* editorGrid = new QGridLayout(editor);
    auto* locationLabel = new QLabel(QStringLiteral("Program Location:"), editor);
    locationLabel->setBuddy(edProgramLocation);
    editorGrid->addWidget(locationLabel, 0, 0, 1, 2);
    editorGrid->addWidget(edProgramLocation, 1, 0);
    editorGrid->addWidget(btBrowse, 1, 1);

    auto* selection = new QGroupBox(QStringLiteral(" Program Selection Setup "), this);
    cbGraphics = new QCheckBox(QStringLiteral("Graphics Editor"), selection);
    cbAnx = new QCheckBox(QStringLiteral("Message Editor"), selection);
    cbMultiLine = new QCheckBox(QStringLiteral("Multi-line Editor"), selection);
    cbScore = new QCheckBox(QStringLiteral("Score Editor"), selection);
    cbSeqSch = new QCheckBox(QStringLiteral("Sequence/Scheduler"), selection);
    cbMendo = new QCheckBox(QStringLiteral("Sign Maintenance"), selection);
    auto* boxes = new QGridLayout(selection);
    QCheckBox* const order[] = {cbGraphics, cbAnx, cbMultiLine, cbScore, cbSeqSch, cbMendo};
    // i % 3 and i / 3 fill two columns of three top down: Graphics, Message and Multi-line on the
    // left, then Score, Sequence and Maintenance on the right.
    for (int i = 0; i < 6; ++i)
        boxes->addWidget(order[i], i % 3, i / 3);

    btOK = new QPushButton(QStringLiteral("OK"), this);
    // OK is the only default button, so Enter in any box runs the range check rather than Browse
    // or Cancel.
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(matrix);
    layout->addWidget(editor);
    layout->addWidget(selection);
    layout->addLayout(buttons);
    // The dialog takes exactly its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btBrowse, &QPushButton::clicked, this, &TSetupForm::btBrowseClick);
    connect(btOK, &QPushButton::clicked, this, &TSetupForm::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetupForm::loadSignSize() {
    const settings::FramixSettings s = settings::FramixIni().load(settings::FramixUser::Gatex);
    // A stored size is shown as it is when within 0 to 99999, beyond which setValue clamps; one
    // out of the sign's range is then refused on OK.
    seWidth->setValue(s.signWidth);
    seHeight->setValue(s.signHeight);
}

void TSetupForm::setFlags(const settings::MainMenuFlags& f) {
    cbGraphics->setChecked(f.graphics);
    cbAnx->setChecked(f.anx);
    cbMultiLine->setChecked(f.multiLine);
    cbScore->setChecked(f.score);
    cbSeqSch->setChecked(f.seqSch);
    cbMendo->setChecked(f.mendo);
}

settings::MainMenuFlags TSetupForm::flags() const {
    settings::MainMenuFlags f;
    f.graphics = cbGraphics->isChecked();
    f.anx = cbAnx->isChecked();
    f.multiLine = cbMultiLine->isChecked();
    f.score = cbScore->isChecked();
    f.seqSch = cbSeqSch->isChecked();
    f.mendo = cbMendo->isChecked();
    return f;
}

QString TSetupForm::programLocation() const {
    return edProgramLocation->text();
}

void TSetupForm::btBrowseClick() {
    // Start where the current program lies when the box names one with its folder.
    const QFileInfo current(edProgramLocation->text());
    // A relative path, or one whose folder is gone, starts at the program folder instead:
    // "/opt/x/editor" starts in "/opt/x" when that exists, "editor.exe" in m_programFolder.
    const QString folder = current.isAbsolute() && current.absoluteDir().exists()
                               ? current.absolutePath()
                               : m_programFolder;
    const QString chosen = m_chooseProgram(this, folder);
    if (!chosen.isEmpty())
        edProgramLocation->setText(QFileInfo(chosen).absoluteFilePath());
}

void TSetupForm::btOKClick() {
    const struct {
        QSpinBox* box;
        const char* name;
        int min, max;
    } sizes[] = {{seWidth, "Width", kMinWidth, kMaxWidth},
                 {seHeight, "Height", kMinHeight, kMaxHeight}};
    // Width is checked before height and the first refused box stops here: width 600 with height 4
    // warns only about width (16 to 512) and the dialog stays open.
    for (const auto& s : sizes) {
        if (s.box->value() >= s.min && s.box->value() <= s.max)
            continue;
        m_prompter.message(this, QStringLiteral("Warning..."),
                           QStringLiteral("The sign matrix %1 must be from %2 to %3 pixels; %4 "
                                          "was not taken.")
                               .arg(QLatin1String(s.name))
                               .arg(s.min)
                               .arg(s.max)
                               .arg(s.box->value()),
                           ui::Icon::Warning, ui::Button::Ok, ui::Button::Ok);
        // Focus and selection leave the refused value ready to be typed over.
        s.box->setFocus();
        s.box->selectAll();
        return;
    }
    // A failed save keeps the dialog open, so the caller's accepted branch only runs once the size
    // has been written.
    settings::FramixIni ini;
    if (ini.saveSignSize(seWidth->value(), seHeight->value()) != settings::WriteStatus::Ok) {
        m_prompter.message(
            this, QStringLiteral("Warning..."),
            QStringLiteral("The sign matrix could not be saved:\n%1").arg(ini.lastError()),
            ui::Icon::Warning, ui::Button::Ok, ui::Button::Ok);
        return;
    }
    accept();
}
