/*
 * Runs the editor's main window. The constructor builds the widgets and menus; the first showEvent
 * schedules startUp() from the event loop, which reads the settings, opens the fonts, builds one
 * TBillEditor per frame and then restores, opens or starts a message. The message lives in m_doc
 * with its undo stack, and the screen shows its current page. Each line edit reaches the document
 * at once through the editor's edited signal, but the pause does so only in storePage(). Every
 * operation that leaves the page or saves calls storePage() first and stops when the pause is not
 * an integer. Sending passes through the SendController, which calls back beginSending() and
 * linkError(); m_sender writes the built sign text over the TCP or serial link.
 */
#include "linex/tfrmmain.h"

#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/platform/paths.h"
#include "common/platform/process.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/toolsmenu.h"
#include "common/ui/windowfit.h"
#include "linex/dialogs.h"
#include "linex/tbilleditor.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The window title and the title of every message box.
const QString kCaption = QStringLiteral("Multi-line Editor 4.3");
// Pairs of description and pattern separated by "|", turned into a dialog filter by
// ui::dialogFilter where used.
const QString kSaveFilter = QStringLiteral("Text Files(*.TXT)|*.TXT|All Files (*.*)|*.*");
// The page files are what the desktop opens; choosing X.LNX opens message X.TXT.
const QString kOpenFilter = QStringLiteral("Page Files (*.LNX)|*.LNX|") + kSaveFilter;

// Room kept between the caret and the edges of the box as the view follows it.
constexpr int kCaretMargin = 20;

// Shown when the pause box cannot be read, e.g. "'5s' is not a valid integer value".
QString notAnInteger(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

} // namespace

// The window is the SendController's host. The controller gets a TCP factory that prefers the
// environment's makeTcp and otherwise builds a TcpTransport aimed at host and port.
TfrmMain::TfrmMain(const LinexEnv& env, QWidget* parent)
    : QMainWindow(parent), m_env(env), m_prompter(*env.prompter), m_clock(*env.clock),
      m_sender(*env.clock) {
    setWindowTitle(kCaption);
    m_send = std::make_unique<linex::SendController>(
        m_clock, static_cast<linex::SendController::Host&>(*this),
        [this](const QString& host, quint16 port) {
            if (m_env.makeTcp)
                return m_env.makeTcp(host, port);
            auto t = std::make_unique<signlink::TcpTransport>();
            t->setAddress(host, port);
            return std::unique_ptr<signlink::Transport>(std::move(t));
        });
    // A change of the modified flag updates the "*File:" mark and tells the recovery file whether
    // there is unsaved work.
    m_doc.onModifiedChanged = [this](bool) {
        updateStatus();
        keepForRecovery();
    };
    // Every step (and every undo) changes what a crash would lose.
    connect(&m_doc.undoStack(), &QUndoStack::indexChanged, this, [this] { keepForRecovery(); });
    m_doc.onUndoRedo = [this](const linex::EditPlace& place) {
        showUndone(place);
    };
    // The second argument is not used; the icon is a warning or none, as fontNotFoundIsWarning
    // says for that font.
    m_renderer.setFontNotFoundHandler([this](int font, int) {
        // Never from inside a paint: the box comes from the loop.
        QTimer::singleShot(0, this, [this, font] {
            m_prompter.message(this, kCaption, QString::fromLatin1(fonts::kFontNotFound),
                               fonts::fontNotFoundIsWarning(font) ? ui::Icon::Warning
                                                                  : ui::Icon::None,
                               ui::Button::Ok);
        });
    });
    buildWindow();
    buildMenus();
    // The window is sized to partSize(): 790 wide, 550 high on a large-font screen and 510
    // otherwise.
    ui::fitWindow(this, partSize());
}

QSize TfrmMain::partSize() const {
    return QSize(790, ui::largeFontScreen(ui::screenMetrics(this)) ? 550 : 510);
}

// The callbacks capture this; cleared here, so nothing the sender does while it is torn down
// reaches a half-destroyed window.
TfrmMain::~TfrmMain() {
    m_sender.onFinished = {};
    m_sender.onProgress = {};
}

