/*
 * Main window of the sign communication program, with a local file pane, the remote listing, a
 * button row and menus. Settings come from the ini file into m_set, which is shared by reference
 * with the setup, comm and group windows, and the setup's sign table supplies the location and
 * group lists. Each sign action checks the sign id and then calls TCommForm::run with a CommOp,
 * whose int result is compared with signlink::Result. Actions of several steps stop at the first
 * lost line. Shutdown goes through FormClose exactly once, which saves settings and deletes the
 * listing file.
 */
#include "trans/tmainform.h"

#include "common/link/modem.h"
#include "common/link/signlisting.h"
#include "common/link/verify.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/playlist/playlistrun.h"
#include "common/publish/publisher.h"
#include "common/ui/dialogparts.h"
#include "common/ui/localfilepane.h"
#include "common/ui/prompter.h"
#include "common/ui/tdateform.h"
#include "common/ui/toolsmenu.h"
#include "trans/core/actionrules.h"
#include "trans/core/statusline.h"
#include "trans/taboutbox.h"
#include "trans/tcommform.h"
#include "trans/tdimform.h"
#include "trans/tgroupform.h"
#include "trans/tlogform.h"
#include "trans/tmodemform.h"
#include "trans/tmodemsetupform.h"
#include "trans/tsetupform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Caption and message texts shared by the handlers below.
const QString kWarning = QStringLiteral("Warning....");
const QString kSystem = QStringLiteral("System");
const QString kVerifyAfterSend = QStringLiteral("Verify After Send");
const QString kSignIdZero = QStringLiteral("Sign ID can't equal 0,Please change it");
// The filter list handed to the local file pane.
const QString kLocalFilter =
    QStringLiteral("Supported Media Files|*.SEQ;*.SCH;*.BMP;*.FLI;*.ANX;*.TXT;*.GIF|Sequence Files "
                   "(*.seq)|*.SEQ|Schedule Files (*.sch)|*.SCH|ANX Files (*.anx)|*.ANX|BMP Files "
                   "(*.bmp)|*.BMP|FLI Files (*.fli)|*.FLI|GIF Files (*.gif)|*.GIF|TXT Files "
                   "(*.txt;*.tx2)|*.TXT;*.TX2");

// The serial device went away during an operation (an adapter pulled): what the action
// still had to do would only report the missing device again, so the action ends there.
// The next action opens the port anew.
bool lineLost(int result) {
    // Compares an int result from run or sendFile with signlink::Result::LinkLost.
    return result == int(signlink::Result::LinkLost);
}

// The listing file in the work folder that showSignListing reads and FormClose deletes.
QString dirTmpPath(const QString& workFolder) {
    return platform::resolvePath(QDir(workFolder).filePath(QStringLiteral("DIR.TMP")));
}

} // namespace

