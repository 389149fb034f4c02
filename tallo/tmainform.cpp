/*
 * Main window of the Score Editor: twenty field rows on the left, and the preview, layout notes
 * and sign-command buttons on the right. Edits write straight into m_doc and set its modified
 * flag, while m_refreshing keeps those handlers quiet as the controls are filled from the
 * document. Every prompt goes through the ModalCount installed in the constructor, so a file
 * handed over while a dialog is open waits in m_heldOpen. Sign commands run asynchronously through
 * ScoreCommand, over the serial port or the communication program's held line, chosen again for
 * each command by whether MODEM.SET exists.
 */
#include "tallo/tmainform.h"

#include "common/link/scorecommand.h"
#include "common/link/serialtransport.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/settings/datetimeformat.h"
#include "common/settings/framixini.h"
#include "common/settings/transini.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/toolsmenu.h"
#include "common/ui/windowfit.h"
#include "tallo/core/commandstatus.h"
#include "tallo/core/heldline.h"
#include "tallo/fieldwidgets.h"
#include "tallo/modalcount.h"
#include "tallo/tsettxtform.h"
#include "tallo/tsetupform.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kCaption = QStringLiteral("Score Editor 4.3, 2002/11/04");
const QString kWarning = QStringLiteral("Warning....");
const QString kNoname = QStringLiteral("NONAME.SCR");
const QString kScoreFilter = QStringLiteral("Score files(*.scr)|*.scr|All files(*.*)|*.*");
const QString kTxtFilter = QStringLiteral("TXT files(*.tx2)|*.tx2|All files(*.*)|*.*");
// placeRows puts row i at kRowPitch * i + kRowTop, so row 2 starts at 96.
constexpr int kRowPitch = 40;
constexpr int kRowTop = 16;

// The plain message box of the program: captioned with the application title.
QString plainCaption() {
    return toolswitch::applicationTitle(toolswitch::Program::Tallo);
}

} // namespace

// The environment is taken by value so its prompter and folders can be replaced below without
// touching the caller's copy.
TMainForm::TMainForm(TalloEnv env, QWidget* parent) : QMainWindow(parent), m_env(std::move(env)) {
    // Every question and dialog of the window goes through the count.
    m_modal = std::make_unique<tallo::ModalCount>(*m_env.prompter, [this] { releaseHeldOpen(); });
    // From here on the window prompts through the wrapper, which m_modal owns; the original
    // prompter must outlive the window.
    m_env.prompter = m_modal.get();
    setObjectName(QStringLiteral("MainForm"));
    // Start-up 1: caption, size, the 20 rows.
    setWindowTitle(kCaption);
    buildWindow();
    buildMenus();
    placeWindow();
    m_setTxt = std::make_unique<TSetTxtForm>(this);
    m_setup = std::make_unique<TSetupForm>(this);
    // ScoreCommand uses the environment's clock, which must outlive the window; its progress
    // reaches both gauges through setGauge.
    m_command = std::make_unique<signlink::ScoreCommand>(*m_env.clock);
    m_command->setGaugeHandler([this](int p) { setGauge(p); });

    // 2: the program folder holds the fonts; the home folder NONAME.SCR and MODEM.SET.
    if (m_env.programFolder.isEmpty())
        m_env.programFolder = platform::programFolder();
    if (m_env.homeFolder.isEmpty()) {
        platform::ensureWorkFolder();
        m_env.homeFolder = platform::workFolder();
    }

    // 3 and 4.
    clearAllFields();
    readSettings();
    // The size is read within the Setup's 16-512 x 8-128; what was out of it is said once.
    const settings::FramixSettings fs = settings::FramixIni().load(settings::FramixUser::Tallo);
    m_signSize = QSize(fs.signWidth, fs.signHeight);
    // When the stored size had to be corrected, closeEvent does not write it back unless Setup
    // sets a new size.
    m_keepStoredSize = !fs.corrected.isEmpty();
    m_zoom.reset(m_signSize);
    refreshStatus();

    // 5.
    m_picture = tallo::blankPreview(m_signSize);
    imPreview->setFixedSize(m_zoom.pictureSize());

    // 6: the score file used last, when it still is one.
    const QString last = settings::TransIni().imageFile();
    QFile lastFile(platform::resolvePath(last));
    // Only a file that opens and passes isScoreFile is reloaded; otherwise the window starts on
    // NONAME.SCR in the home folder.
    if (!last.isEmpty() && lastFile.open(QIODevice::ReadOnly) &&
        signtext::isScoreFile(lastFile.readAll())) {
        // The shown name is the stored name upper-cased, while the resolved path is the one read
        // and later written.
        setCurrentFile(last.toUpper(), platform::resolvePath(last));
        loadFile(m_realFile);
    } else {
        const QString noname = QDir(m_env.homeFolder).filePath(kNoname);
        setCurrentFile(noname, platform::savedFilePath(noname));
    }

    // 7.
    m_doc.modified = false;
    const fonts::PtnLoadResult fontsLoaded =
        fonts::LoadPtnFonts(m_fonts, m_env.programFolder, fonts::PtnLoadMode::ScoreEditor);
    // Each font-loading message gets its own box, and the preview is then drawn with whatever
    // fonts loaded.
    for (const QString& text : fontsLoaded.messages)
        m_env.prompter->message(this, plainCaption(), text, ui::Icon::None, ui::Button::Ok,
                                ui::Button::Ok);
    const QString corrected = settings::correctionNotice(fs.corrected);
    if (!corrected.isEmpty())
        m_env.prompter->warning(this, kWarning, corrected);
    redrawPreview();

    // 8: a modem line held by the communication program (looked for again at each command).
    m_directPort =
        QFileInfo::exists(platform::resolvePath(QStringLiteral("MODEM.SET"), m_env.homeFolder));

    // Only characters a score file can keep are typed (the fields: edFieldChange).
    m_setTxt->edBtCaption->setValidator(new tallo::Windows1252Validator(m_setTxt->edBtCaption));
}

