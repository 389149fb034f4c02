/*
 * Builds the maintenance main window and sends every sign command through one gate. The
 * constructor creates the setup, date, transmission and modem windows, hooks the transmission
 * window's chunk and activity callbacks into the link supervisor held in m_poll, loads the
 * settings and opens the port. Each button or menu command hands a lambda to signAction, which
 * runs it only while the supervisor reports the sign on line, stops polling during it and starts
 * polling again afterwards. A change of port and closing both drop the supervisor before the port,
 * and FormClose also saves the settings and removes the listing file.
 */
#include "mendo/tmainform.h"

#include "common/link/linksupervisor.h"
#include "common/link/signlisting.h"
#include "common/platform/paths.h"
#include "common/ui/dialogparts.h"
#include "common/ui/localfilepane.h"
#include "common/ui/prompter.h"
#include "common/ui/tdateform.h"
#include "mendo/tcommform.h"
#include "mendo/tmodemform.h"
#include "mendo/tsetupform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kWarning = QStringLiteral("Warning....");
// Pairs of a description and its patterns, all joined by '|', handed to the local file pane as its
// filter.
const QString kLocalFilter = QStringLiteral(
    "All files(*.*)|*.*|Supported Media Files|*.BMP;*.FLI;*.ANX;*.TXT;*.TX2;*.GIF|Sequence "
    "Files|*.SEQ|Schedule Files|*.SCH");
// Used here only for the text of the status line.
constexpr int kBaudRate = 9600;

// A line that went away (or never opened) ends a sequence of operations: each further one
// would only report it again.
bool lineGone(int result) {
    // Other result codes, such as a refused file, let a sequence of Send or Get operations go on
    // to the next file.
    return result == int(signlink::Result::LinkLost) ||
           result == int(signlink::Result::ConnectFail);
}

} // namespace

// An empty ini path in the environment selects the default settings file.
TMainForm::TMainForm(MendoEnv env, QWidget* parent)
    : QMainWindow(parent), m_env(std::move(env)),
      m_ini(m_env.iniPath.isEmpty() ? settings::MendoIni::defaultPath() : m_env.iniPath) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Sign Maintenance 4.3, 2002/11/04"));
    // Folders are kept with a trailing slash so that file names can be appended to them directly.
    if (m_env.programFolder.isEmpty())
        m_env.programFolder = platform::withTrailingSlash(platform::programFolder());
    if (m_env.workFolder.isEmpty()) {
        // The work folder is created before its path is taken, because the listing file and
        // received data are written there.
        platform::ensureWorkFolder();
        m_env.workFolder = platform::withTrailingSlash(platform::workFolder());
    }
    // The widgets must exist before loadSettings fills the spin box and the local pane, and before
    // the status line is set.
    buildWindow();

    // The windows of the program, in the order it creates them.
    m_setup = std::make_unique<TSetupForm>(this);
    m_date = std::make_unique<TDateForm>(*m_env.clock, *m_env.prompter, this);
    m_comm = std::make_unique<TCommForm>(m_env, *m_date, this);
    // Order matters: the transmission window takes the date window by reference and the modem
    // window takes the transmission window. The members are destroyed in reverse order, so the
    // modem window goes first and can still clear the transmission window's modemReceiver.
    m_modem = std::make_unique<TModemForm>(m_env, *m_comm, this);
    // m_poll is null for a moment while openPort or ParaSetupClick replaces it, so both hooks
    // check it first.
    m_comm->onActive = [this](bool active) {
        if (!m_poll)
            return;
        if (active)
            m_poll->stop();
        else
            m_poll->start();
    };
    // Outside modem dialling, every received chunk feeds the supervisor, which decides on line or
    // off line from it.
    m_comm->onChunk = [this](QByteArrayView chunk) {
        if (m_poll)
            m_poll->onReceived(chunk);
    };

    // FormCreate.
    loadSettings();
    // Get and Delete wait for a click on a remote line and Send waits for a local selection; Hang
    // Up is enabled only after a dial succeeds.
    sbDel->setEnabled(false);
    sbGet->setEnabled(false);
    sbSend->setEnabled(false);
    btDial->setEnabled(true);
    btHangUp->setEnabled(false);
    lbFreeSpace->clear();
    // Shows whatever listing file is left in the work folder; FormClose removes it, so after a
    // normal shutdown the pane starts empty.
    showSignListing();
    refreshStatusLine();
    // Opens the port last, so a failure warning appears over a window that is already filled in.
    openPort();
    ui::placeMainWindow(this, QSize(640, 480));
}