// An empty ini path in env selects the default ini path. Missing program and work folders are
// filled in, with a trailing slash, before any window uses them.
TMainForm::TMainForm(TransEnv env, QWidget* parent)
    : QMainWindow(parent), m_env(std::move(env)),
      m_ini(m_env.iniPath.isEmpty() ? settings::TransIni::defaultPath() : m_env.iniPath) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Sign Communication 4.3") + QStringLiteral(", ") +
                   QStringLiteral("2002/11/04"));
    if (m_env.programFolder.isEmpty())
        m_env.programFolder = platform::withTrailingSlash(platform::programFolder());
    if (m_env.workFolder.isEmpty())
        m_env.workFolder = platform::withTrailingSlash(platform::workFolder());
    // The work folder is created here so later receives, listings and markers have somewhere to
    // go.
    QDir().mkpath(m_env.workFolder);
    // Builds the widgets and menus before the child windows, because setLocalActions below touches
    // the menu actions.
    buildWindow();

    // The windows of the program, in the order it creates them.
    m_about = std::make_unique<TAboutBox>(this);
    m_setup = std::make_unique<TSetupForm>(m_set, *m_env.clock, *m_env.prompter, this);
    m_date = std::make_unique<TDateForm>(*m_env.clock, *m_env.prompter, this);
    // The log window has no owner: the modal transfer window must not block its "Close".
    m_log = std::make_unique<TLogForm>(*m_env.clock, nullptr);
    m_comm = std::make_unique<TCommForm>(m_env, m_set, *m_date, *m_log, this);
    m_modem = std::make_unique<TModemForm>(m_env, m_set, *m_comm, this);
    m_modemSetup = std::make_unique<TModemSetupForm>(this);
    m_dim = std::make_unique<TDimForm>(this);
    m_group = std::make_unique<TGroupForm>(m_env, m_set, *m_comm, this);
    // Setup's format, port probe and rate callbacks all run through the comm form.
    m_setup->setSendFormats([this] { m_comm->run(CommOp::SetFormats); });
    m_setup->setProbePort(
        [this](const QString& port, int baud) { return m_comm->makeSerialLink(port, baud); },
        [this](signlink::Transport& port, int baud) { m_comm->setSerialRate(port, baud); });

    // FormCreate.
    loadSettings();
    // The sign table is loaded into setup from the ini before the port is configured.
    m_setup->loadSignTable(m_ini.signTable());
    m_comm->configurePort(m_set.comPort, m_set.baudRate);
    // An unusable serial port is reported once, at start.
    if (m_set.commKind == 0) {
        const QString error = m_comm->probePort();
        if (!error.isEmpty())
            m_env.prompter->warning(this, QStringLiteral("Error"), error);
    }
    // Nothing is selected yet, so file and remote actions start disabled and only Dial is active.
    setLocalActions(false, false, false);
    sbDel->setEnabled(false);
    sbGet->setEnabled(false);
    btDial->setEnabled(true);
    btHangUp->setEnabled(false);
    lbFreeSpace->clear();
    showSignListing();
    refreshStatusLine();
    placeWindow();
}

// Covers destruction without a close event; m_closed stops a second FormClose.
TMainForm::~TMainForm() {
    if (!m_closed)
        FormClose();
}

// ---- layout ------------------------------------------------------------------------------

void TMainForm::buildWindow() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);

    cbLocation = new QComboBox;
    cbLocation->setMinimumWidth(220);
    // The helper creates the Dial, Hang Up and Close buttons through the pointers passed in, so
    // they can only be connected after this call.
    QHBoxLayout* top =
        ui::consoleTopPanel(QStringLiteral("Location: "), cbLocation, &btDial, &btHangUp, &btClose);
    connect(cbLocation, &QComboBox::activated, this, &TMainForm::cbLocationChange);
    connect(btDial, &QPushButton::clicked, this, &TMainForm::btDialClick);
    connect(btHangUp, &QPushButton::clicked, this, &TMainForm::btHangUpClick);
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);

    auto* panes = new QHBoxLayout;
    panes->addWidget(buildLocalPane(), 1);
    panes->addWidget(buildRemotePane(), 1);

    auto* bottom = new QHBoxLayout;
    btDir = new QPushButton(QStringLiteral("Dir"));
    btInsert = new QPushButton(QStringLiteral("InsertPlay"));
    btSend = new QPushButton(QStringLiteral("Send File"));
    btSendGroup = new QPushButton(QStringLiteral("Send to Group..."));
    btRun = new QPushButton(QStringLiteral("Run"));
    btLog = new QPushButton(QStringLiteral("Play Log"));
    btDir->setToolTip(QStringLiteral("Dir Sign Files"));
    btInsert->setToolTip(QStringLiteral("Insert Play"));
    btSend->setToolTip(QStringLiteral("Send File to Sign"));
    btSendGroup->setToolTip(QStringLiteral("Send Files to every Sign of a Group"));
    btRun->setToolTip(QStringLiteral("Run Sequence or Schedule"));
    btLog->setToolTip(QStringLiteral("Get Play Log of Sign"));
    bottom->addStretch();
    for (QPushButton* b : {btDir, btInsert, btSend, btSendGroup, btRun, btLog}) {
        b->setMinimumWidth(96);
        bottom->addWidget(b);
    }
    bottom->addStretch();
    connect(btDir, &QPushButton::clicked, this, &TMainForm::btDirClick);
    connect(btInsert, &QPushButton::clicked, this, &TMainForm::btInsertClick);
    connect(btSend, &QPushButton::clicked, this, &TMainForm::btSendClick);
    // The button and the File menu's Send to Group run the same handler.
    connect(btSendGroup, &QPushButton::clicked, this, &TMainForm::SendToGroupClick);
    connect(btRun, &QPushButton::clicked, this, &TMainForm::btRunClick);
    connect(btLog, &QPushButton::clicked, this, &TMainForm::btLogClick);

    layout->addLayout(top);
    layout->addLayout(panes, 1);
    layout->addLayout(bottom);
    setCentralWidget(central);

    m_statusPanel = new QLabel;
    m_statusPanel->setFixedWidth(500);
    statusBar()->addWidget(m_statusPanel);
    buildMenus();
}