TMainForm::~TMainForm() {
    // Both timers' callbacks capture this, so any still pending are cancelled; an id of zero means
    // none is pending.
    for (const platform::TimerId id : {m_heldTimer, m_statusTimer})
        if (id)
            m_env.clock->cancel(id);
}

// ---- building ---------------------------------------------------------------------------

void TMainForm::buildWindow() {
    auto* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    // Fills the member pointer it is given, so btNew, btOpen and btSave exist once the calls
    // return.
    const auto toolButton = [bar](QToolButton*& b, const char* name, const QString& text,
                                  const QString& hint, QStyle::StandardPixmap icon) {
        b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(QApplication::style()->standardIcon(icon));
        b->setText(text);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
    };
    toolButton(btNew, "btNew", QStringLiteral("New"), QStringLiteral("New File"),
               QStyle::SP_FileIcon);
    toolButton(btOpen, "btOpen", QStringLiteral("Open"), QStringLiteral("Open File"),
               QStyle::SP_DialogOpenButton);
    toolButton(btSave, "btSave", QStringLiteral("Save"), QStringLiteral("Save File"),
               QStyle::SP_DialogSaveButton);
    connect(btNew, &QToolButton::clicked, this, &TMainForm::NewClick);
    connect(btOpen, &QToolButton::clicked, this, &TMainForm::OpenClick);
    connect(btSave, &QToolButton::clicked, this, [this] { SaveClick(); });

    auto* idGroup = new QGroupBox(QStringLiteral("Sign ID"), bar);
    seSignId = new QSpinBox(idGroup);
    seSignId->setObjectName(QStringLiteral("seSignId"));
    // The box keeps the sign id within 1..kScoreSignIdMax for edits made through it.
    seSignId->setRange(1, signtext::kScoreSignIdMax);
    auto* idLayout = new QHBoxLayout(idGroup);
    idLayout->setContentsMargins(6, 0, 6, 2);
    idLayout->addWidget(seSignId);
    bar->addSeparator();
    bar->addWidget(idGroup);
    connect(seSignId, &QSpinBox::valueChanged, this, &TMainForm::seSignIdChange);
    bar->addSeparator();
    btClose = new QPushButton(QStringLiteral("Close"), bar);
    btClose->setObjectName(QStringLiteral("btClose"));
    bar->addWidget(btClose);
    // Close goes through closeEvent, which may ask to save and refuse to close.
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);

    auto* central = new QWidget(this);
    auto* split = new QHBoxLayout(central);
    split->setContentsMargins(4, 4, 4, 4);
    split->addWidget(buildFieldRows(), 1);
    split->addWidget(buildRightSide(), 1);
    setCentralWidget(central);

    // stPort shows the port settings and, for a while after each command, its status; resizeEvent
    // sets its width.
    stSize = new QLabel(this);
    stZoom = new QLabel(this);
    stPort = new QLabel(this);
    stGauge = new QProgressBar(this);
    stGauge->setRange(0, 100);
    stGauge->setValue(0);
    stGauge->setMaximumHeight(16);
    stSize->setMinimumWidth(90);
    stZoom->setMinimumWidth(60);
    statusBar()->addWidget(stSize);
    statusBar()->addWidget(stZoom);
    statusBar()->addWidget(stPort);
    statusBar()->addWidget(stGauge, 1);
}