// The off-line timer's callback captures this, so a pending one is cancelled before the window
// goes.
TMainForm::~TMainForm() {
    if (m_offLineTimer)
        m_env.clock->cancel(m_offLineTimer);
    // Closing the window has already run FormClose and set m_closed; this covers a window that is
    // destroyed without being closed.
    if (!m_closed)
        FormClose();
}

// ---- layout ------------------------------------------------------------------------------

void TMainForm::buildWindow() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);

    CSpinEditID = new QSpinBox;
    // The same range that loadSettings clamps a stored ID into.
    CSpinEditID->setRange(1, 255);
    CSpinEditID->setValue(1);
    // The number field would take Ctrl+C as Copy: the menu's shortcuts win over it.
    CSpinEditID->installEventFilter(this);
    // consoleTopPanel sets btDial, btHangUp and btClose through the pointers passed to it; they
    // are connected just below.
    QHBoxLayout* top =
        ui::consoleTopPanel(QStringLiteral("Sign ID:"), CSpinEditID, &btDial, &btHangUp, &btClose);
    connect(btDial, &QPushButton::clicked, this, &TMainForm::btDialClick);
    connect(btHangUp, &QPushButton::clicked, this, &TMainForm::btHangUpClick);
    // Close goes through close(), so closeEvent runs FormClose.
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);

    ui::LocalPaneOptions o;
    o.filter = kLocalFilter;
    o.viewFile = m_env.viewFile;
    o.followCurrentFolder = m_env.followCurrentFolder;
    // The options decide how the local pane views, follows and moves files; the pane itself acts
    // on them.
    o.moveReplacesTarget = true;
    localPane = new ui::LocalFilePane(*m_env.prompter, std::move(o));
    // Send follows a click in the file list; there are no type rules.
    connect(localPane, &ui::LocalFilePane::selectionChanged, this,
            [this](const QStringList& names) { sbSend->setEnabled(!names.isEmpty()); });
    // Clearing the selection or removing files leaves nothing to send.
    connect(localPane, &ui::LocalFilePane::selectionReset, this,
            [this] { sbSend->setEnabled(false); });
    connect(localPane, &ui::LocalFilePane::filesRemoved, this,
            [this] { sbSend->setEnabled(false); });

    sbGet = ui::glyphButton(QStringLiteral("Get"), QStringLiteral("Get file from remote sign"),
                            "go-previous", QStyle::SP_ArrowLeft);
    sbSend = ui::glyphButton(QStringLiteral("Send"), QStringLiteral("Send File To Sign"), "go-next",
                             QStyle::SP_ArrowRight);
    connect(sbGet, &QToolButton::clicked, this, &TMainForm::sbGetClick);
    connect(sbSend, &QToolButton::clicked, this, &TMainForm::sbSendClick);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(sbSend);
    middle->addWidget(sbGet);
    middle->addStretch();

    auto* panes = new QHBoxLayout;
    // Both panes stretch equally, and the arrow column between them keeps its own width.
    panes->addWidget(localPane, 1);
    panes->addLayout(middle);
    panes->addWidget(buildRemotePane(), 1);

    layout->addLayout(top);
    layout->addLayout(panes, 1);
    setCentralWidget(central);

    // A fixed width for the port panel keeps the on-line panel in the same place whatever the port
    // text says.
    m_panelPort = new QLabel;
    m_panelPort->setFixedWidth(500);
    // The line starts out off line until the supervisor reports an answer.
    m_panelLine = new QLabel(signlink::LinkSupervisor::stateText(false));
    m_panelLine->setMinimumWidth(50);
    statusBar()->addWidget(m_panelPort);
    statusBar()->addWidget(m_panelLine);
    buildMenus();
}