QWidget* TMainForm::buildLocalPane() {
    ui::LocalPaneOptions o;
    o.filter = kLocalFilter;
    o.viewFile = m_env.viewFile;
    o.followCurrentFolder = m_env.followCurrentFolder;
    // The pane's own widgets are copied into members so the rest of the form can use them by name.
    localPane = new ui::LocalFilePane(*m_env.prompter, std::move(o));
    DriveComboBox = localPane->DriveComboBox;
    DirectoryListBox = localPane->DirectoryListBox;
    FileListBox = localPane->FileListBox;
    FilterComboBox = localPane->FilterComboBox;
    sbRefreshLocalFile = localPane->sbRefreshLocalFile;
    PopupMenu = localPane->PopupMenu;
    ViewFile = localPane->ViewFile;
    CopyTo = localPane->CopyTo;
    MoveTo = localPane->MoveTo;
    DelFile = localPane->DelFile;
    connect(localPane, &ui::LocalFilePane::selectionChanged, this, &TMainForm::FileListBoxClick);
    // A cleared selection or removed files disable the file actions, group actions included.
    connect(localPane, &ui::LocalFilePane::selectionReset, this,
            [this] { setLocalActions(false, false, false); });
    connect(localPane, &ui::LocalFilePane::filesRemoved, this,
            [this] { setLocalActions(false, false, false); });
    return localPane;
}

QWidget* TMainForm::buildRemotePane() {
    auto* group = new QGroupBox(QStringLiteral(" Remote Sign Files "));
    DirList = new QListWidget;
    DirList->setFont(ui::listingFont());
    // MultiSelection makes each click toggle one entry, and Get or Delete acts on every selected
    // entry.
    DirList->setSelectionMode(QAbstractItemView::MultiSelection);
    // Any click enables Delete and Get, even one that deselects the last entry.
    connect(DirList, &QListWidget::itemClicked, this, &TMainForm::DirListClick);

    // Glyph buttons: the hint says what each does.
    sbDel = ui::glyphButton(QStringLiteral("Delete"), QStringLiteral("Delete Remote File"),
                            "edit-delete", QStyle::SP_TrashIcon);
    sbGet = ui::glyphButton(QStringLiteral("Get"), QStringLiteral("Get file from remote sign"),
                            "document-save", QStyle::SP_ArrowDown);
    sbDim = ui::glyphButton(QStringLiteral("Dimming"), QStringLiteral("Setup Dimming"),
                            "display-brightness", QStyle::SP_DesktopIcon);
    lbFreeSpace = ui::freeSpaceLabel();
    connect(sbDel, &QToolButton::clicked, this, &TMainForm::sbDelClick);
    connect(sbGet, &QToolButton::clicked, this, &TMainForm::sbGetClick);
    connect(sbDim, &QToolButton::clicked, this, &TMainForm::sbDimClick);

    auto* row = new QHBoxLayout;
    row->addWidget(sbDel);
    row->addWidget(sbGet);
    row->addWidget(sbDim);
    row->addWidget(lbFreeSpace, 1);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(DirList, 1);
    layout->addLayout(row);
    return group;
}