// The frame lines and their buttons depend on the settings, so they are not made here but by
// createFrames() at start-up.
void TfrmMain::buildWindow() {
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(4, 4, 4, 4);

    // Top bar.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Location"), central));
    cboSigns = new QComboBox(central);
    cboSigns->setObjectName(QStringLiteral("cboSigns"));
    cboSigns->setMinimumWidth(160);
    top->addWidget(cboSigns);
    top->addWidget(new QLabel(QStringLiteral("ID"), central));
    cboID = new QComboBox(central);
    cboID->setObjectName(QStringLiteral("cboID"));
    // Items 01 to 99 in order, so an index is the ID minus one; m_signId is read that way.
    for (int i = 1; i <= 99; ++i)
        cboID->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    top->addWidget(cboID);
    cboType = new QComboBox(central);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->addItems({QStringLiteral("TXT"), QStringLiteral("TX2")});
    top->addWidget(cboType);
    btDial = new QPushButton(QStringLiteral("Dial"), central);
    btHangUp = new QPushButton(QStringLiteral("Hang Up"), central);
    // Created hidden and not connected to anything.
    btDial->hide();
    btHangUp->hide();
    top->addWidget(btDial);
    top->addWidget(btHangUp);
    top->addStretch();
    btSend = new QPushButton(QStringLiteral("Send"), central);
    btExit = new QPushButton(QStringLiteral("Exit"), central);
    top->addWidget(btSend);
    top->addWidget(btExit);
    v->addLayout(top);

    // Attribute bar.
    auto* attrs = new QHBoxLayout;
    attrs->addWidget(new QLabel(QStringLiteral("Font Name"), central));
    cboFont = new QComboBox(central);
    // The item's position is the font number for typed characters (m_font holds the index); the
    // colour and type lists below work the same way.
    cboFont->addItems({"Cur   6x8", "Cur   8x8", "Xmi   8x16", "Xmb   8x16", "Pcb   8x16",
                       "Vor  11x16", "Curi 11x16"});
    attrs->addWidget(cboFont);
    attrs->addWidget(new QLabel(QStringLiteral("Font Color"), central));
    cboColor = new QComboBox(central);
    cboColor->addItems({"Red", "Green", "Blue", "Yellow", "White", "Black"});
    attrs->addWidget(cboColor);
    attrs->addWidget(new QLabel(QStringLiteral("Font Type"), central));
    cboKind = new QComboBox(central);
    cboKind->addItems({"Normal", "Bold", "Wide"});
    attrs->addWidget(cboKind);
    attrs->addStretch();
    v->addLayout(attrs);

    // Page list and scroll box.
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    // The label's limit is not checked here; m_doc.full() decides whether Add may go on.
    left->addWidget(new QLabel(QStringLiteral("Page List: (Max=255)"), central));
    lstPages = new QListWidget(central);
    lstPages->setObjectName(QStringLiteral("lstPages"));
    lstPages->setFixedWidth(150);
    left->addWidget(lstPages, 1);
    auto* pageButtons = new QHBoxLayout;
    spdAdd = new QPushButton(QStringLiteral("Add"), central);
    spdDel = new QPushButton(QStringLiteral("Del"), central);
    spdRen = new QPushButton(QStringLiteral("Chg"), central);
    for (QPushButton* b : {spdAdd, spdDel, spdRen}) {
        b->setFixedWidth(48);
        pageButtons->addWidget(b);
    }
    left->addLayout(pageButtons);
    body->addLayout(left);
    ScrollBox = new QScrollArea(central);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(false);
    body->addWidget(ScrollBox, 1);
    v->addLayout(body, 1);
    setCentralWidget(central);

    // Status bar.
    lblFileState = new QLabel(QStringLiteral("File:"), this);
    lblFileName = new QLabel(this);
    lblPages = new QLabel(QStringLiteral("0/0"), this);
    palSignInfo = new QLabel(this);
    statusBar()->addWidget(lblFileState);
    statusBar()->addWidget(lblFileName, 1);
    statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Pages:"), this));
    statusBar()->addPermanentWidget(lblPages);
    statusBar()->addPermanentWidget(palSignInfo);

    connect(btSend, &QPushButton::clicked, this, &TfrmMain::spdSendClick);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    connect(spdAdd, &QPushButton::clicked, this, &TfrmMain::spdAddClick);
    connect(spdDel, &QPushButton::clicked, this, &TfrmMain::spdDelClick);
    connect(spdRen, &QPushButton::clicked, this, &TfrmMain::spdRenClick);
    // itemClicked comes only from the mouse, so setCurrentRow elsewhere never calls lstPagesClick.
    connect(lstPages, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lstPagesClick(lstPages->row(item)); });
    // Each list writes its index into its member; every line editor then gets the whole triple, so
    // the next character typed in any frame uses it, and the focus returns to the line so typing
    // can go on.
    const auto attribute = [this](QComboBox* box, int* target) {
        connect(box, &QComboBox::activated, this, [this, target](int index) {
            *target = index;
            for (TBillEditor* b : m_bills)
                b->setAttributes(m_font, m_color, m_kind);
            focusCurrentEditor();
        });
    };
    attribute(cboFont, &m_font);
    attribute(cboColor, &m_color);
    attribute(cboKind, &m_kind);
    connect(cboSigns, &QComboBox::activated, this, [this] { focusCurrentEditor(); });
    for (QComboBox* box : {cboID, cboType})
        connect(box, &QComboBox::activated, this, [this] {
            // The sign type is not stored here: options() reads cboType when the text is built.
            m_signId = cboID->currentIndex() + 1;
            focusCurrentEditor();
        });
}

void TfrmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N), this,
                    &TfrmMain::miNewClick);
    file->addAction(QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                    &TfrmMain::miOpenClick);
    file->addAction(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                    &TfrmMain::miSaveClick);
    file->addAction(QStringLiteral("Save As"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                    &TfrmMain::miSaveAsClick);
    file->addAction(QStringLiteral("Setup..."), QKeySequence(Qt::CTRL | Qt::Key_P), this,
                    &TfrmMain::ParametersSetup1Click);
    file->addSeparator();
    file->addAction(QStringLiteral("&Exit"), QKeySequence(Qt::ALT | Qt::Key_F4), this,
                    &QWidget::close);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    miUndo = edit->addAction(QStringLiteral("&Undo"), this, &TfrmMain::miUndoClick);
    miUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    miRedo = edit->addAction(QStringLiteral("&Redo"), this, &TfrmMain::miRedoClick);
    miRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // The menu items follow the stack. They start disabled because the stack starts empty and
    // these signals fire only on a change.
    connect(&m_doc.undoStack(), &QUndoStack::canUndoChanged, miUndo, &QAction::setEnabled);
    connect(&m_doc.undoStack(), &QUndoStack::canRedoChanged, miRedo, &QAction::setEnabled);
    miUndo->setEnabled(false);
    miRedo->setEnabled(false);
    edit->addSeparator();
    // The line editor takes these keys itself while it has the focus; the menu reaches the
    // line last edited.
    const auto lineAction = [this, edit](const QString& text, QKeySequence::StandardKey key,
                                         void (TBillEditor::*act)()) {
        // Acts on the line that last had the focus; nothing happens while m_currentEditor is
        // outside 1 to frames().
        QAction* a = edit->addAction(text, this, [this, act] {
            if (m_currentEditor >= 1 && m_currentEditor <= frames())
                (bill(m_currentEditor)->*act)();
        });
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut); // shown in the menu, taken by the line
    };
    lineAction(QStringLiteral("Cu&t"), QKeySequence::Cut, &TBillEditor::cut);
    lineAction(QStringLiteral("&Copy"), QKeySequence::Copy, &TBillEditor::copy);
    lineAction(QStringLiteral("&Paste"), QKeySequence::Paste, &TBillEditor::paste);
    edit->addSeparator();
    // The items move the current page by one place; updateStatus() enables them only where a move
    // is possible.
    miMoveUp = edit->addAction(QStringLiteral("Move Page &Up"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up), this,
                               [this] { miMovePageClick(-1); });
    miMoveDown = edit->addAction(QStringLiteral("Move Page &Down"),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down), this,
                                 [this] { miMovePageClick(1); });
    // The graphics editor's path is looked up only when the menu needs it.
    menuBar()->addMenu(ui::buildToolsMenu(
        this, toolswitch::Program::Linex, m_prompter,
        [] { return toolswitch::graphicsEditorPath(); }, m_env.programFolder));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About Multi-line Editor"), this, [this] {
        m_prompter.information(this, QStringLiteral("About Multi-line Editor"),
                               kCaption + QStringLiteral("\n\nMulti-page text messages for the "
                                                         "sign, line by line in its own fonts."));
    });
}

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // m_started keeps later shows from running start-up again. A failed start-up sets m_closing,
    // so closeEvent accepts without asking to save.
    if (!m_started) {
        m_started = true;
        // From the loop, so the window is on screen behind the first Insert Page dialog.
        QTimer::singleShot(0, this, [this] {
            if (!startUp()) {
                m_closing = true;
                close();
            }
        });
    }
}

// Returns false only when the fonts cannot be opened. The settings come first because the frame
// count, width and height that createFrames() needs come from them.
bool TfrmMain::startUp() {
    m_started = true;
    ui::fitWindow(this, partSize(), ui::Placement::Top);
    QStringList corrected;
    // Values the loader had to correct are listed in one warning, one per line.
    m_ini.loadAtStart(m_info, m_table, &corrected);
    if (!corrected.isEmpty())
        warn(corrected.join(QLatin1Char('\n')));
    // The frame layout is fixed for the run; Setup changes to it only warn that a restart is
    // needed.
    m_frames = m_info.frames;
    m_width = m_info.width;
    m_height = m_info.height;
    m_send->setTcp(m_info.tcp != 0);
    fillSigns();
    applyPortSettings();
    // The ID shown is the ID sent.
    m_signId = linex::startSignId(m_info.signId);
    // The list index is the ID minus one.
    cboID->setCurrentIndex(m_signId - 1);
    cboType->setCurrentIndex(0);
    cboFont->setCurrentIndex(m_font);
    cboColor->setCurrentIndex(m_color);
    cboKind->setCurrentIndex(m_kind);
    QString missing;
    // missing names the font file that could not be opened; the window then closes.
    if (!m_fonts.open(m_env.programFolder, &missing)) {
        m_prompter.warning(this, kCaption,
                           QStringLiteral("Cannot open file \"%1\". The system cannot find the "
                                          "file specified.")
                               .arg(QDir(m_env.programFolder).filePath(missing)));
        return false;
    }
    createFrames();
    m_doc.setFileName(linex::newMessageName(QDir::currentPath()));
    // The snapshot is made only when the recovery file asks for it: the message's name and the
    // page-file content of its pages at that moment.
    m_recovery = std::make_unique<platform::RecoveryFile>(m_clock, QStringLiteral("Linex"), [this] {
        return platform::RecoveryFile::Snapshot{
            m_doc.message().fileName, signtext::pageFileContent(m_doc.message().pages, m_frames)};
    });
    // An earlier run's unsaved work first; else a message named on the command line is
    // opened as Open would, otherwise New.
    if (!offerRecovery()) {
        if (!m_startFile.isEmpty())
            openPath(m_startFile);
        else
            newMessage();
    }
    updateStatus();
    // Height, width and frames: a sign of three 96 x 16 frames shows "16 x 96 x 3".
    palSignInfo->setText(QStringLiteral("%1 x %2 x %3").arg(m_height).arg(m_width).arg(m_frames));
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    // Started last, once the sign list and port settings are in place.
    m_send->start();
    focusCurrentEditor();
    return true;
}