QWidget* TMainForm::buildRemotePane() {
    auto* group = new QGroupBox(QStringLiteral(" Remote Sign Files "));
    DirList = new QListWidget;
    DirList->setFont(ui::listingFont());
    // Several lines with Shift and Ctrl; Delete takes the line under the cursor.
    DirList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only a click enables Delete and Get; a new listing, clearRemotePane or a delete disables
    // them again.
    connect(DirList, &QListWidget::itemClicked, this, [this] {
        sbDel->setEnabled(true);
        sbGet->setEnabled(true);
    });
    sbDel = ui::glyphButton(QStringLiteral("Delete"), QStringLiteral("Delete Remote File"),
                            "edit-delete", QStyle::SP_TrashIcon);
    sbDir = ui::glyphButton(QStringLiteral("Dir"), QStringLiteral("Dir Sign Files"), "view-refresh",
                            QStyle::SP_BrowserReload);
    lbFreeSpace = ui::freeSpaceLabel();
    connect(sbDel, &QToolButton::clicked, this, &TMainForm::sbDelClick);
    connect(sbDir, &QToolButton::clicked, this, &TMainForm::sbDirClick);
    auto* row = new QHBoxLayout;
    row->addWidget(sbDel);
    row->addWidget(sbDir);
    row->addWidget(lbFreeSpace, 1);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(DirList, 1);
    layout->addLayout(row);
    return group;
}

void TMainForm::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    ParaSetup = file->addAction(QStringLiteral("Setup"), QKeySequence(Qt::CTRL | Qt::Key_P), this,
                                &TMainForm::ParaSetupClick);
    file->addSeparator();
    Exit = file->addAction(QStringLiteral("&Exit"), QKeySequence(Qt::ALT | Qt::Key_F4), this,
                           &QWidget::close);

    QMenu* commands = menuBar()->addMenu(QStringLiteral("&Commands"));
    // Ctrl+C is also Copy in the spin box; eventFilter gives it to this entry instead.
    COMTest = commands->addAction(QStringLiteral("COM Test"), QKeySequence(Qt::CTRL | Qt::Key_C),
                                  this, &TMainForm::COMTestClick);
    RestoreSign =
        commands->addAction(QStringLiteral("Restore Sign"), QKeySequence(Qt::CTRL | Qt::Key_R),
                            this, &TMainForm::RestoreSignClick);
    RestartSign =
        commands->addAction(QStringLiteral("Restart Sign"), QKeySequence(Qt::CTRL | Qt::Key_S),
                            this, &TMainForm::RestartSignClick);
    Disconnect =
        commands->addAction(QStringLiteral("Disconnect"), QKeySequence(Qt::CTRL | Qt::Key_Q), this,
                            &TMainForm::DisconnectClick);
    commands->addSeparator();
    SetupDate =
        commands->addAction(QStringLiteral("Setup Date"), QKeySequence(Qt::CTRL | Qt::Key_D), this,
                            &TMainForm::SetupDateClick);
    SetupTime =
        commands->addAction(QStringLiteral("Setup Time"), QKeySequence(Qt::CTRL | Qt::Key_T), this,
                            &TMainForm::SetupTimeClick);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    // About is the only entry without a shortcut.
    About = help->addAction(QStringLiteral("&About"), this, &TMainForm::AboutClick);
}

// ---- settings ----------------------------------------------------------------------------

void TMainForm::loadSettings() {
    m_set = m_ini.load(platform::defaultLocalFolder(m_env.programFolder));
    // TSetupForm offers only COM1 and COM2, so any other stored value becomes COM1.
    if (m_set.comPort != QLatin1String("COM2"))
        m_set.comPort = QStringLiteral("COM1");
    // A hand-edited ID outside the sign's range is brought back into it.
    m_set.signId = std::clamp(m_set.signId, 1, 255);
    CSpinEditID->setValue(m_set.signId);
    // A stored local folder that is gone falls back to the program folder, or to home when
    // that cannot be written (Get writes into the local folder).
    localPane->setFolder(platform::usableLocalFolder(m_set.localPath, m_env.programFolder));
}