void TMainForm::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // Ctrl+P, Ctrl+M and Alt+F4 are bound here, and the Commands menu below binds Ctrl+R, Ctrl+S,
    // Ctrl+D and Ctrl+T.
    ParaSetup = file->addAction(QStringLiteral("Setup"), QKeySequence(Qt::CTRL | Qt::Key_P), this,
                                &TMainForm::ParaSetupClick);
    ModemSetup = file->addAction(QStringLiteral("Modem Setup"), QKeySequence(Qt::CTRL | Qt::Key_M),
                                 this, &TMainForm::ModemSetupClick);
    file->addSeparator();
    SendToGroup =
        file->addAction(QStringLiteral("Send to Group..."), this, &TMainForm::SendToGroupClick);
    RunOnGroup =
        file->addAction(QStringLiteral("Run on Group..."), this, &TMainForm::RunOnGroupClick);
    file->addSeparator();
    Exit = file->addAction(QStringLiteral("&Exit"), QKeySequence(Qt::ALT | Qt::Key_F4), this,
                           &QWidget::close);

    QMenu* commands = menuBar()->addMenu(QStringLiteral("&Commands"));
    ReplaySign =
        commands->addAction(QStringLiteral("Replay Sign"), QKeySequence(Qt::CTRL | Qt::Key_R), this,
                            &TMainForm::ReplaySignClick);
    RestartSign =
        commands->addAction(QStringLiteral("Restart Sign"), QKeySequence(Qt::CTRL | Qt::Key_S),
                            this, &TMainForm::RestartSignClick);
    commands->addSeparator();
    SetSignDate =
        commands->addAction(QStringLiteral("Set Sign's Date"), QKeySequence(Qt::CTRL | Qt::Key_D),
                            this, &TMainForm::SetSignDateClick);
    SetSignTime =
        commands->addAction(QStringLiteral("Set Sign's Time"), QKeySequence(Qt::CTRL | Qt::Key_T),
                            this, &TMainForm::SetSignTimeClick);

    // The Graphics Editor path is the one read at start.
    menuBar()->addMenu(ui::buildToolsMenu(
        this, toolswitch::Program::Trans, *m_env.prompter,
        [this] { return m_set.graphicsEditorPath; }, m_env.programFolder));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    About = help->addAction(QStringLiteral("&About Sign Communication"), this,
                            [this] { m_env.prompter->exec(*m_about); });
}

void TMainForm::placeWindow() {
    ui::placeMainWindow(this, QSize(900, 640));
}

// ---- settings ----------------------------------------------------------------------------

void TMainForm::loadSettings() {
    // Verify After Send is read separately from the System section, and defaults to false.
    m_set = m_ini.load(platform::defaultLocalFolder(m_env.programFolder));
    m_verifyAfterSend = m_ini.file().readBool(kSystem, kVerifyAfterSend, false);
    cbLocation->clear();
    cbLocation->addItems(m_ini.locationNamesAtStart());
    // A stored location outside the list, such as 7 when only 3 names exist, selects nothing (-1).
    cbLocation->setCurrentIndex(
        m_set.location >= 0 && m_set.location < cbLocation->count() ? m_set.location : -1);
    // A stored local folder that is gone falls back to the program folder, or home when
    // the program folder is read-only.
    setLocalFolder(platform::usableLocalFolder(m_set.localPath, m_env.programFolder));
}

void TMainForm::saveSettings() {
    // The location and local folder shown are stored before the ini is written.
    m_set.location = cbLocation->currentIndex();
    m_set.localPath = localFolder();
    const settings::SignTable table = m_setup->signTable();
    // A failure of either write raises one warning with the ini's last error.
    if (m_ini.save(m_set, table) != settings::WriteStatus::Ok ||
        m_ini.file().writeBool(kSystem, kVerifyAfterSend, m_verifyAfterSend) !=
            settings::WriteStatus::Ok)
        m_env.prompter->warning(
            this, kWarning,
            QStringLiteral("The settings could not be saved: %1").arg(m_ini.lastError()));
    const int index = cbLocation->currentIndex();
    cbLocation->clear();
    cbLocation->addItems(settings::TransIni::locationNames(table));
    // The location list is rebuilt from the saved table and the index kept while in range: index 5
    // with only 3 names becomes -1.
    cbLocation->setCurrentIndex(index < cbLocation->count() ? index : -1);
    refreshStatusLine();
}