// The box is the scroll area's widget. Frame n sits at y = 35n + 5 (frame 1 at 40, frame 2 at 75),
// with its line at x = 110 and its three buttons at 20, 50 and 80 in the column. The box is 30
// pixels larger than the widest line and the lowest frame, and never smaller than 400 x 40 before
// that margin.
void TfrmMain::createFrames() {
    auto* box = new QWidget;
    // The column of alignment, function and speed buttons stays at the left edge of the
    // view when the lines, wider than the box, are scrolled sideways.
    auto* column = new QWidget(box);
    column->setObjectName(QStringLiteral("pnlFrameButtons"));
    column->setAutoFillBackground(true);
    QFont buttonFont(QStringLiteral("Times New Roman"));
    buttonFont.setPointSize(11);
    const auto label = [](QWidget* parent, const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, parent);
        l->setGeometry(x, y, w, 20);
        return l;
    };
    label(column, QStringLiteral("Agn"), 20, 12, 30);
    label(column, QStringLiteral("Fun"), 50, 12, 30);
    label(column, QStringLiteral("Spd"), 80, 12, 30);
    label(box, QStringLiteral("Pause(seconds):"), 110, 12, 100);
    // The pause box is shared by all frames of a page.
    edtPause = new QLineEdit(QStringLiteral("5"), box);
    edtPause->setObjectName(QStringLiteral("edtPause"));
    edtPause->setGeometry(215, 10, 60, 22);
    spdPreview = new QPushButton(QStringLiteral("Preview"), box);
    spdPreview->setGeometry(285, 8, 80, 26);
    connect(spdPreview, &QPushButton::clicked, this, &TfrmMain::spdPreviewClick);

    int right = 400, bottom = 40;
    for (int n = 1; n <= m_frames; ++n) {
        const int y = 35 * n + 5;
        const auto button = [&](const char* name, int x, const QString& caption) {
            auto* b = new QToolButton(column);
            // Names such as "spdAlign1", one set per frame number.
            b->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(n));
            b->setAutoRaise(true);
            b->setFont(buttonFont);
            b->setText(caption);
            b->setGeometry(x, y, 25, 20);
            return b;
        };
        spdAlign.push_back(button("spdAlign", 20, QStringLiteral("L")));
        spdFunc.push_back(button("spdFunc", 50, QStringLiteral("00")));
        spdSpeed.push_back(button("spdSpeed", 80, QStringLiteral("3")));
        connect(spdAlign.back(), &QToolButton::clicked, this, [this, n] { alignClick(n); });
        // The function and speed buttons open the same mode dialog.
        connect(spdFunc.back(), &QToolButton::clicked, this, [this, n] { modeClick(n); });
        connect(spdSpeed.back(), &QToolButton::clicked, this, [this, n] { modeClick(n); });
        auto* bill = new TBillEditor(box, n, m_width, m_height, m_renderer);
        bill->move(110, y);
        bill->setAttributes(m_font, m_color, m_kind);
        // The line is read after the edit, and the document records one step from before to after,
        // carets included.
        connect(bill, &TBillEditor::edited, this,
                [this, bill](linex::LineEditKind kind, const linex::LineStrings& before,
                             int caretBefore) {
                    linex::LineStrings after;
                    bill->line().store(after.text, after.font, after.color, after.kind);
                    m_doc.editLine(bill->tag(), before, caretBefore, after, bill->line().caret(),
                                   kind);
                });
        // Remembers the line the Edit menu and focusCurrentEditor() act on.
        connect(bill, &TBillEditor::focused, this, [this](int tag) { m_currentEditor = tag; });
        connect(bill, &TBillEditor::caretMoved, this, [this, bill](int x) {
            // Typing past the right edge of the box, or Home from there, keeps the caret in
            // view, clear of the frame buttons that stay at the left edge.
            QScrollBar* bar = ScrollBox->horizontalScrollBar();
            // Caret, visible edges and margin are in box coordinates. With the bar at 0, a
            // 600-pixel viewport and a caret at box x 700, right is 580, so the bar moves to 120.
            // With the bar at 200 and the line at 110, a caret at 160 is left of 330, so the bar
            // moves to 30.
            const int caret = bill->x() + x;
            const int left = bar->value() + bill->x();
            const int right = bar->value() + ScrollBox->viewport()->width() - kCaretMargin;
            if (caret < left + kCaretMargin)
                bar->setValue(caret - bill->x() - kCaretMargin);
            else if (caret > right)
                bar->setValue(bar->value() + caret - right);
        });
        m_bills.push_back(bill);
        right = std::max(right, 110 + bill->width());
        bottom = std::max(bottom, y + bill->height());
    }
    // The column gets the box's full height and stops at 108, just left of the lines at 110.
    box->resize(right + 30, bottom + 30);
    column->setGeometry(0, 0, 108, box->height());
    ScrollBox->setWidget(box);
    // The column moves with the scroll value, so it stays at the view's left edge; raise() keeps
    // it above the lines scrolled under it.
    connect(ScrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, column, [column](int x) {
        column->move(x, 0);
        column->raise();
    });
}

// With an empty table the list stays empty and its index is -1; spdSendClick then sends an empty
// address.
void TfrmMain::fillSigns() {
    cboSigns->clear();
    cboSigns->addItems(settings::LinexIni::selectorNames(m_table));
    if (cboSigns->count() > 0)
        cboSigns->setCurrentIndex(0);
}

// When the settings give no serial port, the warning is shown and the previous name and baud rate
// are kept.
void TfrmMain::applyPortSettings() {
    QString name;
    int baud = 0;
    if (!linex::serialPortSettings(m_info, &name, &baud)) {
        warn(QString::fromLatin1(linex::kSerialSetupError));
        return;
    }
    m_serialName = name;
    m_serialBaud = baud;
}

// The settings with the frame layout the window was built with; after Setup, m_info may hold
// another layout, but the text is built for the running one.
settings::Tsysinfo TfrmMain::runSettings() const {
    settings::Tsysinfo s = m_info;
    s.frames = std::uint8_t(m_frames);
    s.width = std::uint16_t(m_width);
    s.height = std::uint16_t(m_height);
    return s;
}

// List index 1 is TX2.
signtext::BuildOptions TfrmMain::options(const QString& fileName) const {
    return linex::buildOptions(runSettings(), m_signId, cboType->currentIndex() == 1, fileName);
}

// ---------------------------------------------------------------- the page on screen