QWidget* TMainForm::buildFieldRows() {
    sbFields = new QScrollArea(this);
    sbFields->setObjectName(QStringLiteral("sbFields"));
    // Not widget-resizable: placeRows sizes the rows widget itself from the viewport's width.
    sbFields->setWidgetResizable(false);
    sbFields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(sbFields);
    for (int i = 0; i < signtext::kScoreFields; ++i) {
        auto* b = new QPushButton(rows);
        b->setObjectName(QStringLiteral("btText%1").arg(i + 1));
        b->setToolTip(QStringLiteral("Setup Text %1 Parameters").arg(i + 1));
        QFont f = b->font();
        f.setPointSize(10);
        b->setFont(f);
        connect(b, &QPushButton::clicked, this, [this, i] { btFieldClick(i); });
        auto* e = new QLineEdit(rows);
        e->setObjectName(QStringLiteral("edText%1").arg(i + 1));
        // The edit box holds at most kScoreTextMax characters; edFieldChange truncates to the same
        // length.
        e->setMaxLength(signtext::kScoreTextMax);
        // textEdited fires only for the operator's edits, not for setText, so refreshRows does not
        // feed back into the document; the stepper reports its own setText through its callback.
        connect(e, &QLineEdit::textEdited, this,
                [this, i](const QString& t) { edFieldChange(i, t); });
        auto* ud = new tallo::FieldStepper(
            e, [this, i](const QString& t) { edFieldChange(i, t); }, rows);
        // Hidden until refreshRows finds the field is a Number.
        ud->hide();
        btField[i] = b;
        edField[i] = e;
        udField[i] = ud;
    }
    sbFields->setWidget(rows);
    // The rows follow the scroll box's width.
    sbFields->viewport()->installEventFilter(this);
    return sbFields;
}

QWidget* TMainForm::buildRightSide() {
    auto* right = new QWidget(this);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    sbPreview = new QScrollArea(right);
    sbPreview->setObjectName(QStringLiteral("sbPreview"));
    sbPreview->setBackgroundRole(QPalette::Dark);
    // m_picture is still null here, and paintPreview draws nothing but black for a null picture.
    imPreview = new tallo::PreviewView(m_picture, sbPreview);
    imPreview->setObjectName(QStringLiteral("imPreview"));
    sbPreview->setWidget(imPreview);
    layout->addWidget(sbPreview, 1);

    lbLayoutNotes = new QListWidget(right);
    lbLayoutNotes->setObjectName(QStringLiteral("lbLayoutNotes"));
    lbLayoutNotes->setMaximumHeight(70);
    lbLayoutNotes->setToolTip(QStringLiteral("Fields the sign would not show as laid out"));
    // Shown by refreshLayoutNotes only when it holds at least one note.
    lbLayoutNotes->hide();
    layout->addWidget(lbLayoutNotes);

    auto* panel = new QGroupBox(right);
    auto* grid = new QGridLayout(panel);
    const auto button = [panel](QPushButton*& b, const char* name, const QString& text,
                                const QString& hint = QString()) {
        b = new QPushButton(text, panel);
        b->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty())
            b->setToolTip(hint);
    };
    button(btZoomIn, "btZoomIn", QStringLiteral("Zoom In"));
    button(btZoomOut, "btZoomOut", QStringLiteral("Zoom Out"));
    button(btPreview, "btPreview", QStringLiteral("Preview"));
    button(btSend, "btSend", QStringLiteral("Send"));
    button(btClear, "btClear", QStringLiteral("Clear"), QStringLiteral("Clear Sign"));
    button(btDelete, "btDelete", QStringLiteral("Delete"),
           QStringLiteral("Delete Sign's Text data"));
    grid->addWidget(btZoomIn, 0, 0);
    grid->addWidget(btZoomOut, 0, 1);
    grid->addWidget(btPreview, 0, 2);
    grid->addWidget(btSend, 1, 0);
    grid->addWidget(btClear, 1, 1);
    grid->addWidget(btDelete, 1, 2);
    seShowTime = new QSpinBox(panel);
    seShowTime->setObjectName(QStringLiteral("seShowTime"));
    seShowTime->setRange(1, int(signtext::kMaxDisplayTime));
    grid->addWidget(new QLabel(QStringLiteral("Display Time (sec)"), panel), 2, 0);
    grid->addWidget(seShowTime, 2, 1);
    // Gauge and the status-bar gauge both follow command progress through setGauge.
    Gauge = new QProgressBar(panel);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    grid->addWidget(Gauge, 3, 0, 1, 3);
    layout->addWidget(panel);

    connect(btZoomIn, &QPushButton::clicked, this, &TMainForm::btZoomInClick);
    connect(btZoomOut, &QPushButton::clicked, this, &TMainForm::btZoomOutClick);
    connect(btPreview, &QPushButton::clicked, this, &TMainForm::btPreviewClick);
    connect(btSend, &QPushButton::clicked, this, &TMainForm::btSendClick);
    connect(btClear, &QPushButton::clicked, this, &TMainForm::btClearClick);
    connect(btDelete, &QPushButton::clicked, this, &TMainForm::btDeleteClick);
    connect(seShowTime, &QSpinBox::valueChanged, this, &TMainForm::seShowTimeChange);
    return right;
}