void TMainForm::refreshStatusLine() {
    trans::LinkSummary s;
    // commKind 1 is shown as TCP and dirMode 1 as debug mode.
    s.tcp = m_set.commKind == 1;
    s.comPort = m_set.comPort;
    s.baudRate = m_set.baudRate;
    s.ipAddress = m_set.ipAddress;
    s.tcpPort = m_set.tcpPort;
    s.debugMode = m_set.dirMode == 1;
    m_statusPanel->setText(trans::statusLineText(s));
}

void TMainForm::cbLocationChange() {
    const settings::SignTable table = m_setup->signTable();
    // An unknown name, or no selection, leaves the IP address and sign id unchanged.
    const int row = settings::TransIni::findLocation(table, cbLocation->currentText());
    if (row >= 0) {
        m_set.ipAddress = table[row].ip;
        m_set.signId = settings::signIdByte(table[row].id);
    }
    refreshStatusLine();
}

// A sign id of 0 blocks every sign action with a warning.
bool TMainForm::checkSignId() {
    if (m_set.signId != 0)
        return true;
    m_env.prompter->warning(this, kWarning, kSignIdZero);
    return false;
}

// ---- local pane -------------------------------------------------------------------------

QString TMainForm::localFolder() const {
    return localPane->folder();
}

void TMainForm::setLocalFolder(const QString& folder) {
    localPane->setFolder(folder);
}

void TMainForm::refreshLocalLists() {
    localPane->refreshLists();
}

void TMainForm::selectLocalFiles(const QStringList& names) {
    localPane->selectFiles(names);
}

void TMainForm::setLocalActions(bool insertPlay, bool send, bool run) {
    btInsert->setEnabled(insertPlay);
    btSend->setEnabled(send);
    btRun->setEnabled(run);
    // A group takes what a single sign would.
    btSendGroup->setEnabled(send);
    SendToGroup->setEnabled(send);
    RunOnGroup->setEnabled(run);
}

void TMainForm::FileListBoxClick(const QStringList& names) {
    if (names.isEmpty()) {
        setLocalActions(false, false, false);
        return;
    }
    // Which actions apply is decided from the selected file names alone.
    const trans::LocalActions a = trans::actionsForSelection(names);
    setLocalActions(a.insertPlay, a.sendFile, a.run);
}

// ---- remote pane -------------------------------------------------------------------------

void TMainForm::showSignListing() {
    // Delete and Get are disabled because the reloaded listing has no selection.
    sbDel->setEnabled(false);
    sbGet->setEnabled(false);
    ui::showListingIn(DirList, lbFreeSpace, dirTmpPath(m_env.workFolder), m_set.dirMode == 1);
}

// Toggles the given rows, skipping any with no item, then enables Delete and Get as a click would.
void TMainForm::selectRemoteLines(const QList<int>& rows) {
    for (int r : rows)
        if (QListWidgetItem* item = DirList->item(r))
            item->setSelected(!item->isSelected());
    DirListClick();
}

void TMainForm::DirListClick() {
    sbDel->setEnabled(true);
    sbGet->setEnabled(true);
}

// ---- sign actions ------------------------------------------------------------------------

int TMainForm::sendFile(const QString& signPath, const QString& localFile) {
    const QString signName = signlink::fileNameOfPath(signPath);
    const int result = m_comm->run(CommOp::SendFile, localFile, signName);
    if (result == int(signlink::Result::TransOk) && m_verifyAfterSend) {
        verifySent(localFile, signName);
        if (m_comm->lastResult() == signlink::Result::LinkLost) // while fetching it back
            return int(signlink::Result::LinkLost);
    }
    return result;
}