bool TfrmMain::storePage() {
    // Without a current page there is nothing to store, and the caller may go on.
    const linex::Message& msg = m_doc.message();
    if (msg.current < 0 || msg.current >= msg.pages.size())
        return true;
    bool ok = false;
    // " 7 " gives 7; "7.5" or an empty box fails. Then the caller stops and the page is not left
    // with an unreadable pause.
    const int pause = edtPause->text().trimmed().toInt(&ok);
    if (!ok) {
        warn(notAnInteger(edtPause->text()));
        return false;
    }
    // Lines, codes and alignment reach the page record as they are edited; the pause when
    // the page is left.
    m_doc.setPause(pause);
    for (TBillEditor* b : m_bills) {
        b->line().setCaret(1);
        b->paint_proc();
    }
    return true;
}

// Puts the current page's record on screen: the pause, and for each frame the function shown with
// a leading 0 (3 as "03"), the speed, the cells with their attributes and the alignment.
void TfrmMain::showPage() {
    const linex::Message& msg = m_doc.message();
    if (msg.current < 0 || msg.current >= msg.pages.size())
        return;
    const signtext::TPageData& page = msg.pages.at(msg.current);
    edtPause->setText(QString::number(page.pause));
    for (int m = 0; m < frames(); ++m) {
        const auto i = std::size_t(m);
        spdFunc[i]->setText(QStringLiteral("0%1").arg(page.func[i]));
        spdSpeed[i]->setText(QString::number(page.speed[i]));
        TBillEditor* b = m_bills[i];
        b->line().load(page.text[i], page.font[i], page.color[i], page.kind[i]);
        spdAlign[i]->setText(QString::fromLatin1(page.align[i]));
        b->chg_alignment(page.align[i]);
    }
    // setCurrentRow emits no itemClicked, so the page is not stored again.
    lstPages->setCurrentRow(msg.current);
}

// Returns true only when a snapshot was restored. A refused offer discards the recovery data, and
// an unreadable snapshot warns; either way startUp() goes on to open or start a message.
bool TfrmMain::offerRecovery() {
    if (!m_recovery->hasOffer())
        return false;
    if (m_prompter.message(this, kCaption,
                           QStringLiteral("The Multi-line Editor was not closed normally last "
                                          "time. Restore the message it was editing?"),
                           ui::Icon::Question, ui::Button::Yes | ui::Button::No,
                           ui::Button::Yes) != ui::Button::Yes) {
        m_recovery->discard();
        return false;
    }
    const auto snapshot = m_recovery->take();
    signtext::PageFileResult r;
    // Without a snapshot, r stays empty and the warning below is shown.
    if (snapshot)
        r = signtext::readPageFileContent(snapshot->data, m_frames);
    if (r.pages.isEmpty()) {
        warn(QStringLiteral("The message left by the last run could not be read."));
        return false;
    }
    // Kept nowhere but in the recovery file: modified until saved.
    m_doc.replace(std::move(r.pages), snapshot->documentName, true);
    refreshPageList();
    showPage();
    updateStatus();
    return true;
}

// The recovery file exists only from startUp(); changes before that are not tracked.
void TfrmMain::keepForRecovery() {
    if (!m_recovery)
        return;
    if (m_doc.message().modified)
        m_recovery->markModified();
    else
        m_recovery->markClean();
}

// After an undo or redo the list, page and status are redrawn from the document, and the focus
// goes to the frame the step touched. A caret of 0 leaves the caret where loading put it.
void TfrmMain::showUndone(const linex::EditPlace& place) {
    refreshPageList();
    showPage();
    updateStatus();
    if (place.frame >= 1 && place.frame <= frames()) {
        m_currentEditor = place.frame;
        if (place.caret > 0)
            bill(place.frame)->line().setCaret(place.caret);
        focusCurrentEditor();
    }
}

// Clears the screen only; the document is not touched.
void TfrmMain::clearScreen() {
    lstPages->clear();
    edtPause->setText(QStringLiteral("0"));
    for (int m = 0; m < frames(); ++m) {
        m_bills[std::size_t(m)]->line().clear();
        spdAlign[std::size_t(m)]->setText(QStringLiteral("L"));
        m_bills[std::size_t(m)]->chg_alignment("L");
    }
}

// Rebuilds the list from the page names; a current index of -1 leaves no row selected.
void TfrmMain::refreshPageList() {
    const linex::Message& msg = m_doc.message();
    lstPages->clear();
    for (const signtext::TPageData& p : msg.pages)
        lstPages->addItem(p.name);
    if (msg.current >= 0)
        lstPages->setCurrentRow(msg.current);
}

// Pages show as "2/5" for the second of five and "0/0" with none. Move Up needs a page before the
// current one, Move Down one after it.
void TfrmMain::updateStatus() {
    const linex::Message& msg = m_doc.message();
    lblFileState->setText(msg.modified ? QStringLiteral("*File:") : QStringLiteral("File:"));
    lblFileName->setText(msg.fileName);
    lblFileName->setToolTip(msg.fileName);
    lblPages->setText(
        QStringLiteral("%1/%2").arg(msg.current < 0 ? 0 : msg.current + 1).arg(msg.pages.size()));
    miMoveUp->setEnabled(msg.current > 0);
    miMoveDown->setEnabled(msg.current >= 0 && msg.current + 1 < msg.pages.size());
}

void TfrmMain::focusCurrentEditor() {
    if (m_currentEditor >= 1 && m_currentEditor <= frames())
        bill(m_currentEditor)->setFocus();
}

// ---------------------------------------------------------------- file menu

bool TfrmMain::saveTo(const QString& fileName) {
    // The notice about how the sign will show the message comes before the write, so it appears
    // whether or not the save succeeds.
    noteContent();
    QString why;
    // On failure why holds the reason, and the message stays modified.
    if (!linex::saveMessage(m_doc.message().pages, options(fileName), &why)) {
        warn(why);
        return false;
    }
    m_doc.markSaved();
    m_corrections.clear(); // the file now holds the values in range
    updateStatus();
    return true;
}

