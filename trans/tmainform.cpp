#include "trans/tmainform.h"

#include "common/link/modem.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/ui/prompter.h"
#include "common/ui/textviewer.h"
#include "common/ui/toolsmenu.h"
#include "trans/core/actionrules.h"
#include "trans/core/playlistrun.h"
#include "trans/core/signlisting.h"
#include "trans/core/statusline.h"
#include "trans/dialogparts.h"
#include "trans/taboutbox.h"
#include "trans/tcommform.h"
#include "trans/tdateform.h"
#include "trans/tdimform.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStorageInfo>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kWarning = QStringLiteral("Warning....");
const QString kSignIdZero = QStringLiteral("Sign ID can't equal 0,Please change it");
const QString kMediaMask = QStringLiteral("*.SEQ;*.SCH;*.BMP;*.FLI;*.ANX;*.TXT;*.GIF");

struct FilterEntry {
    const char* text;
    const char* mask;
};
const FilterEntry kFilters[] = {
    {"Supported Media Files", "*.SEQ;*.SCH;*.BMP;*.FLI;*.ANX;*.TXT;*.GIF"},
    {"Sequence Files (*.seq)", "*.SEQ"},
    {"Schedule Files (*.sch)", "*.SCH"},
    {"ANX Files (*.anx)", "*.ANX"},
    {"BMP Files (*.bmp)", "*.BMP"},
    {"FLI Files (*.fli)", "*.FLI"},
    {"GIF Files (*.gif)", "*.GIF"},
    {"TXT Files (*.txt;*.tx2)", "*.TXT;*.TX2"},
};

QString dirTmpPath(const QString& programFolder) {
    return platform::resolvePath(QDir(programFolder).filePath(QStringLiteral("DIR.TMP")));
}

} // namespace

TMainForm::TMainForm(TransEnv env, QWidget* parent)
    : QMainWindow(parent), m_env(std::move(env)),
      m_ini(m_env.iniPath.isEmpty() ? settings::TransIni::defaultPath() : m_env.iniPath) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Sign Communication 4.3") + QStringLiteral(", ") +
                   QStringLiteral("2002/11/04"));
    if (m_env.programFolder.isEmpty())
        m_env.programFolder = platform::withTrailingSlash(platform::programFolder());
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
    m_setup->setSendFormats([this] { m_comm->run(CommOp::SetFormats); });
    m_setup->setProbePort(
        [this](const QString& port, int baud) { return m_comm->makeSerialLink(port, baud); },
        [this](signlink::Transport& port, int baud) { m_comm->setSerialRate(port, baud); });

    // FormCreate.
    loadSettings();
    m_setup->loadSignTable(m_ini.signTable());
    m_comm->configurePort(m_set.comPort, m_set.baudRate);
    // An unusable serial port is reported once, at start.
    if (m_set.commKind == 0) {
        const QString error = m_comm->probePort();
        if (!error.isEmpty())
            m_env.prompter->warning(this, QStringLiteral("Error"), error);
    }
    setLocalActions(false, false, false);
    setPopupEnabled(false);
    sbDel->setEnabled(false);
    sbGet->setEnabled(false);
    btDial->setEnabled(true);
    btHangUp->setEnabled(false);
    lbFreeSpace->clear();
    showSignListing();
    refreshStatusLine();
    placeWindow();
}

TMainForm::~TMainForm() {
    if (!m_closed)
        FormClose();
}

// ---- layout ------------------------------------------------------------------------------