void TMainForm::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    New = file->addAction(QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N), this,
                          &TMainForm::NewClick);
    Open = file->addAction(QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                           &TMainForm::OpenClick);
    Save = file->addAction(QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                           [this] { SaveClick(); });
    SaveAs = file->addAction(QStringLiteral("Save &As ..."), this, &TMainForm::SaveAsClick);
    file->addSeparator();
    ImportTxt = file->addAction(QStringLiteral("&Import TXT File"), this, &TMainForm::ImportClick);
    ExportTxt =
        file->addAction(QStringLiteral("&Export to TXT File"), this, &TMainForm::ExportClick);
    file->addSeparator();
    Setup = file->addAction(QStringLiteral("Setup"), this, &TMainForm::SetupClick);
    file->addSeparator();
    // Exit closes the window the same way as the Close button, through closeEvent.
    Exit = file->addAction(QStringLiteral("Exit"), QKeySequence(Qt::ALT | Qt::Key_F4), this,
                           &QWidget::close);
    // The Tools menu reads the graphics editor path through a callback, so a path re-read by
    // readSettings is used.
    menuBar()->addMenu(ui::buildToolsMenu(this, toolswitch::Program::Tallo, *m_env.prompter,
                                          [this] { return m_graphicsPath; }));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    About = help->addAction(QStringLiteral("&About Score Editor"), this, &TMainForm::AboutClick);
}

void TMainForm::placeWindow() {
    ui::fitWindow(this, QSize(650, 480), ui::Placement::Centred);
    if (ui::maximisingScreen(ui::screenMetrics(this)))
        setWindowState(Qt::WindowMaximized);
}

void TMainForm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // stPort takes the width left after 350 pixels, at least 80: a 650-wide window gives 300.
    stPort->setFixedWidth(std::max(80, width() - 350));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the field scroll area's viewport re-lay the rows; the event still goes on to
    // the base class.
    if (watched == sbFields->viewport() && event->type() == QEvent::Resize)
        placeRows();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::placeRows() {
    const int w = sbFields->viewport()->width();
    // The button gets half the width less 80 (at least 40) and the edit half plus 12 (at least
    // 60): a 400-wide viewport gives 120 and 212.
    const int buttonWidth = std::max(40, w / 2 - 80);
    const int editWidth = std::max(60, w / 2 + 12);
    for (int i = 0; i < signtext::kScoreFields; ++i) {
        const int top = kRowPitch * i + kRowTop;
        btField[i]->setGeometry(8, top, buttonWidth, 30);
        edField[i]->setGeometry(8 + buttonWidth + 8, top + 1, editWidth, 28);
        // The stepper sits directly after the edit box, 16 wide.
        udField[i]->setGeometry(8 + buttonWidth + 8 + editWidth, top + 1, 16, 28);
    }
    // The rows widget is at least as wide as the viewport and wider only when the minimum sizes
    // overflow it, with horizontal scrolling off. It is tall enough for every row: 816 pixels for
    // 20 fields.
    sbFields->widget()->resize(std::max(w, 8 + buttonWidth + 8 + editWidth + 18),
                               kRowPitch * signtext::kScoreFields + kRowTop);
}

// ---- settings and status ----------------------------------------------------------------

void TMainForm::readSettings() {
    const settings::TransIni ini;
    // runCommand reads these again before each command, so a command uses the settings as they are
    // at that moment.
    m_comPort = ini.comPort();
    m_baudRate = ini.baudRate();
    m_graphicsPath = ini.graphicsEditorPath();
}

void TMainForm::refreshStatus() {
    stSize->setText(QStringLiteral("%1 X %2").arg(m_signSize.width()).arg(m_signSize.height()));
    stZoom->setText(QStringLiteral("%1%").arg(m_zoom.percent()));
    stPort->setText(QStringLiteral("COM Port=%1 , Baud Rate=%2").arg(m_comPort).arg(m_baudRate));
}

// ---- the document -----------------------------------------------------------------------

void TMainForm::refreshRows() {
    m_refreshing = true;
    // Markers are refreshed before the loop reads field types and texts.
    m_doc.refreshMarkers();
    for (int i = 0; i < signtext::kScoreFields; ++i) {
        const signtext::ScoreDocField& f = m_doc.fields[i];
        btField[i]->setText(f.caption);
        QLineEdit* e = edField[i];
        const auto type = signtext::ScoreTextType(f.textType);
        // A type with marker text shows red and read-only; a Number field shows blue with its
        // stepper; others show black.
        const bool marker = !signtext::scoreMarkerText(f.textType).isEmpty();
        const bool number = type == signtext::ScoreTextType::Number;
        QPalette pal = e->palette();
        pal.setColor(QPalette::Text, marker ? Qt::red : number ? Qt::blue : Qt::black);
        e->setPalette(pal);
        e->setReadOnly(marker);
        // Set only on a difference, so a box that already matches keeps its cursor and undo
        // history.
        if (e->text() != f.text)
            e->setText(f.text);
        udField[i]->setVisible(number);
    }
    m_refreshing = false;
}