// Returns whether the caller may go on. An unmodified message needs no question. Closing the box
// (None) counts as Cancel; Yes saves under the current name, and a failed save returns false; No
// goes on and drops the changes.
bool TfrmMain::askSave() {
    if (!m_doc.message().modified)
        return true;
    const ui::Button b = m_prompter.message(
        this, kCaption, QString::fromLatin1(linex::kSaveQuestion), ui::Icon::Information,
        ui::Button::Yes | ui::Button::No | ui::Button::Cancel, ui::Button::Yes);
    if (b == ui::Button::Cancel || b == ui::Button::None)
        return false;
    if (b == ui::Button::Yes)
        return saveTo(m_doc.message().fileName); // a failed write stops what asked
    return true;
}

// During New the dialog proposes "Page 1", and a cancel or an empty name still gives "Page 1", so
// a new message always has a page. Otherwise a cancel or an empty name adds nothing and returns
// false.
bool TfrmMain::addPageThroughDialog(bool duringNew) {
    TfrmAddPage dialog(this,
                       duringNew ? QStringLiteral("Page 1") : m_doc.message().proposedPageName());
    QString name;
    if (m_prompter.exec(dialog) == QDialog::Accepted && !dialog.pageName().isEmpty())
        name = dialog.pageName();
    else if (duringNew)
        name = QStringLiteral("Page 1");
    else
        return false;
    if (duringNew)
        m_doc.reset(m_doc.message().fileName, name); // the first page is no step to undo
    else
        m_doc.addPage(name);
    refreshPageList();
    showPage();
    return true;
}

// The document gets a fresh name from the current folder and loses the corrections of the last
// open; the first page then comes from the dialog.
void TfrmMain::newMessage() {
    m_doc.clear(linex::newMessageName(QDir::currentPath()));
    m_corrections.clear();
    clearScreen();
    addPageThroughDialog(true);
    updateStatus();
}

void TfrmMain::miNewClick() {
    // storePage() comes first, so the pause typed on screen is part of what askSave() may save.
    if (!storePage() || !askSave())
        return;
    newMessage();
}

void TfrmMain::openPath(const QString& chosen) {
    // An invalid name warns and leaves the message as it was.
    if (!linex::isValidMessageName(chosen)) {
        warn(chosen + QString::fromLatin1(linex::kNotValidName));
        return;
    }
    // The chosen file, page file or text, gives both paths: choosing X.LNX opens X.TXT.
    const linex::MessagePaths paths = linex::messagePaths(QFileInfo(chosen).absoluteFilePath());
    clearScreen();
    signtext::PageFileResult r = linex::openMessage(paths.text, m_frames);
    // No pages read: the reason is warned first, then a new message is started.
    if (r.pages.isEmpty()) {
        // Said before the new message asks for its first page.
        if (!r.error.isEmpty())
            warn(r.error);
        else if (!QFileInfo(paths.page).isFile())
            warn(QStringLiteral("The page file %1 was not found. A new message is started.")
                     .arg(QDir::toNativeSeparators(paths.page)));
        else
            warn(QStringLiteral("The page file %1 holds no pages. A new message is started.")
                     .arg(QDir::toNativeSeparators(paths.page)));
        newMessage();
        return;
    }
    m_doc.replace(std::move(r.pages), paths.text);
    // Kept until the next save, so noteContent() lists them again each time.
    m_corrections = r.corrections;
    refreshPageList();
    showPage();
    updateStatus();
    // An error with pages read is shown after the pages are on screen.
    if (!r.error.isEmpty())
        warn(r.error);
    if (!m_corrections.isEmpty())
        notify(QStringLiteral("Values of %1 outside what the editor offers were brought into "
                              "range; saving the message keeps them so:")
                   .arg(QFileInfo(paths.page).fileName()),
               m_corrections);
}

void TfrmMain::openFile(const QString& path) {
    openPath(path);
    updateStatus();
}

void TfrmMain::miOpenClick() {
    if (!storePage() || !askSave())
        return;
    const QString chosen = m_prompter.openFileName(this, QStringLiteral("Open"), QString(),
                                                   ui::dialogFilter(kOpenFilter));
    // Opening nothing leaves the message as it was, modified or not.
    if (chosen.isEmpty())
        return;
    openPath(chosen);
    updateStatus();
}

void TfrmMain::miSaveClick() {
    if (!storePage())
        return;
    saveTo(m_doc.message().fileName);
}

void TfrmMain::miSaveAsClick() {
    if (!storePage())
        return;
    // A message is two files: the question names each that exists, the page file of
    // another message under that name included.
    const QString chosen = m_prompter.saveFileName(
        this, QStringLiteral("Save As Sequence File"), QString(), ui::dialogFilter(kSaveFilter),
        QStringLiteral("txt"), [](const QString& text) {
            // A name the rule refuses writes nothing: no question before the refusal.
            if (!linex::isValidMessageName(text))
                return QStringList{};
            // Both files are returned, so the overwrite question covers the page file too.
            const linex::MessagePaths files = linex::messagePaths(text);
            return QStringList{files.text, files.page};
        });
    if (chosen.isEmpty())
        return;
    if (!linex::isValidMessageName(chosen)) {
        warn(chosen + QString::fromLatin1(linex::kNotValidName));
        return;
    }
    const linex::MessagePaths target = linex::messagePaths(QFileInfo(chosen).absoluteFilePath());
    const QString previous = m_doc.message().fileName;
    // The new name is set before saving so that name checks and status describe it; a failed save
    // puts the old name back.
    m_doc.setFileName(target.text);
    if (!saveTo(target.text))
        m_doc.setFileName(previous);
    updateStatus();
}