void TMainForm::buildWindow() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);

    auto* top = new QHBoxLayout;
    cbLocation = new QComboBox;
    cbLocation->setMinimumWidth(220);
    btDial = new QPushButton(QStringLiteral("Dial"));
    btHangUp = new QPushButton(QStringLiteral("Hang Up"));
    btClose = new QPushButton(QStringLiteral("Close"));
    btClose->setToolTip(QStringLiteral("Close System"));
    top->addWidget(new QLabel(QStringLiteral("Location: ")));
    top->addWidget(cbLocation);
    top->addSpacing(12);
    top->addWidget(btDial);
    top->addWidget(btHangUp);
    top->addStretch();
    top->addWidget(btClose);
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
    btRun = new QPushButton(QStringLiteral("Run"));
    btLog = new QPushButton(QStringLiteral("Play Log"));
    btDir->setToolTip(QStringLiteral("Dir Sign Files"));
    btInsert->setToolTip(QStringLiteral("Insert Play"));
    btSend->setToolTip(QStringLiteral("Send File to Sign"));
    btRun->setToolTip(QStringLiteral("Run Sequence or Schedule"));
    btLog->setToolTip(QStringLiteral("Get Play Log of Sign"));
    bottom->addStretch();
    for (QPushButton* b : {btDir, btInsert, btSend, btRun, btLog}) {
        b->setMinimumWidth(96);
        bottom->addWidget(b);
    }
    bottom->addStretch();
    connect(btDir, &QPushButton::clicked, this, &TMainForm::btDirClick);
    connect(btInsert, &QPushButton::clicked, this, &TMainForm::btInsertClick);
    connect(btSend, &QPushButton::clicked, this, &TMainForm::btSendClick);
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
    auto* group = new QGroupBox(QStringLiteral(" Database "));
    DriveComboBox = new QComboBox;
    DirectoryListBox = new QListWidget;
    FileListBox = new QListWidget;
    FileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    FileListBox->installEventFilter(this);
    FilterComboBox = new QComboBox;
    for (const FilterEntry& f : kFilters)
        FilterComboBox->addItem(QLatin1String(f.text), QLatin1String(f.mask));
    m_mask = kMediaMask;
    sbRefreshLocalFile = new QPushButton(QStringLiteral("Refresh Database"));
    sbRefreshLocalFile->setToolTip(QStringLiteral("Refresh Local File List"));

    auto* lists = new QHBoxLayout;
    lists->addWidget(DirectoryListBox, 1);
    lists->addWidget(FileListBox, 1);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(DriveComboBox);
    layout->addLayout(lists, 1);
    layout->addWidget(FilterComboBox);
    layout->addWidget(sbRefreshLocalFile);

    connect(DriveComboBox, &QComboBox::activated, this,
            [this](int i) { setLocalFolder(DriveComboBox->itemData(i).toString()); });
    connect(DirectoryListBox, &QListWidget::itemActivated, this,
            &TMainForm::DirectoryListBoxActivate);
    connect(FileListBox, &QListWidget::itemSelectionChanged, this, &TMainForm::FileListBoxClick);
    connect(FileListBox, &QListWidget::itemDoubleClicked, this, &TMainForm::ViewFileClick);
    connect(FilterComboBox, &QComboBox::activated, this, [this](int i) {
        m_mask = FilterComboBox->itemData(i).toString();
        fillFiles();
        localSelectionReset();
    });
    connect(sbRefreshLocalFile, &QPushButton::clicked, this, &TMainForm::refreshLocalLists);

    PopupMenu = new QMenu(this);
    ViewFile = PopupMenu->addAction(QStringLiteral("View File"), this, &TMainForm::ViewFileClick);
    PopupMenu->addSeparator();
    CopyTo = PopupMenu->addAction(QStringLiteral("Copy To ..."), this, &TMainForm::CopyToClick);
    MoveTo = PopupMenu->addAction(QStringLiteral("Move To ..."), this, &TMainForm::MoveToClick);
    DelFile = PopupMenu->addAction(QStringLiteral("Del File"), this, &TMainForm::DelFileClick);
    connect(FileListBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(FileListBox->mapToGlobal(p)); });
    return group;
}