void TMainForm::saveSettings() {
    // The spin box and the local pane's folder are copied into m_set first, so the file holds what
    // the operator sees.
    m_set.signId = CSpinEditID->value();
    m_set.localPath = localPane->folder();
    // A failed write only warns; the settings stay in memory for this run.
    if (m_ini.save(m_set) != settings::WriteStatus::Ok)
        m_env.prompter->warning(
            this, kWarning,
            QStringLiteral("The settings could not be saved: %1").arg(m_ini.lastError()));
}

void TMainForm::refreshStatusLine() {
    // For example "Com Port=COM1 , Baud Rate=9600 ".
    m_panelPort->setText(
        QStringLiteral("Com Port=%1 , Baud Rate=%2 ").arg(m_set.comPort).arg(kBaudRate));
}

void TMainForm::openPort() {
    // The old supervisor is dropped before the port is reopened, and a new one is built on the
    // port afterwards.
    m_poll.reset();
    const QString error = m_comm->openPort(m_set.comPort);
    // The new supervisor updates the line panel at each change between on line and off line.
    m_poll = std::make_unique<signlink::LinkSupervisor>(
        *m_env.clock, *m_comm->port(),
        [this](bool onLine) { m_panelLine->setText(signlink::LinkSupervisor::stateText(onLine)); });
    m_panelLine->setText(signlink::LinkSupervisor::stateText(false));
    // Polling starts even when the port failed to open, so the indicator follows the line once it
    // is back.
    m_poll->start();
    // The warning comes after polling has started, so the modal box does not hold up supervision.
    if (!error.isEmpty())
        m_env.prompter->warning(this, QStringLiteral("Error"), error);
}

// ---- sign actions ------------------------------------------------------------------------

void TMainForm::signAction(const std::function<void()>& action) {
    // A sign that does not answer the polling makes every action do nothing, without a box.
    if (!m_poll || !m_poll->onLine()) {
        // Nothing is sent, so nothing on the sign can change while it does not answer.
        showOffLineForAMoment();
        return;
    }
    if (CSpinEditID->value() == 0) {
        m_env.prompter->warning(this, kWarning,
                                QStringLiteral("Sign ID can't equal 0,Please change it"));
        return;
    }
    // The ID is read once per action, so every file of one Send goes to the same sign even if the
    // field changes during the modal operations.
    m_signId = std::uint8_t(CSpinEditID->value());
    // Polling stops so that its traffic does not mix with the operation's replies.
    m_poll->stop();
    action();
    // Also after a question answered No: the indicator must go on following the sign.
    m_poll->start();
}

void TMainForm::showOffLineForAMoment() {
    // Why a click did nothing, where the port is named; then the port's line again.
    m_panelPort->setText(
        QStringLiteral("Off Line: the sign does not answer on %1").arg(m_set.comPort));
    // A pending restore is cancelled, so repeated clicks keep the message for a full 3 seconds
    // after the last one.
    if (m_offLineTimer)
        m_env.clock->cancel(m_offLineTimer);
    m_offLineTimer = m_env.clock->callAfter(3000, [this] {
        // Zeroed first, so the destructor does not cancel a timer that has already fired.
        m_offLineTimer = 0;
        refreshStatusLine();
    });
}

bool TMainForm::folderWritable(const QString& folder) {
    // canWriteInto fills reason when it fails; it goes into the warning.
    QString reason;
    if (platform::canWriteInto(folder, &reason))
        return true;
    m_env.prompter->warning(
        this, kWarning,
        QStringLiteral("Nothing was asked of the sign: the folder %1 cannot be written (%2).")
            .arg(folder, reason));
    return false;
}

void TMainForm::clearRemotePane() {
    DirList->clear();
    lbFreeSpace->clear();
    sbDel->setEnabled(false);
    sbGet->setEnabled(false);
}

QString TMainForm::localFolder() const {
    return localPane->folder();
}

void TMainForm::selectLocalFiles(const QStringList& names) {
    localPane->selectFiles(names);
}

// Rows past the end are skipped because item() gives null for them, and earlier selections stay;
// Delete and Get are enabled even when no row matched.
void TMainForm::selectRemoteLines(const QList<int>& rows) {
    for (int r : rows)
        if (QListWidgetItem* item = DirList->item(r)) {
            item->setSelected(true);
            DirList->setCurrentItem(item, QItemSelectionModel::Select);
        }
    sbDel->setEnabled(true);
    sbGet->setEnabled(true);
}