// ---------------------------------------------------------------- pages

void TfrmMain::spdAddClick() {
    // Checked before storePage(), so a full message does not read the pause.
    if (m_doc.message().full()) {
        warn(QString::fromLatin1(linex::kTooManyPages));
        return;
    }
    if (!storePage())
        return;
    addPageThroughDialog(false);
    updateStatus();
}

void TfrmMain::spdDelClick() {
    // When the document refuses the delete, the screen stays as it is.
    if (!storePage() || !m_doc.deletePage())
        return;
    refreshPageList();
    showPage();
    updateStatus();
}

void TfrmMain::spdRenClick() {
    // Renaming does not leave the page, so the pause is not stored; the list row is updated
    // directly instead of rebuilt.
    const int row = m_doc.message().current;
    if (row < 0)
        return;
    TfrmRenPage dialog(this, m_doc.message().pages.at(row).name);
    if (m_prompter.exec(dialog) != QDialog::Accepted || dialog.pageName().isEmpty())
        return;
    m_doc.renamePage(row, dialog.pageName());
    lstPages->item(row)->setText(dialog.pageName());
    updateStatus();
}

void TfrmMain::miMovePageClick(int by) {
    // Taken before storePage(); the document refuses a move past either end, and then nothing is
    // redrawn.
    const int from = m_doc.message().current;
    if (!storePage() || !m_doc.movePage(from, from + by))
        return;
    refreshPageList();
    showPage();
    updateStatus();
}

void TfrmMain::lstPagesClick(int row) {
    if (row < 0 || row >= m_doc.message().pages.size())
        return;
    // When the pause cannot be stored, the list goes back to the page still shown.
    if (!storePage()) {
        lstPages->setCurrentRow(m_doc.message().current);
        return;
    }
    m_doc.setCurrent(row);
    showPage();
    updateStatus();
    focusCurrentEditor();
}

void TfrmMain::alignClick(int frame) {
    QToolButton* b = spdAlign[std::size_t(frame - 1)];
    // Cycles L, C, R; any other text goes to L.
    const QString next = b->text() == QLatin1String("L")   ? QStringLiteral("C")
                         : b->text() == QLatin1String("C") ? QStringLiteral("R")
                                                           : QStringLiteral("L");
    b->setText(next);
    bill(frame)->chg_alignment(next.toLatin1());
    // The frame's codes are copied from the current page, so its function and speed are kept and
    // only the alignment changes.
    linex::FrameCodes codes = linex::MessageDocument::frameCodes(
        m_doc.message().pages.at(m_doc.message().current), frame);
    codes.align = next.toLatin1();
    m_doc.setFrameCodes(frame, codes);
}

void TfrmMain::modeClick(int frame) {
    const auto i = std::size_t(frame - 1);
    // The dialog starts from the button texts: "03" reads as 3.
    TfrmMode dialog(this, spdFunc[i]->text().toInt(), spdSpeed[i]->text().toInt());
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    spdFunc[i]->setText(QStringLiteral("0%1").arg(dialog.function()));
    spdSpeed[i]->setText(QString::number(dialog.speed()));
    linex::FrameCodes codes = linex::MessageDocument::frameCodes(
        m_doc.message().pages.at(m_doc.message().current), frame);
    codes.func = dialog.function();
    codes.speed = dialog.speed();
    m_doc.setFrameCodes(frame, codes);
}

void TfrmMain::miUndoClick() {
    // A pause typed but not yet taken is the last edit.
    if (storePage())
        m_doc.undoStack().undo();
}

void TfrmMain::miRedoClick() {
    // Redo stores the pause first, as undo does.
    if (storePage())
        m_doc.undoStack().redo();
}

// ---------------------------------------------------------------- preview, send, setup