QWidget* TMainForm::buildRemotePane() {
    auto* group = new QGroupBox(QStringLiteral(" Remote Sign Files "));
    DirList = new QListWidget;
    DirList->setFont(listingFont());
    DirList->setSelectionMode(QAbstractItemView::MultiSelection);
    connect(DirList, &QListWidget::itemClicked, this, &TMainForm::DirListClick);

    // Glyph buttons: the hint says what each does.
    auto tool = [](const QString& text, const QString& hint, const QIcon& icon) {
        auto* b = new QToolButton;
        b->setText(text);
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setIcon(icon);
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return b;
    };
    QStyle* style = QApplication::style();
    sbDel = tool(
        QStringLiteral("Delete"), QStringLiteral("Delete Remote File"),
        QIcon::fromTheme(QStringLiteral("edit-delete"), style->standardIcon(QStyle::SP_TrashIcon)));
    sbGet = tool(QStringLiteral("Get"), QStringLiteral("Get file from remote sign"),
                 QIcon::fromTheme(QStringLiteral("document-save"),
                                  style->standardIcon(QStyle::SP_ArrowDown)));
    sbDim = tool(QStringLiteral("Dimming"), QStringLiteral("Setup Dimming"),
                 QIcon::fromTheme(QStringLiteral("display-brightness"),
                                  style->standardIcon(QStyle::SP_DesktopIcon)));
    lbFreeSpace = new QLabel;
    lbFreeSpace->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long free-space text must not widen the window beyond a small screen.
    lbFreeSpace->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbFreeSpace->setMinimumWidth(120);
    lbFreeSpace->setToolTip(QStringLiteral("Sign's disk free space"));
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
    ParaSetup = file->addAction(QStringLiteral("Setup"), QKeySequence(Qt::CTRL | Qt::Key_P), this,
                                &TMainForm::ParaSetupClick);
    ModemSetup = file->addAction(QStringLiteral("Modem Setup"), QKeySequence(Qt::CTRL | Qt::Key_M),
                                 this, &TMainForm::ModemSetupClick);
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
    const QScreen* screen = QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const bool small = screen->geometry().width() <= 640 ||
                       (screen->geometry().width() <= 800 && screen->logicalDotsPerInch() >= 120);
    if (small || avail.width() <= 800) {
        setGeometry(avail);
        setWindowState(Qt::WindowMaximized);
        return;
    }
    const QSize size(std::min(avail.width(), 900), std::min(avail.height(), 640));
    resize(size);
    move(avail.x() + (avail.width() - size.width()) / 2,
         avail.y() + (avail.height() - size.height()) / 2 - 15);
}

// ---- settings ----------------------------------------------------------------------------

void TMainForm::loadSettings() {
    m_set = m_ini.load(m_env.programFolder);
    cbLocation->clear();
    cbLocation->addItems(m_ini.locationNamesAtStart());
    cbLocation->setCurrentIndex(
        m_set.location >= 0 && m_set.location < cbLocation->count() ? m_set.location : -1);
    // A stored local folder that is gone falls back to the program folder.
    QString local = platform::resolvePath(m_set.localPath);
    if (local.isEmpty() || !QFileInfo(local).isDir())
        local = m_env.programFolder;
    setLocalFolder(local);
}

void TMainForm::saveSettings() {
    m_set.location = cbLocation->currentIndex();
    m_set.localPath = m_localFolder;
    const settings::SignTable table = m_setup->signTable();
    if (m_ini.save(m_set, table) != settings::WriteStatus::Ok)
        m_env.prompter->warning(
            this, kWarning,
            QStringLiteral("The settings could not be saved: %1").arg(m_ini.lastError()));
    const int index = cbLocation->currentIndex();
    cbLocation->clear();
    cbLocation->addItems(settings::TransIni::locationNames(table));
    cbLocation->setCurrentIndex(index < cbLocation->count() ? index : -1);
    refreshStatusLine();
}

void TMainForm::refreshStatusLine() {
    trans::LinkSummary s;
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
    const int row = settings::TransIni::findLocation(table, cbLocation->currentText());
    if (row >= 0) {
        m_set.ipAddress = table[row].ip;
        m_set.signId = settings::signIdByte(table[row].id);
    }
    refreshStatusLine();
}

bool TMainForm::checkSignId() {
    if (m_set.signId != 0)
        return true;
    m_env.prompter->warning(this, kWarning, kSignIdZero);
    return false;
}

// ---- local pane --------------------------------------------------------------------------

void TMainForm::setLocalFolder(const QString& folder) {
    m_localFolder = platform::withTrailingSlash(QDir(folder).absolutePath());
    if (m_env.followCurrentFolder)
        QDir::setCurrent(m_localFolder);
    fillDrives();
    fillFolders();
    fillFiles();
    localSelectionReset();
}

void TMainForm::refreshLocalLists() {
    fillFolders();
    fillFiles();
}