void TMainForm::verifySent(const QString& localFile, const QString& signName) {
    // The fetched copy lands in a fresh folder under the work folder, removed when back goes out
    // of scope.
    QTemporaryDir back(m_env.workFolder + QStringLiteral("verify-XXXXXX"));
    if (!back.isValid()) {
        m_env.prompter->warning(this, kWarning,
                                QStringLiteral("Verify of %1 failed: no temporary folder in %2.")
                                    .arg(signName, m_env.workFolder));
        return;
    }
    m_comm->setReceiveFolder(platform::withTrailingSlash(back.path()));
    const int got = m_comm->run(CommOp::GetFile, signName);
    // Receives go back to the work folder before the compare, since other operations receive
    // there.
    m_comm->setReceiveFolder(m_env.workFolder);
    if (got != int(signlink::Result::ReceiveOk))
        return; // the fetch has reported its own failure
    const QString text = signlink::verifyFailureText(
        signName,
        signlink::compareWithSignCopy(localFile, platform::resolvePath(signName, back.path())));
    // An empty text means the copies matched, so no warning.
    if (!text.isEmpty())
        m_env.prompter->warning(this, kWarning, text);
}

void TMainForm::btDirClick() {
    if (!checkSignId())
        return;
    // The listing is redrawn after any result of the Listing run.
    m_comm->run(CommOp::Listing);
    showSignListing();
}

void TMainForm::btSendClick() {
    if (!checkSignId())
        return;
    // Every selected file becomes a step; a clash of sign names aborts before anything is sent.
    const QList<publish::Step> steps = publish::sendFileSteps(selectedLocalFiles(), true);
    QStringList locals;
    for (const publish::Step& step : steps)
        locals << step.localFile;
    if (ui::warnSignNameClash(*m_env.prompter, this, kWarning, locals))
        return;
    // Files go one at a time; a lost line ends the action without a new listing.
    for (const publish::Step& step : steps)
        if (lineLost(sendFile(step.signName, step.localFile)))
            return;
    btDirClick();
}

void TMainForm::btInsertClick() {
    if (!checkSignId())
        return;
    const QString path = localPane->fileUnderCursor();
    if (path.isEmpty())
        return;
    // The sign path is a short upper-case form of the local path.
    const QString signPath = playlist::shortUpperPath(path);
    // InsertPlay runs after any send result but a lost line, since || stops at the first lost
    // line.
    if (lineLost(sendFile(signPath, path)) ||
        lineLost(m_comm->run(CommOp::InsertPlay, path, signlink::fileNameOfPath(signPath))))
        return;
    btDirClick();
}

void TMainForm::btRunClick() {
    if (!checkSignId())
        return;
    const QString chosen = localPane->fileUnderCursor();
    if (chosen.isEmpty())
        return;
    bool lost = false;
    playlist::PlayListRunHooks hooks;
    // Each send records whether the line was lost, and stop reports that flag so runPlayList ends
    // there.
    hooks.send = [this, &lost](const QString& signPath, const QString& local) {
        // A file that is gone travels under its long name and is reported as not found.
        lost = lineLost(sendFile(signPath, local.isEmpty() ? signPath : local));
    };
    hooks.stop = [&lost] {
        return lost;
    };
    hooks.warn = [this](const QString& text) {
        m_env.prompter->warning(this, kWarning, text);
    };
    // Warnings other than the two file errors arrive through hooks.warn.
    switch (playlist::runPlayList(chosen, m_env.workFolder, hooks)) {
    case playlist::PlayListRunStatus::NotPlayList:
    case playlist::PlayListRunStatus::NameClash: // warned through the hooks
        return;
    case playlist::PlayListRunStatus::RunFileError:
        m_env.prompter->warning(this, kWarning,
                                QStringLiteral(" RUN.SEQ or RUN.SCH File open error !!! "));
        return;
    case playlist::PlayListRunStatus::PlayListMissing:
        m_env.prompter->warning(this, kWarning,
                                QStringLiteral(" Sequence or Schedule File open error !!! "));
        return;
    case playlist::PlayListRunStatus::Done:
    case playlist::PlayListRunStatus::Stopped: // only a lost line stops it
        break;
    }
    // The local pane is refreshed after Done or Stopped, and the listing fetched only when the
    // line survived.
    localPane->refreshFiles();
    if (!lost)
        btDirClick();
}