void TMainForm::showSignListing() {
    // The lines are replaced, so no line is clicked any more.
    sbDel->setEnabled(false);
    sbGet->setEnabled(false);
    ui::showListingIn(DirList, lbFreeSpace,
                      platform::resolvePath(signlink::kListingFileName, m_env.workFolder), true);
}

void TMainForm::fetchListing() {
    // The listing is written into the work folder, so an unwritable one stops the action before
    // the sign is asked.
    if (!folderWritable(m_env.workFolder))
        return;
    m_comm->run(CommOp::Listing, m_signId);
    // The pane is filled again whatever the result code, from whatever listing file is there.
    showSignListing();
}

void TMainForm::sbDirClick() {
    signAction([this] { fetchListing(); });
}

void TMainForm::sbSendClick() {
    signAction([this] {
        const QString folder = localPane->folder();
        QStringList locals;
        // Full paths, only for the name-clash check; the loop below reads the selection again by
        // name.
        for (const QString& name : localPane->selectedFiles())
            locals << QDir(folder).filePath(name);
        // When the check reports a clash, nothing is sent.
        if (ui::warnSignNameClash(*m_env.prompter, this, QStringLiteral("Warning...."), locals))
            return;
        for (const QString& name : localPane->selectedFiles()) {
            // A long name would be cut in the sign's 12-byte name field: it goes under its
            // 8.3 name; an 8.3 name goes as it is, in upper case.
            const QString signName = platform::shortName(folder, name).toUpper();
            // A lost line ends the loop and skips the listing refresh, which would fail the same
            // way.
            if (lineGone(
                    m_comm->run(CommOp::SendFile, m_signId, QDir(folder).filePath(name), signName)))
                return;
        }
        // A new listing after all files, so the remote pane shows what arrived.
        fetchListing();
    });
}

void TMainForm::sbGetClick() {
    signAction([this] {
        // Fetched files land where the operator looks: in the folder the local pane shows.
        const QString folder = localPane->folder();
        if (!folderWritable(folder))
            return;
        QStringList names;
        // Every selected line, not only the one clicked last; each line's text is turned into the
        // sign's file name.
        for (int i = 0; i < DirList->count(); ++i)
            if (DirList->item(i)->isSelected())
                names << signlink::signFileNameOfEntry(DirList->item(i)->text());
        QStringList fetched;
        // Received files go into the local folder only for this loop.
        m_comm->setReceiveFolder(folder);
        for (const QString& name : names) {
            const int result = m_comm->run(CommOp::GetFile, m_signId, name);
            if (result == int(signlink::Result::ReceiveOk))
                fetched << name;
            // The local lists are refreshed after each file, so arrivals show one by one.
            localPane->refreshLists();
            // A lost line ends the loop, but the folder is still restored and the files already
            // fetched are still selected.
            if (lineGone(result))
                break;
        }
        // Back to the work folder, where fetchListing's listing is read from.
        m_comm->setReceiveFolder(m_env.workFolder);
        localPane->selectFiles(fetched);
    });
}

void TMainForm::sbDelClick() {
    signAction([this] {
        // Only the current line is deleted, even when several are selected.
        QListWidgetItem* item = DirList->currentItem();
        if (!item)
            return;
        // Disabled because the line is about to go.
        sbDel->setEnabled(false);
        sbGet->setEnabled(false);
        m_comm->run(CommOp::Delete, m_signId, signlink::signFileNameOfEntry(item->text()));
        // The line goes whatever the sign answered.
        delete DirList->takeItem(DirList->row(item));
    });
}

void TMainForm::COMTestClick() {
    // Runs the Replay operation; only its result code decides what the operator is shown.
    signAction([this] { m_comm->run(CommOp::Replay, m_signId); });
}