void TMainForm::fillDrives() {
    DriveComboBox->clear();
    QStringList roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QString root = v.rootPath();
        if (root == QLatin1String("/") || root.startsWith(QDir::homePath()) ||
            root.startsWith(QLatin1String("/media")) || root.startsWith(QLatin1String("/mnt")))
            roots << root;
    }
    roots << QDir::homePath();
    roots.removeDuplicates();
    roots.sort();
    // The drive of the shown folder: the longest root that holds it.
    QString best;
    for (const QString& r : roots)
        if (m_localFolder.startsWith(platform::withTrailingSlash(r)) || m_localFolder == r)
            if (r.size() > best.size())
                best = r;
    for (const QString& r : roots)
        DriveComboBox->addItem(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon), r, r);
    DriveComboBox->setCurrentIndex(DriveComboBox->findData(best));
}

void TMainForm::fillFolders() {
    DirectoryListBox->clear();
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    QDir dir(m_localFolder);
    QStringList chain;
    for (QDir d = dir;;) {
        chain.prepend(d.absolutePath());
        if (!d.cdUp())
            break;
    }
    int depth = 0;
    for (const QString& path : chain) {
        const QString name = path == QLatin1String("/") ? path : QFileInfo(path).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name);
        item->setData(Qt::UserRole, path);
        DirectoryListBox->addItem(item);
        ++depth;
    }
    DirectoryListBox->setCurrentRow(DirectoryListBox->count() - 1);
    const QStringList subs =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& s : subs) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + s);
        item->setData(Qt::UserRole, dir.filePath(s));
        DirectoryListBox->addItem(item);
    }
}

void TMainForm::fillFiles() {
    FileListBox->clear();
    QDir dir(m_localFolder);
    const QStringList masks = m_mask.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    dir.setNameFilters(masks);
    // Windows file names match their masks without regard to case.
    dir.setFilter(QDir::Files | QDir::CaseSensitive);
    QStringList names;
    for (const QString& name : QDir(m_localFolder).entryList(QDir::Files, QDir::Name)) {
        for (const QString& m : masks) {
            if (QDir::match(m, name) || QDir::match(m.toLower(), name)) {
                names << name;
                break;
            }
        }
    }
    names.sort(Qt::CaseInsensitive);
    FileListBox->addItems(names);
}

void TMainForm::DirectoryListBoxActivate(QListWidgetItem* item) {
    if (item)
        setLocalFolder(item->data(Qt::UserRole).toString());
}

void TMainForm::localSelectionReset() {
    setLocalActions(false, false, false);
    setPopupEnabled(false);
}

void TMainForm::setLocalActions(bool insertPlay, bool send, bool run) {
    btInsert->setEnabled(insertPlay);
    btSend->setEnabled(send);
    btRun->setEnabled(run);
}

void TMainForm::setPopupEnabled(bool on) {
    for (QAction* a : {ViewFile, CopyTo, MoveTo, DelFile})
        a->setEnabled(on);
}

QStringList TMainForm::selectedLocalFiles() const {
    QStringList names;
    for (int i = 0; i < FileListBox->count(); ++i)
        if (FileListBox->item(i)->isSelected())
            names << FileListBox->item(i)->text();
    return names;
}

QString TMainForm::fileUnderCursor() const {
    const QListWidgetItem* item = FileListBox->currentItem();
    if (!item)
        return QString();
    return QDir(m_localFolder).filePath(item->text());
}

void TMainForm::selectLocalFiles(const QStringList& names) {
    FileListBox->clearSelection();
    for (const QString& n : names) {
        const auto items = FileListBox->findItems(n, Qt::MatchFixedString);
        for (QListWidgetItem* item : items) {
            item->setSelected(true);
            FileListBox->setCurrentItem(item, QItemSelectionModel::Select);
        }
    }
    FileListBoxClick();
}