void TMainForm::refreshDocumentControls() {
    // setValue emits valueChanged, which would otherwise mark the document modified.
    m_refreshing = true;
    seSignId->setValue(m_doc.signId);
    seShowTime->setValue(int(m_doc.displayTime));
    m_refreshing = false;
}

void TMainForm::clearAllFields() {
    m_doc.clearFields();
    refreshRows();
}

void TMainForm::focusField1() {
    edField[0]->setFocus();
}

QString TMainForm::folderOfCurrentFile() const {
    return QFileInfo(m_realFile).path();
}

// name is the shown name kept in the document; real is the path that is read and written.
void TMainForm::setCurrentFile(const QString& name, const QString& real) {
    m_doc.fileName = name;
    m_realFile = real;
}

bool TMainForm::askSave() {
    // With nothing changed, the caller goes on without a question.
    if (!m_doc.modified)
        return true;
    const ui::Button b = m_env.prompter->message(
        this, QStringLiteral("Confirm"), QStringLiteral("Save Change to %1").arg(m_doc.fileName),
        ui::Icon::Question, ui::Button::Yes | ui::Button::No | ui::Button::Cancel, ui::Button::Yes);
    if (b == ui::Button::Cancel)
        return false;
    // Yes saves to the current file, and a refused loss or write error stops the caller. No goes
    // on and drops the changes, while Cancel stops.
    if (b == ui::Button::Yes)
        return SaveClick();
    return true;
}

bool TMainForm::loadFile(const QString& path) {
    // Loaded into a copy, so a file that fails leaves m_doc and the rows as they were.
    signtext::ScoreDocument next = m_doc;
    switch (next.load(platform::resolvePath(path))) {
    case signtext::ScoreLoadStatus::Ok:
        break;
    case signtext::ScoreLoadStatus::OpenError:
    // An unreadable file and a malformed one give the same message.
    case signtext::ScoreLoadStatus::FormatError:
        m_env.prompter->message(this, plainCaption(), QStringLiteral("SCR File format error!!!"),
                                ui::Icon::None, ui::Button::Ok, ui::Button::Ok);
        return false;
    }
    m_doc = next;
    refreshRows();
    refreshDocumentControls();
    // Corrections made while loading are listed under the path after the rows show the loaded
    // values.
    if (!m_doc.corrected.isEmpty())
        m_env.prompter->warning(this, kWarning,
                                QStringLiteral("%1:\n").arg(path) + m_doc.corrected.join('\n'));
    return true;
}

bool TMainForm::acceptLoss(const QString& lost, const QString& where) {
    if (lost.isEmpty())
        return true;
    QStringList shown;
    // Split by code point, not QChar, so a character outside the Basic Multilingual Plane shows as
    // one item between blanks.
    for (const char32_t c : lost.toUcs4())
        shown << QString::fromUcs4(&c, 1);
    // Cancel is the default; only OK lets the caller go on, and an empty lost returns true without
    // asking.
    return m_env.prompter->message(
               this, kWarning,
               QStringLiteral("These characters cannot be kept %1 and become \"?\": %2\n"
                              "Go on?")
                   .arg(where, shown.join(QLatin1Char(' '))),
               ui::Icon::Warning, ui::Button::Ok | ui::Button::Cancel,
               ui::Button::Cancel) == ui::Button::Ok;
}

bool TMainForm::writeScore(const QString& path) {
    // The operator confirms characters the file cannot hold before anything is written.
    if (!acceptLoss(m_doc.lostInFile(), QStringLiteral("in a score file")))
        return false;
    const signtext::ScoreFileResult r = m_doc.save(platform::resolvePath(path));
    if (!r.ok) {
        m_env.prompter->warning(this, kWarning, r.error);
        return false;
    }
    // modified is cleared only after a successful save.
    m_doc.modified = false;
    return true;
}

void TMainForm::NewClick() {
    if (!askSave())
        return;
    // The new NONAME.SCR goes in the current file's folder, not the home folder.
    const QString noname = QDir(folderOfCurrentFile()).filePath(kNoname);
    setCurrentFile(noname, platform::savedFilePath(noname));
    clearAllFields();
    focusField1();
    m_doc.modified = false;
    // The picture is blanked and the outlines and notes emptied directly, since no field takes
    // part after clearing.
    m_picture.fill(Qt::black);
    imPreview->setExtents({});
    refreshLayoutNotes({});
    imPreview->update();
}

