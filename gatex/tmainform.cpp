/*
 * Builds the launcher window: File, Tools and Help menus over one vertical layout of title strip,
 * button column and version strip. Each program button triggers the matching Tools action, so both
 * run the same command. Which buttons show, and the editor location, come from TRANS.INI until the
 * Setup dialog is first made and from its boxes afterwards. The layout is done on the first show
 * and again after each accepted Setup, fixing the window's size and moving it each time.
 */
#include "gatex/tmainform.h"

#include "common/settings/transini.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/toolsmenu.h"
#include "common/ui/windowfit.h"
#include "gatex/core/launcher.h"
#include "gatex/pictures.h"
#include "gatex/tsetupform.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSuiteName = QStringLiteral("Sign Suite");
const QString kVersion = QStringLiteral("Version 4.3");
constexpr int kInitialWidth = 379;
constexpr int kInitialHeight = 474;
constexpr int kTitleStripHeight = 64;
constexpr int kVersionStripHeight = 24;
constexpr int kButtonWidth = 240;

} // namespace

TMainForm::TMainForm(GatexEnv env, QWidget* parent) : QMainWindow(parent), m_env(std::move(env)) {
    // Filled in here so every later call through m_env.prompter has one, including the Setup
    // dialog's, which is given m_env.
    if (!m_env.prompter)
        m_env.prompter = &ui::defaultPrompter();
    setWindowTitle(kSuiteName);
    setObjectName(QStringLiteral("TMainForm"));
    // Minimise and close only: the window fits its buttons and is never resized by hand.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    Setup = FileMenu->addAction(QStringLiteral("Setup"));
    Setup->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    FileMenu->addSeparator();
    Exit = FileMenu->addAction(QStringLiteral("Exit"));
    Exit->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    addActions({Setup, Exit});
    // Given as a function, the Tools menu can read the location when it calls it, which follows
    // the Setup boxes once the dialog exists.
    ToolsMenu = ui::buildToolsMenu(
        this, toolswitch::Program::Gatex, *m_env.prompter, [this] { return programLocation(); },
        m_env.programFolder);
    menuBar()->addMenu(ToolsMenu);
    HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    About = HelpMenu->addAction(QStringLiteral("About ") + kSuiteName);
    connect(Setup, &QAction::triggered, this, &TMainForm::SetupClick);
    connect(Exit, &QAction::triggered, this, &QWidget::close);
    connect(About, &QAction::triggered, this, &TMainForm::AboutClick);

    auto* central = new QWidget(this);
    imTitle = new QLabel(central);
    imTitle->setFixedHeight(kTitleStripHeight);
    imTitle->setPixmap(gatex::titlePicture(QSize(kInitialWidth, kTitleStripHeight), kSuiteName));
    plButtons = new QWidget(central);
    // Watched so that each resize of the column redraws its background at the new size, in
    // eventFilter.
    plButtons->installEventFilter(this);
    lbVersion = new QLabel(kVersion, central);
    lbVersion->setFixedHeight(kVersionStripHeight);
    lbVersion->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(imTitle);
    layout->addWidget(plButtons, 1);
    layout->addWidget(lbVersion);
    setCentralWidget(central);

    // A button does what its Tools entry does: the same action, so the same command.
    const QList<QAction*> tools = toolActions();
    // Needs at least seven Tools actions; button i and Tools entry i stand for the same program
    // and share its text as label and object name.
    for (int i = 0; i < gatex::kProgramButtons; ++i) {
        auto* b = new QPushButton(tools[i]->text(), plButtons);
        b->setObjectName(tools[i]->text());
        b->setFocusPolicy(Qt::StrongFocus);
        b->resize(kButtonWidth, gatex::kButtonHeight);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        QAction* action = tools[i];
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        m_buttons[i] = b;
    }

    // At start the boxes hold what TRANS.INI says (or its defaults); nothing is written.
    // The dialog itself is made when first needed, which keeps the start quick.
    settings::TransIni ini;
    m_startFlags = ini.mainMenuFlags();
    m_startLocation = ini.graphicsEditorPath();
    resize(kInitialWidth, kInitialHeight);
}

TMainForm::~TMainForm() = default;