void TMainForm::btLogClick() {
    if (!checkSignId())
        return;
    m_comm->run(CommOp::ShowPlayLog);
}

void TMainForm::sbGetClick() {
    if (!checkSignId())
        return;
    // Files fetched here land in the local folder shown; the work folder is restored after the
    // loop, also after a break.
    m_comm->setReceiveFolder(localFolder());
    for (int i = 0; i < DirList->count(); ++i) {
        if (!DirList->item(i)->isSelected())
            continue;
        const int got =
            m_comm->run(CommOp::GetFile, signlink::signFileNameOfEntry(DirList->item(i)->text()));
        refreshLocalLists();
        if (lineLost(got))
            break;
    }
    m_comm->setReceiveFolder(m_env.workFolder);
}

void TMainForm::sbDelClick() {
    if (!checkSignId())
        return;
    QStringList names;
    // Names are gathered first, so the deletes below do not depend on the list's selection.
    for (int i = 0; i < DirList->count(); ++i)
        if (DirList->item(i)->isSelected())
            names << signlink::signFileNameOfEntry(DirList->item(i)->text());
    for (const QString& name : names) {
        if (signlink::isSystemFileName(name)) {
            // A system file needs an explicit Ok, with Cancel as default; anything else skips only
            // that file.
            const ui::Button b = m_env.prompter->message(
                this, QStringLiteral("Warning..."),
                QStringLiteral("The file '%1' is a System File !!!\nPlease note, the LED display "
                               "can not operate if this file is deleted.\nAre you sure you want "
                               "to delete it?")
                    .arg(name),
                ui::Icon::Warning, ui::Button::Ok | ui::Button::Cancel, ui::Button::Cancel);
            if (b != ui::Button::Ok)
                continue;
        }
        sbDel->setEnabled(false);
        sbGet->setEnabled(false);
        if (lineLost(m_comm->run(CommOp::Delete, name)))
            return;
    }
    btDirClick();
}

void TMainForm::sbDimClick() {
    if (!checkSignId())
        return;
    m_dim->prepare();
    if (m_env.prompter->exec(*m_dim) != QDialog::Accepted)
        return;
    // level() gives 0 Auto, 1 Low or 2 High as the int argument.
    m_comm->run(CommOp::SetDimming, QString(), QString(), m_dim->level());
}

void TMainForm::ReplaySignClick() {
    if (checkSignId())
        m_comm->run(CommOp::Replay);
}

void TMainForm::RestartSignClick() {
    if (!checkSignId())
        return;
    // The default answer is No.
    if (m_env.prompter->askYesNo(
            this, kWarning,
            QStringLiteral("This command will reboot your sign. Do you want to continue?"),
            ui::Button::No))
        m_comm->run(CommOp::Restart);
}

void TMainForm::SetSignDateClick() {
    if (checkSignId())
        m_comm->run(CommOp::SetDate);
}

void TMainForm::SetSignTimeClick() {
    if (checkSignId())
        m_comm->run(CommOp::SetTime);
}

// ---- settings dialogs --------------------------------------------------------------------

void TMainForm::ParaSetupClick() {
    // Port and rate are read from the ini before the dialog, to detect a rate change afterwards.
    const QString savedPort = m_ini.comPort();
    const int savedBaud = m_ini.baudRate();
    m_setup->setVerifyAfterSend(m_verifyAfterSend);
    m_setup->prepare();
    const int result = m_env.prompter->exec(*m_setup);
    // The port is reconfigured after an acquisition even when the dialog was cancelled.
    if (m_setup->acquisitionFinished())
        m_comm->configurePort(m_set.comPort, m_set.baudRate);
    if (result != QDialog::Accepted || !m_setup->okApplied())
        return;
    m_verifyAfterSend = m_setup->verifyAfterSend();
    // Saved COM1 at 9600 changed to COM1 at 19200 sends SetBaudRate. Changed to COM2 at 19200,
    // nothing is sent to the sign.
    if (m_set.baudRate != savedBaud && m_set.comPort == savedPort) {
        if (m_set.signId == 0) {
            m_env.prompter->warning(this, kWarning, kSignIdZero);
            // With sign id 0 the command cannot be sent, so the old rate is restored.
            m_set.baudRate = savedBaud;
        } else {
            // Travels at the port's old speed; the port takes the new one below.
            m_comm->run(CommOp::SetBaudRate);
        }
    }
    showSignListing();
    m_comm->configurePort(m_set.comPort, m_set.baudRate);
    saveSettings();
    // The port is probed again only for serial links with no modem line held.
    if (m_set.commKind == 0 && !m_comm->modemOnLine()) {
        const QString error = m_comm->probePort();
        if (!error.isEmpty())
            m_env.prompter->warning(this, QStringLiteral("Error"), error);
    }
    // Re-applies the selected location's IP address and sign id from the table just saved.
    cbLocationChange();
}