void TMainForm::OpenClick() {
    if (!askSave())
        return;
    const QString chosen = m_env.prompter->openFileName(
        this, QStringLiteral("Open"), folderOfCurrentFile(), ui::dialogFilter(kScoreFilter));
    // A cancelled dialog still redraws, which updates clock fields.
    if (!chosen.isEmpty())
        openFile(chosen);
    else
        redrawPreview();
}

void TMainForm::openFile(const QString& path) {
    const QString name = QFileInfo(path).absoluteFilePath().toUpper();
    const QString real = platform::chosenFilePath(QFileInfo(path).absoluteFilePath(), name);
    // On a failed load the current file and the document stay as they were.
    if (!loadFile(real))
        return;
    setCurrentFile(name, real);
    m_doc.modified = false;
    focusField1();
    redrawPreview();
}

void TMainForm::openRequested(const QString& path) {
    // While any prompt is open the path is only stored, and a later request replaces an earlier
    // held one.
    if (m_modal->busy()) {
        m_heldOpen = path;
        return;
    }
    // Otherwise the usual save question comes first, and Cancel drops the request.
    if (askSave())
        openFile(path);
}

void TMainForm::releaseHeldOpen() {
    // Nothing held, or a release already scheduled, means nothing to do, so repeated idle calls
    // schedule one open.
    if (m_heldOpen.isEmpty() || m_heldTimer)
        return;
    // After the handler that opened the dialog has finished with the document.
    m_heldTimer = m_env.clock->callAfter(0, [this] {
        m_heldTimer = 0;
        // The held path is emptied as it is taken, so openRequested can hold a new one if a prompt
        // is open again.
        openRequested(std::exchange(m_heldOpen, QString()));
    });
}

bool TMainForm::SaveClick() {
    return writeScore(m_realFile);
}

void TMainForm::SaveAsClick() {
    const QString chosen =
        m_env.prompter->saveFileName(this, QStringLiteral("Save as ...."), folderOfCurrentFile(),
                                     ui::dialogFilter(kScoreFilter), QStringLiteral("SCR"));
    if (chosen.isEmpty())
        return;
    const QString name = QFileInfo(chosen).absoluteFilePath().toUpper();
    const QString real = platform::chosenFilePath(chosen, name);
    // The current file changes only when the write succeeded.
    if (writeScore(real))
        setCurrentFile(name, real);
}

void TMainForm::ImportClick() {
    if (!askSave())
        return;
    const QString chosen = m_env.prompter->openFileName(
        this, QStringLiteral("Open"), folderOfCurrentFile(), ui::dialogFilter(kTxtFilter));
    if (chosen.isEmpty())
        return;
    const QString name = QFileInfo(chosen).absoluteFilePath().toUpper();
    QFile in(platform::chosenFilePath(chosen, name));
    if (!in.open(QIODevice::ReadOnly)) {
        m_env.prompter->message(this, plainCaption(), QStringLiteral("File open error !!!"),
                                ui::Icon::None, ui::Button::Ok, ui::Button::Ok);
        return;
    }
    // On failure only the sign id and display time controls are refreshed from the document before
    // the message.
    if (m_doc.importText(in.readAll()) != signtext::ScoreImportStatus::Ok) {
        refreshDocumentControls();
        m_env.prompter->message(this, plainCaption(), QStringLiteral("TXT File format error!!!"),
                                ui::Icon::None, ui::Button::Ok, ui::Button::Ok);
        return;
    }
    refreshRows();
    refreshDocumentControls();
    // The document is named after the TXT file with the score extension, so a later Save writes a
    // score file beside it.
    const QString scoreName = signtext::withScoreExtension(name);
    setCurrentFile(scoreName,
                   platform::chosenFilePath(signtext::withScoreExtension(chosen), scoreName));
    m_doc.modified = false;
    focusField1();
    redrawPreview();
}

void TMainForm::ExportClick() {
    const QString chosen =
        m_env.prompter->saveFileName(this, QStringLiteral("Save as ...."), folderOfCurrentFile(),
                                     ui::dialogFilter(kTxtFilter), QStringLiteral("tx2"));
    if (chosen.isEmpty())
        return;
    const QString name = QFileInfo(chosen).absoluteFilePath().toUpper();
    const QByteArray text = m_doc.exportText();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file untouched.
    QSaveFile out(platform::chosenFilePath(chosen, name));
    // A short write counts as a failure too.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        m_env.prompter->warning(this, kWarning,
                                QStringLiteral("Cannot write %1: %2").arg(name, out.errorString()));
}