TSetupForm* TMainForm::setupForm() {
    if (!m_setup) {
        // Made with the start values copied in; from then on shownPrograms and programLocation
        // read its boxes, which keep what was left in them even after Cancel.
        m_setup = std::make_unique<TSetupForm>(m_env, this);
        m_setup->setFlags(m_startFlags);
        m_setup->edProgramLocation->setText(m_startLocation);
    }
    return m_setup.get();
}

settings::MainMenuFlags TMainForm::shownPrograms() const {
    return m_setup ? m_setup->flags() : m_startFlags;
}

QString TMainForm::programLocation() const {
    return m_setup ? m_setup->programLocation() : m_startLocation;
}

QList<QAction*> TMainForm::toolActions() const {
    return ToolsMenu->actions();
}

void TMainForm::showEvent(QShowEvent* e) {
    // Only the first show arranges; later show events leave the size and position as they are.
    if (!m_arranged) {
        m_arranged = true;
        arrange_buttons();
    }
    QMainWindow::showEvent(e);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plButtons && event->type() == QEvent::Resize) {
        // A pixmap brush tiles, so a picture of an old size would repeat on a larger column; it is
        // drawn again at the current size instead.
        QPalette pal = plButtons->palette();
        pal.setBrush(QPalette::Window, gatex::backgroundPicture(plButtons->size()));
        plButtons->setPalette(pal);
        plButtons->setAutoFillBackground(true);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::arrange_buttons() {
    const gatex::ButtonArrangement a =
        gatex::arrange_buttons(shownPrograms(), kTitleStripHeight, kVersionStripHeight);
    const int left = (kInitialWidth - kButtonWidth) / 2;
    for (int i = 0; i < gatex::kProgramButtons; ++i) {
        m_buttons[i]->setVisible(a.shown[i]);
        if (a.shown[i])
            m_buttons[i]->move(left, a.top[i]);
    }
    // The column keeps its height when the window is too tall for the screen: it scrolls.
    plButtons->setMinimumHeight(a.clientHeight - kTitleStripHeight - kVersionStripHeight);
    // A fixed size stops resizing by hand; the menu bar's hint is added because the client height
    // covers only the central widget.
    setFixedSize(kInitialWidth, a.clientHeight + menuBar()->sizeHint().height());
    ui::fitWindowSize(this, size());
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame's extra height is counted so the whole framed window is centred, and it is clamped
    // at 0 so it can never shrink the height.
    const int frameExtra = std::max(0, frameGeometry().height() - geometry().height());
    // On a 1040-pixel area a 540-pixel window gets an offset of 250; a window taller than the area
    // gets a negative offset.
    const int top = area.top() + gatex::centredTop(area.height(), height() + frameExtra);
    // Centred across the screen the first time; afterwards only the height moves it.
    const int windowLeft =
        m_placed ? x() : area.left() + (area.width() - frameGeometry().width()) / 2;
    m_placed = true;
    move(windowLeft, top);
}

void TMainForm::SetupClick() {
    TSetupForm& setup = *setupForm();
    setup.loadSignSize();
    // Only an accepted dialog goes on; by then btOKClick has already saved the sign size.
    if (m_env.prompter->exec(setup) != QDialog::Accepted)
        return;
    settings::TransIni ini;
    // When the flags fail to save, the path is not written either; either failure shows the one
    // warning, and the buttons are still rearranged from the dialog's boxes.
    if (ini.setMainMenuFlags(setup.flags()) != settings::WriteStatus::Ok ||
        ini.setGraphicsEditorPath(setup.programLocation()) != settings::WriteStatus::Ok)
        m_env.prompter->message(
            this, QStringLiteral("Warning..."),
            QStringLiteral("The program selection could not be saved:\n%1").arg(ini.lastError()),
            ui::Icon::Warning, ui::Button::Ok, ui::Button::Ok);
    arrange_buttons();
}

void TMainForm::AboutClick() {
    m_env.prompter->message(this, QStringLiteral("About ") + kSuiteName,
                            kSuiteName + QLatin1Char('\n') + kVersion, ui::Icon::Information,
                            ui::Button::Ok, ui::Button::Ok);
}