void TfrmMain::notify(const QString& heading, const QStringList& lines) {
    // Said, not asked: the operation goes on.
    if (!m_notice) {
        // Made on first use and deleted when closed. While it is open, later notices replace its
        // text and bring it to the front.
        m_notice = new TfrmNotice(this, kCaption);
        m_notice->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_notice->setText(heading, linex::summary(lines));
    m_notice->show();
    m_notice->raise();
}

void TfrmMain::noteContent(bool withName) {
    const linex::Message& msg = m_doc.message();
    // Rebuilt on each call: the corrections from the last open, the name problem when withName is
    // true, then the content warnings for this frame count and width.
    m_lastWarnings = m_corrections;
    if (const QString problem = linex::nameProblem(msg.fileName); withName && !problem.isEmpty())
        m_lastWarnings << problem;
    m_lastWarnings << linex::contentWarnings(msg.pages, m_frames, m_width);
    if (!m_lastWarnings.isEmpty())
        notify(QStringLiteral("The sign will not show this message quite as written:"),
               m_lastWarnings);
}

void TfrmMain::spdPreviewClick() {
    if (!storePage())
        return;
    // The message is saved as RUN.TXT in the work folder. The player gets the width, the total
    // height (three frames of 16 give 48) and 0.
    const QString folder = platform::workFolder();
    QString why;
    if (!platform::ensureWorkFolder(&why)) {
        warn(why);
        return;
    }
    noteContent(false); // the player is handed RUN.TXT, whatever the message's name
    if (!linex::saveMessage(m_doc.message().pages, options(QDir(folder).filePath("RUN.TXT")),
                            &why)) {
        warn(why);
        return;
    }
    const QStringList args = {QStringLiteral("RUN.TXT"), QString::number(m_width),
                              QString::number(m_frames * m_height), QStringLiteral("0")};
    // Test hook: the start is handed over with the work folder.
    if (m_env.startPlayer) {
        m_env.startPlayer(QStringLiteral("Reelo.EXE"), args, folder);
        return;
    }
    // The player finds RUN.TXT (and, failing the program folder, its fonts) in its working
    // folder.
    const QString previous = QDir::currentPath();
    // The working folder is changed only around the start and then restored.
    QDir::setCurrent(folder);
    platform::startProgram(QStringLiteral("Reelo.EXE"), args, m_env.programFolder);
    QDir::setCurrent(previous);
}

void TfrmMain::spdSendClick() {
    if (!storePage())
        return;
    // The sign would store the message under a name with "?" in place of these characters.
    if (const QString problem = linex::nameProblem(m_doc.message().fileName); !problem.isEmpty()) {
        warn(problem);
        return;
    }
    // Warnings are shown but do not stop the send.
    noteContent();
    const int row = cboSigns->currentIndex();
    // Read again because Setup may have changed the link type.
    m_send->setTcp(m_info.tcp != 0);
    // The controller gets the number of signs and the address of the chosen row, or an empty
    // address when no row is chosen.
    m_send->requestSend(cboSigns->count(), row >= 0 ? m_table[std::size_t(row)].ip : QString());
}

void TfrmMain::warn(const QString& text) {
    m_prompter.warning(this, kCaption, text);
}

void TfrmMain::linkError(const QString& text) {
    warn(text);
}

// Builds the sign text into the send file in the settings folder, opens the progress dialog and
// starts m_sender on the link. A failed write ends the send through the controller, so it is not
// left waiting.
void TfrmMain::beginSending() {
    const QString path = platform::settingsFilePath(QString::fromLatin1(linex::kSendMsgName));
    QString why;
    platform::ensureSettingsFolder();
    if (!linex::writeSendMsg(
            path, signtext::buildSignText(m_doc.message().pages, options(m_doc.message().fileName)),
            &why)) {
        warn(why);
        m_send->sendingEnded();
        return;
    }
    auto* dialog = new TfrmSending(this, path);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_sending = dialog;
    // The controller's TCP link by default; a serial send replaces it with the port opened below.
    signlink::Transport* link = m_send->tcpLink();
    const bool serial = !m_send->tcp();
    connect(dialog, &QDialog::rejected, this, [this] {
        // Cancel: the record under way is finished, then the link is closed.
        if (m_sender.running())
            m_sender.requestStop();
        else
            endSending(false);
    });
    dialog->open();
    if (serial) {
        // Test hook first; without it, or when it gives nothing, the real serial port is built.
        m_serial = m_env.makeSerial ? m_env.makeSerial(m_serialName, m_serialBaud) : nullptr;
        if (!m_serial) {
            auto port = std::make_unique<signlink::SerialTransport>();
            port->setPortName(m_serialName);
            port->setBaudRate(m_serialBaud);
            m_serial = std::move(port);
        }
        if (!m_serial->open()) {
            // No send; the dialog stays until Cancel.
            warn(m_serial->errorString());
            return;
        }
        link = m_serial.get();
    }
    m_sender.onProgress = [this](qint64 done, qint64 total) {
        // Progress is shown only while the dialog exists.
        if (m_sending)
            m_sending->setProgress(done, total, m_sender.recordsLeft());
    };
    m_sender.onFinished = [this](const linex::MessageSender::Result& r) {
        if (!r.error.isEmpty())
            warn(r.error);
        if (!m_sending) {
            endSending(r.ok());
            return;
        }
        // With the dialog open, the end comes 100 ms later. Its connections to the window are cut
        // first, so closing it runs none of the window's handlers, and then endSending() is
        // called.
        m_clock.callAfter(100, [this, ok = r.ok()] {
            if (m_sending) {
                m_sending->disconnect(this);
                m_sending->accept();
            }
            endSending(ok);
        });
    };
    // link points to the controller's TCP link or to m_serial, which stays open until
    // endSending().
    m_sender.start(path, *link);
}

// The result is not used; a serial port is closed and the controller is told the send is over.
void TfrmMain::endSending(bool) {
    if (m_serial)
        m_serial->close();
    m_send->sendingEnded();
}

void TfrmMain::ParametersSetup1Click() {
    // The screen-change warning comes even when the dialog is cancelled. On OK the table and
    // settings are taken, the sign ID shown is kept, and all is saved; the port and link type are
    // applied again.
    TfrmParam dialog(this, m_prompter, m_info, m_table);
    const int result = m_prompter.exec(dialog);
    if (dialog.screenChanged())
        warn(QStringLiteral("Screen setup parameters had been modified. You must reload system to "
                            "validate the changes!"));
    if (result != QDialog::Accepted)
        return;
    m_table = dialog.table();
    fillSigns();
    m_info = dialog.info();
    m_info.signId = m_signId;
    if (m_ini.save(m_info, m_table) != settings::WriteStatus::Ok)
        warn(m_ini.lastError());
    applyPortSettings();
    m_send->setTcp(m_info.tcp != 0);
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    // When start-up failed or never ran, the window closes without questions.
    if (m_closing || !m_started) {
        e->accept();
        return;
    }
    // What is on screen belongs to the message before the question is asked.
    if (!storePage() || !askSave()) {
        e->ignore();
        return;
    }
    // The ID on screen is written to the settings for the next start.
    m_info.signId = cboID->currentIndex() + 1;
    if (m_ini.save(m_info, m_table) != settings::WriteStatus::Ok)
        warn(m_ini.lastError());
    // A running send is asked to stop; the window still closes.
    if (m_sender.running())
        m_sender.requestStop();
    // Saved or let go on purpose: nothing to offer at the next start.
    if (m_recovery)
        m_recovery->close();
    e->accept();
}