void TMainForm::SetupClick() {
    m_setup->seWidth->setValue(m_signSize.width());
    m_setup->seHeight->setValue(m_signSize.height());
    // The spin boxes start at the current size, and only OK applies them.
    if (m_env.prompter->exec(*m_setup) != QDialog::Accepted)
        return;
    m_signSize = QSize(m_setup->seWidth->value(), m_setup->seHeight->value());
    // A size chosen here is saved at close even if the stored one had been corrected.
    m_keepStoredSize = false;
    // A fresh blank picture at the new size, seen by the view through its reference; zoom goes
    // back to 100 percent.
    m_picture = tallo::blankPreview(m_signSize);
    m_zoom.reset(m_signSize);
    imPreview->setFixedSize(m_zoom.pictureSize());
    redrawPreview();
    refreshStatus();
    settings::FramixIni framix;
    // Also saved at once; on failure only a warning appears and the new size stays in use.
    if (framix.saveSignSize(m_signSize.width(), m_signSize.height()) != settings::WriteStatus::Ok)
        m_env.prompter->warning(this, kWarning, framix.lastError());
}

void TMainForm::AboutClick() {
    m_env.prompter->information(this, QStringLiteral("About Score Editor"),
                                QStringLiteral("Score Editor\nVersion 4.3, 2002/11/04"));
}

void TMainForm::btFieldClick(int index) {
    // The dialog is loaded from the field and stores back only on OK.
    m_setTxt->load(m_doc.fields[index]);
    if (m_env.prompter->exec(*m_setTxt) != QDialog::Accepted)
        return;
    m_setTxt->store(m_doc.fields[index]);
    // After store, the field text is taken from its edit box again, so the field keeps what the
    // box shows whatever store wrote.
    m_doc.fields[index].text = edField[index]->text();
    refreshRows();
    m_doc.modified = true;
    redrawPreview();
}

void TMainForm::edFieldChange(int index, const QString& text) {
    // Ignored while controls are being filled from the document.
    if (m_refreshing)
        return;
    const QString before = m_doc.fields[index].text;
    if (!tallo::refusedCharacters(before, text).isEmpty()) {
        // Refused where typed or pasted: the box goes back to what the field holds.
        QLineEdit* e = edField[index];
        // The cursor moves back by the length the edit added. Typing one character at position 5
        // of a 10-character text leaves the cursor at 6, so it goes back to 5, clamped to 0..10.
        const int cursor = std::clamp(e->cursorPosition() - int(text.size() - before.size()), 0,
                                      int(before.size()));
        m_refreshing = true;
        e->setText(before);
        e->setCursorPosition(cursor);
        m_refreshing = false;
        QApplication::beep();
        return;
    }
    // Truncated to kScoreTextMax like the edit box's maximum length.
    m_doc.fields[index].text = text.left(signtext::kScoreTextMax);
    m_doc.modified = true;
}

void TMainForm::seSignIdChange(int value) {
    if (m_refreshing)
        return;
    m_doc.signId = value;
    m_doc.modified = true;
}

void TMainForm::seShowTimeChange(int value) {
    if (m_refreshing)
        return;
    m_doc.displayTime = value;
    m_doc.modified = true;
}

// ---- preview ----------------------------------------------------------------------------

tallo::ClockTexts TMainForm::clockTexts() const {
    // The settings and the clock are read only when a field shows time or date; otherwise both
    // texts are empty.
    if (!tallo::needsClock(m_doc))
        return {};
    const settings::FormatCodes codes = settings::TransIni().formatCodes();
    // Time comes from the environment's clock, in the date and time formats the settings name.
    const QDateTime now = m_env.clock->localDateTime();
    return {settings::datetimeformat::dateTextForCode(codes.date, now.date()),
            settings::datetimeformat::timeTextForCode(codes.time, now.time())};
}

void TMainForm::redrawPreview() {
    // One clock reading feeds both drawing and measuring, so the outlines match the drawn text.
    const tallo::ClockTexts clock = clockTexts();
    tallo::composePreview(m_picture, m_doc, m_fonts, clock);
    const QList<tallo::FieldExtent> extents = tallo::fieldExtents(m_doc, m_signSize, clock);
    imPreview->setExtents(extents);
    refreshLayoutNotes(extents);
    imPreview->update();
}

void TMainForm::refreshLayoutNotes(const QList<tallo::FieldExtent>& extents) {
    lbLayoutNotes->clear();
    for (const tallo::FieldExtent& e : extents) {
        if (e.outside)
            lbLayoutNotes->addItem(
                QStringLiteral("Text %1 reaches outside the sign").arg(e.index + 1));
        if (e.overlaps)
            lbLayoutNotes->addItem(
                QStringLiteral("Text %1 overlaps another text").arg(e.index + 1));
    }
    // Cut-short notes come from m_doc, not from extents.
    for (int i : tallo::fieldsCutShort(m_doc))
        lbLayoutNotes->addItem(
            QStringLiteral("Text %1 holds \"}\": a sign may end the text there").arg(i + 1));
    // The list shows only when it has notes.
    lbLayoutNotes->setVisible(lbLayoutNotes->count() > 0);
}

QStringList TMainForm::layoutNotes() const {
    QStringList out;
    for (int i = 0; i < lbLayoutNotes->count(); ++i)
        out << lbLayoutNotes->item(i)->text();
    return out;
}