void TMainForm::RestartSignClick() {
    signAction([this] {
        // No is the default answer, so Enter does not reboot the sign.
        if (m_env.prompter->askYesNo(
                this, kWarning,
                QStringLiteral("This command will reboot your sign. Do you want to continue?"),
                ui::Button::No))
            m_comm->run(CommOp::Restart, m_signId);
    });
}

void TMainForm::RestoreSignClick() {
    signAction([this] {
        if (m_env.prompter->askYesNo(
                this, kWarning,
                QStringLiteral("This command restores the sign to factory defaults. All "
                               "messages files stored on the sign will be deleted. Do you want "
                               "to continue?"),
                ui::Button::No) &&
            m_comm->run(CommOp::Restore, m_signId) == int(signlink::Result::TransOk))
            clearRemotePane(); // the sign's files are gone; Dir shows what is left
    });
}

void TMainForm::DisconnectClick() {
    signAction([this] {
        m_comm->run(CommOp::Disconnect, m_signId);
        // The pane is cleared whatever the sign answered.
        clearRemotePane();
    });
}

void TMainForm::SetupDateClick() {
    signAction([this] { m_comm->run(CommOp::SetDate, m_signId); });
}

void TMainForm::SetupTimeClick() {
    signAction([this] { m_comm->run(CommOp::SetTime, m_signId); });
}

// ---- dialogs -----------------------------------------------------------------------------

void TMainForm::ParaSetupClick() {
    // The dialog starts with the current port selected.
    m_setup->load(m_set.comPort);
    if (m_env.prompter->exec(*m_setup) != QDialog::Accepted)
        return;
    // Even an unchanged port is closed and reopened; the supervisor goes first because it uses the
    // port.
    m_poll.reset();
    m_comm->closePort();
    // The listing is read again; after a change of port it lists a sign on the other line.
    if (m_setup->port() != m_set.comPort) {
        // With the listing file removed, showSignListing below leaves the pane empty.
        QFile::remove(platform::resolvePath(signlink::kListingFileName, m_env.workFolder));
        clearRemotePane();
    }
    showSignListing();
    // Stored, saved and shown before the port is reopened, so openPort uses the new name.
    m_set.comPort = m_setup->port();
    saveSettings();
    refreshStatusLine();
    openPort();
}

void TMainForm::AboutClick() {
    m_env.prompter->information(this, QStringLiteral("About Sign Maintenance"),
                                QStringLiteral("Sign Maintenance\nVersion 4.3, 2002/11/04"));
}

// ---- modem -------------------------------------------------------------------------------

void TMainForm::btDialClick() {
    // Polling stops while the modem dialog runs and starts again whatever the outcome.
    if (m_poll)
        m_poll->stop();
    // Dial and Hang Up swap only when the line came up.
    if (m_modem->dial()) {
        btDial->setEnabled(false);
        btHangUp->setEnabled(true);
    }
    if (m_poll)
        m_poll->start();
}

void TMainForm::btHangUpClick() {
    if (m_poll)
        m_poll->stop();
    m_modem->hangUp();
    // The buttons go back to Dial whatever the modem answered.
    btDial->setEnabled(true);
    btHangUp->setEnabled(false);
    if (m_poll)
        m_poll->start();
}

// ---- shut-down ---------------------------------------------------------------------------

void TMainForm::FormClose() {
    // Set first, so closeEvent and the destructor do not run this again.
    m_closed = true;
    // The supervisor goes before the port it polls.
    m_poll.reset();
    m_comm->closePort();
    // A listing of this session is not shown at the next start.
    QFile::remove(platform::resolvePath(signlink::kListingFileName, m_env.workFolder));
    saveSettings();
    refreshStatusLine();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the spin box. When a key matches a shortcut of any entry in the menus, ignoring
    // the override lets the menu take it, and returning true keeps the key from the spin box; for
    // example, Ctrl+C runs COM Test instead of copying. Only actions with a menu on the menu bar
    // are searched, one level deep.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* a : menuBar()->actions())
            if (a->menu())
                for (const QAction* entry : a->menu()->actions())
                    if (!entry->shortcut().isEmpty() && entry->shortcut() == pressed) {
                        event->ignore();
                        return true;
                    }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* e) {
    if (!m_closed)
        FormClose();
    // Closing is never refused.
    e->accept();
}