void TMainForm::FileListBoxClick() {
    const QStringList names = selectedLocalFiles();
    if (names.isEmpty()) {
        localSelectionReset();
        return;
    }
    setPopupEnabled(true);
    const trans::LocalActions a = trans::actionsForSelection(names);
    setLocalActions(a.insertPlay, a.sendFile, a.run);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FileListBox && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (DelFile->isEnabled())
            DelFileClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::ViewFileClick() {
    const QString path = fileUnderCursor();
    if (path.isEmpty())
        return;
    if (m_env.viewFile)
        m_env.viewFile(path);
    else
        ui::openWithDesktop(path, this);
}

void TMainForm::CopyToClick() {
    const QString source = fileUnderCursor();
    if (source.isEmpty())
        return;
    const QString target = m_env.prompter->saveFileName(this, QStringLiteral("Copy File To ...."),
                                                        source, QStringLiteral("All files (*.*)"));
    if (target.isEmpty() ||
        QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return;
    if (QFile::exists(target))
        QFile::remove(target);
    if (!QFile::copy(source, target))
        m_env.prompter->warning(
            this, kWarning, QStringLiteral("The file could not be copied to '%1'.").arg(target));
    refreshLocalLists();
}

void TMainForm::MoveToClick() {
    const QString source = fileUnderCursor();
    if (source.isEmpty())
        return;
    if (!m_env.prompter->askYesNo(this, kWarning, QStringLiteral(" Are you sure ? ")))
        return;
    const QString target = m_env.prompter->saveFileName(this, QStringLiteral("Move File To ...."),
                                                        source, QStringLiteral("All files (*.*)"));
    if (!target.isEmpty() &&
        QFileInfo(target).absoluteFilePath() != QFileInfo(source).absoluteFilePath()) {
        // Never destroy the file at the target: a move only goes to a free name.
        if (QFile::exists(target) || !QFile::rename(source, target))
            m_env.prompter->warning(
                this, kWarning, QStringLiteral("The file could not be moved to '%1'.").arg(target));
    }
    fillFiles();
    setLocalActions(false, false, false);
}

void TMainForm::DelFileClick() {
    const QStringList names = selectedLocalFiles();
    if (names.isEmpty())
        return;
    if (!m_env.prompter->askYesNo(this, kWarning, QStringLiteral(" Are you sure ? ")))
        return;
    for (const QString& n : names)
        QFile::remove(QDir(m_localFolder).filePath(n));
    fillFiles();
    setLocalActions(false, false, false);
}

// ---- remote pane -------------------------------------------------------------------------

void TMainForm::showSignListing() {
    sbDel->setEnabled(false);
    sbGet->setEnabled(false);
    DirList->clear();
    const QString path = dirTmpPath(m_env.programFolder);
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = f.readAll();
    f.close();
    const trans::SignListing listing = trans::parseSignListing(text, m_set.dirMode == 1);
    if (listing.empty) {
        QFile::remove(path);
        return;
    }
    DirList->addItems(listing.entries);
    lbFreeSpace->setText(listing.freeSpaceText);
}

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
    return m_comm->run(CommOp::SendFile, localFile, signlink::fileNameOfPath(signPath));
}

void TMainForm::btDirClick() {
    if (!checkSignId())
        return;
    m_comm->run(CommOp::Listing);
    showSignListing();
}

void TMainForm::btSendClick() {
    if (!checkSignId())
        return;
    for (const QString& name : selectedLocalFiles()) {
        const QString shortName = platform::shortName(m_localFolder, name).toUpper();
        const QString ext = shortName.mid(shortName.lastIndexOf(QLatin1Char('.')) + 1);
        if (shortName.contains(QLatin1Char('.')) &&
            (ext.contains(QLatin1String("SEQ")) || ext.contains(QLatin1String("SCH"))))
            continue; // play lists go only with Run
        sendFile(shortName, QDir(m_localFolder).filePath(name));
    }
    btDirClick();
}

void TMainForm::btInsertClick() {
    if (!checkSignId())
        return;
    const QString path = fileUnderCursor();
    if (path.isEmpty())
        return;
    const QString signPath = trans::shortUpperPath(path);
    sendFile(signPath, path);
    m_comm->run(CommOp::InsertPlay, path, signlink::fileNameOfPath(signPath));
    btDirClick();
}

void TMainForm::btRunClick() {
    if (!checkSignId())
        return;
    const QString chosen = fileUnderCursor();
    if (chosen.isEmpty())
        return;
    trans::PlayListRunHooks hooks;
    hooks.send = [this](const QString& signPath, const QString& local) {
        // A file that is gone travels under its long name and is reported as not found.
        sendFile(signPath, local.isEmpty() ? signPath : local);
    };
    hooks.warn = [this](const QString& text) {
        m_env.prompter->warning(this, kWarning, text);
    };
    switch (trans::runPlayList(chosen, m_localFolder, hooks)) {
    case trans::PlayListRunStatus::NotPlayList:
        return;
    case trans::PlayListRunStatus::RunFileError:
        m_env.prompter->warning(this, kWarning,
                                QStringLiteral(" RUN.SEQ or RUN.SCH File open error !!! "));
        return;
    case trans::PlayListRunStatus::PlayListMissing:
        m_env.prompter->warning(this, kWarning,
                                QStringLiteral(" Sequence or Schedule File open error !!! "));
        return;
    case trans::PlayListRunStatus::Done:
        break;
    }
    fillFiles();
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
    m_comm->setReceiveFolder(m_localFolder);
    for (int i = 0; i < DirList->count(); ++i) {
        if (!DirList->item(i)->isSelected())
            continue;
        m_comm->run(CommOp::GetFile, trans::signFileNameOfEntry(DirList->item(i)->text()));
        refreshLocalLists();
    }
    m_comm->setReceiveFolder(m_env.programFolder);
}

void TMainForm::sbDelClick() {
    if (!checkSignId())
        return;
    QStringList names;
    for (int i = 0; i < DirList->count(); ++i)
        if (DirList->item(i)->isSelected())
            names << trans::signFileNameOfEntry(DirList->item(i)->text());
    for (const QString& name : names) {
        if (trans::isSystemFileName(name)) {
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
        m_comm->run(CommOp::Delete, name);
    }
    btDirClick();
}

void TMainForm::sbDimClick() {
    if (!checkSignId())
        return;
    m_dim->prepare();
    if (m_env.prompter->exec(*m_dim) != QDialog::Accepted)
        return;
    m_comm->run(CommOp::SetDimming, QString(), QString(), m_dim->level());
}

void TMainForm::ReplaySignClick() {
    if (checkSignId())
        m_comm->run(CommOp::Replay);
}

void TMainForm::RestartSignClick() {
    if (!checkSignId())
        return;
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
    const QString savedPort = m_ini.comPort();
    const int savedBaud = m_ini.baudRate();
    m_setup->prepare();
    const int result = m_env.prompter->exec(*m_setup);
    if (m_setup->acquisitionFinished())
        m_comm->configurePort(m_set.comPort, m_set.baudRate);
    if (result != QDialog::Accepted || !m_setup->okApplied())
        return;
    if (m_set.baudRate != savedBaud && m_set.comPort == savedPort) {
        if (m_set.signId == 0) {
            m_env.prompter->warning(this, kWarning, kSignIdZero);
            m_set.baudRate = savedBaud;
        } else {
            // Travels at the port's old speed; the port takes the new one below.
            m_comm->run(CommOp::SetBaudRate);
        }
    }
    showSignListing();
    m_comm->configurePort(m_set.comPort, m_set.baudRate);
    saveSettings();
    if (m_set.commKind == 0 && !m_comm->modemOnLine()) {
        const QString error = m_comm->probePort();
        if (!error.isEmpty())
            m_env.prompter->warning(this, QStringLiteral("Error"), error);
    }
    cbLocationChange();
}

void TMainForm::ModemSetupClick() {
    m_modemSetup->load(m_set);
    if (m_env.prompter->exec(*m_modemSetup) != QDialog::Accepted)
        return;
    m_modemSetup->store(m_set);
    saveSettings();
}

// ---- modem -------------------------------------------------------------------------------

void TMainForm::btDialClick() {
    if (m_set.commKind == 1) {
        m_env.prompter->information(this, QString(), signlink::kRs232FirstMessage);
        return;
    }
    if (!m_modem->dial(m_ini))
        return;
    m_dialled = true;
    btDial->setEnabled(false);
    btHangUp->setEnabled(true);
    QString error;
    if (!signlink::writeModemMarker(m_env.programFolder, &error))
        m_env.prompter->warning(this, kWarning, error);
}

void TMainForm::btHangUpClick() {
    m_modem->hangUp();
    btDial->setEnabled(true);
    btHangUp->setEnabled(false);
    signlink::removeModemMarker(m_env.programFolder);
}

// ---- shut-down ---------------------------------------------------------------------------

void TMainForm::FormClose() {
    m_closed = true;
    m_comm->closePort();
    if (m_dialled)
        signlink::removeModemMarker(m_env.programFolder);
    saveSettings();
    QFile::remove(dirTmpPath(m_env.programFolder));
}

void TMainForm::closeEvent(QCloseEvent* e) {
    if (!m_closed)
        FormClose();
    m_log->hide();
    e->accept();
}