void TMainForm::btZoomInClick() {
    if (!m_zoom.zoomIn())
        return;
    // Only the view's size changes; the picture stays at sign size and paintPreview scales it.
    imPreview->setFixedSize(m_zoom.pictureSize());
    refreshStatus();
}

void TMainForm::btZoomOutClick() {
    if (!m_zoom.zoomOut())
        return;
    imPreview->setFixedSize(m_zoom.pictureSize());
    refreshStatus();
}

void TMainForm::btPreviewClick() {
    redrawPreview();
}

// ---- sign commands ----------------------------------------------------------------------

bool TMainForm::commandRunning() const {
    return m_command->running();
}

void TMainForm::setGauge(int percent) {
    Gauge->setValue(percent);
    stGauge->setValue(percent);
}

void TMainForm::showCommandStatus(const QString& text) {
    stPort->setText(text);
    // A newer status cancels the previous timer, so the port text returns 5 seconds after the last
    // command.
    if (m_statusTimer)
        m_env.clock->cancel(m_statusTimer);
    m_statusTimer = m_env.clock->callAfter(tallo::kCommandStatusMs, [this] {
        // Zeroed first, so the destructor and the next status do not cancel a timer that has
        // already fired.
        m_statusTimer = 0;
        refreshStatus();
    });
}

void TMainForm::runCommand(signlink::ScoreCommandKind kind, const QByteArray& bytes) {
    // One command at a time; a click while one runs does nothing.
    if (m_command->running())
        return;
    // Port, baud and graphics path are re-read and the status bar refreshed.
    readSettings();
    refreshStatus();
    // The communication program may have taken or dropped its modem line since the last
    // command.
    m_directPort =
        QFileInfo::exists(platform::resolvePath(QStringLiteral("MODEM.SET"), m_env.homeFolder));
    // The destination named in the status: the held line's name or the port name.
    const QString where = m_directPort ? tallo::kHeldLineName : m_comPort;
    // m_line is a member because start is given a reference that must stay valid until the finish
    // callback; it is replaced only when no command runs. The environment's factories come first,
    // then the real line.
    if (m_directPort) {
        m_line = m_env.makeHeldLine ? m_env.makeHeldLine() : std::make_unique<tallo::HeldLine>();
    } else if (m_env.makeSerial) {
        m_line = m_env.makeSerial(m_comPort, m_baudRate);
    } else {
        auto port = std::make_unique<signlink::SerialTransport>();
        port->setPortName(m_comPort);
        port->setBaudRate(m_baudRate);
        m_line = std::move(port);
    }
    // Disabled while the command runs and enabled again in the finish callback.
    for (QPushButton* b : {btSend, btClear, btDelete})
        b->setEnabled(false);
    m_command->start(
        kind, bytes, *m_line, m_directPort, [this, where](const signlink::ScoreCommandResult& r) {
            for (QPushButton* b : {btSend, btClear, btDelete})
                b->setEnabled(true);
            QString status =
                tallo::commandStatusText(r, where, m_env.clock->localDateTime().time());
            // Taken by Sign Communication to go out after its own transfer.
            if (const auto* held = dynamic_cast<tallo::HeldLine*>(m_line.get());
                r.ok && held && held->waits())
                status = tallo::kHeldLineWaits;
            showCommandStatus(status);
            // A failure appears briefly in the status bar and also in a warning box.
            if (!r.ok)
                m_env.prompter->warning(this, kWarning, r.error);
        });
}

void TMainForm::btSendClick() {
    // Characters the sign cannot show need the operator's OK before anything is sent.
    if (!acceptLoss(m_doc.lostOnSign(), QStringLiteral("on the sign")))
        return;
    runCommand(signlink::ScoreCommandKind::Send, signlink::scoreSendBytes(m_doc.exportText()));
}

void TMainForm::btClearClick() {
    // Clear takes the sign id narrowed to one byte, while Delete takes it as it is.
    runCommand(signlink::ScoreCommandKind::Clear,
               signlink::scoreClearBytes(std::uint8_t(m_doc.signId)));
}

void TMainForm::btDeleteClick() {
    runCommand(signlink::ScoreCommandKind::Delete, signlink::scoreDeleteBytes(m_doc.signId));
}

// ---- closing ----------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* e) {
    // m_closing lets a repeated close event skip the save question; Cancel ignores the event and
    // keeps the window open.
    if (!m_closing && !askSave()) {
        e->ignore();
        return;
    }
    m_closing = true;
    // The sign size is written back unless the corrected stored value was kept, and the current
    // file name is stored for the next start.
    if (!m_keepStoredSize)
        settings::FramixIni().saveSignSize(m_signSize.width(), m_signSize.height());
    settings::TransIni().setImageFile(m_doc.fileName);
    e->accept();
}