QStringList TMainForm::selectedLocalFiles() const {
    QStringList files;
    for (const QString& name : localPane->selectedFiles())
        files << QDir(localFolder()).filePath(name);
    return files;
}

void TMainForm::SendToGroupClick() {
    const QStringList files = selectedLocalFiles();
    // With nothing selected no window opens.
    if (files.isEmpty())
        return;
    m_group->prepare(TGroupForm::Kind::Send, files, m_setup->signTable(), m_verifyAfterSend);
    m_env.prompter->exec(*m_group);
    // The window is modal, so release runs after it has closed.
    m_group->release();
}

void TMainForm::RunOnGroupClick() {
    const QString chosen = localPane->fileUnderCursor();
    // Only a file that maps to a sign play list name opens the group window.
    if (chosen.isEmpty() || playlist::signPlayListNameFor(chosen).isEmpty())
        return;
    m_group->prepare(TGroupForm::Kind::Run, {chosen}, m_setup->signTable(), m_verifyAfterSend);
    m_env.prompter->exec(*m_group);
    m_group->release();
    // The local pane is refreshed after the window closes.
    localPane->refreshFiles();
}

void TMainForm::ModemSetupClick() {
    m_modemSetup->load(m_set);
    if (m_env.prompter->exec(*m_modemSetup) != QDialog::Accepted)
        return;
    // Settings change and are saved only when the dialog was accepted.
    m_modemSetup->store(m_set);
    saveSettings();
}

// ---- modem -------------------------------------------------------------------------------

void TMainForm::btDialClick() {
    // With commKind 1 only a message is shown and nothing is dialled.
    if (m_set.commKind == 1) {
        m_env.prompter->information(this, QString(), signlink::kRs232FirstMessage);
        return;
    }
    // A failed dial leaves the buttons and m_dialled as they were.
    if (!m_modem->dial(m_ini))
        return;
    // m_dialled tells FormClose to remove the modem marker.
    m_dialled = true;
    btDial->setEnabled(false);
    btHangUp->setEnabled(true);
    QString error;
    // A marker that cannot be written is only warned about; the connection stays.
    if (!signlink::writeModemMarker(m_env.workFolder, &error))
        m_env.prompter->warning(this, kWarning, error);
}

void TMainForm::btHangUpClick() {
    // Hanging up re-enables Dial and removes the marker file.
    m_modem->hangUp();
    btDial->setEnabled(true);
    btHangUp->setEnabled(false);
    signlink::removeModemMarker(m_env.workFolder);
}

// ---- shut-down ---------------------------------------------------------------------------

void TMainForm::FormClose() {
    // m_closed is set first so that neither closeEvent nor the destructor runs this again.
    m_closed = true;
    m_comm->closePort();
    if (m_dialled)
        signlink::removeModemMarker(m_env.workFolder);
    saveSettings();
    // The listing file is deleted at exit, after the settings have been saved.
    QFile::remove(dirTmpPath(m_env.workFolder));
}

void TMainForm::closeEvent(QCloseEvent* e) {
    if (!m_closed)
        FormClose();
    // The log window has no parent, so it is hidden here or it would stay open.
    m_log->hide();
    e->accept();
}
