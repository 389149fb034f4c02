/*
 * The Graphics Editor's main window: it builds the menus, tool panel, text toolbar, scrolling
 * canvas, floating zoom overview and status panels, and wires each control to the Editor and
 * Session it owns. Nearly every handler calls an editor method and then refresh(), which reads all
 * shown state back from the editor. Two revision counters and a RecoveryFile created at the end of
 * the constructor track unsaved canvas changes. Settings and recovery questions wait until the
 * first show. On close the canvas is written to SysCanvas.BMP, which startUp reloads on the next
 * run.
 */
#include "pixlet/tfrmmain.h"

#include "common/fonts/textrender.h"
#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/platform/recoveryfile.h"
#include "common/ui/prompter.h"
#include "common/ui/windowfit.h"
#include "pixlet/core/files.h"
#include "pixlet/tfrmcolors.h"
#include "pixlet/tfrmimgsize.h"
#include "pixlet/tfrmparam.h"
#include "pixlet/widgets.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pixlet {

namespace {

const QString kTitle = QStringLiteral("Pixlet");
// Both filters use "name|pattern" pairs joined by bars and are converted by ui::dialogFilter
// before they reach a dialog.
const QString kOpenFilter = QStringLiteral("Bitmap File|*.bmp|JPEG File|*.jpg|All Files|*.*");
const QString kSaveFilter = QStringLiteral("Bitmap File|*.bmp");
// Short captions of the tool buttons; the hints carry the names.
// A small picture of what a tool does, drawn rather than shipped.
QIcon toolIcon(Tool tool) {
    // Each icon is 20 by 20 and starts fully transparent, so only the strokes drawn below show on
    // the button.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    // This box is shared by the rectangle, ellipse, rounded, marquee and custom frame icons, so
    // those shapes line up with one another.
    const QRectF box(3, 4, 14, 12);
    switch (tool) {
    case Tool::Line:
        p.drawLine(QPointF(3, 17), QPointF(17, 3));
        break;
    case Tool::Rectangle:
        p.drawRect(box);
        break;
    case Tool::Ellipse:
        p.drawEllipse(box);
        break;
    case Tool::RoundRect:
        p.drawRoundedRect(box, 4, 4);
        break;
    case Tool::Marquee:
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(box);
        break;
    case Tool::Pencil:
        p.drawLine(QPointF(4, 16), QPointF(15, 5));
        p.drawLine(QPointF(4, 16), QPointF(3, 17));
        p.drawLine(QPointF(13, 3), QPointF(17, 7));
        break;
    case Tool::Fill:
        p.setBrush(Qt::darkGray);
        p.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(10, 3), QPointF(16, 9), QPointF(10, 15)}));
        p.drawEllipse(QPointF(16, 15), 1.5, 2);
        break;
    case Tool::Dropper:
        p.drawLine(QPointF(3, 17), QPointF(12, 8));
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(14, 6), 3, 3);
        break;
    case Tool::Eraser:
        p.setBrush(Qt::lightGray);
        p.drawRect(QRectF(4, 7, 12, 7));
        break;
    case Tool::Text:
        p.setFont(QFont(QStringLiteral("Sans"), 11, QFont::Bold));
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case Tool::Zoom:
        p.drawEllipse(QPointF(8, 8), 5, 5);
        p.setPen(QPen(Qt::black, 2.5));
        p.drawLine(QPointF(12, 12), QPointF(17, 17));
        break;
    case Tool::SignFrame:
        p.setPen(QPen(Qt::darkRed, 1.5));
        p.drawRect(QRectF(2, 6, 16, 8));
        p.fillRect(QRectF(5, 9, 10, 2), Qt::darkRed);
        break;
    case Tool::CustomFrame:
        p.setPen(QPen(Qt::darkRed, 2.5));
        p.drawRect(box);
        break;
    }
    return QIcon(pm);
}

// The fill styles: outline only, outline and fill, fill only.
QIcon styleIcon(FillStyle style) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // NoBorder drops the pen and NoFill drops the brush, so only Fill draws both an outline and a
    // gray interior.
    p.setPen(style == FillStyle::NoBorder ? QPen(Qt::NoPen) : QPen(Qt::black, 2));
    p.setBrush(style == FillStyle::NoFill ? QBrush(Qt::NoBrush) : QBrush(Qt::gray));
    p.drawRect(QRect(3, 4, 14, 12));
    return QIcon(pm);
}

// Each button is checkable and fixed in size; the caller adds it to a QButtonGroup for
// exclusivity. Pen buttons pass a narrower 21 by 22 size.
QToolButton* toolButton(const QString& text, const QString& hint, QSize size = QSize(36, 24)) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setFixedSize(size);
    return b;
}

} // namespace

// m_ownClock is created only when no clock is passed in. Members initialise in declaration order,
// so m_fontFolder is ready before m_session, and m_recovery stays null until the end of the body.
TfrmMain::TfrmMain(ui::Prompter& prompter, const QString& fontFolder, QWidget* parent,
                   platform::Clock* clock)
    : QMainWindow(parent), m_prompter(prompter),
      m_ownClock(clock ? nullptr : std::make_unique<platform::QtClock>()), m_fontFolder(fontFolder),
      m_session(
          settings::FramixIni::defaultPath(),
          DefaultPalettes::load(platform::resolvePath(QStringLiteral("ColorDef.INI"), fontFolder)),
          fontFolder) {
    setWindowTitle(QStringLiteral("Graphics Editor 4.3"));
    setObjectName(QStringLiteral("TfrmMain"));
    resize(750, 540); // the drawing area at this size gives the canvas its size
    // These callbacks let the editor beep and raise warnings through this window's prompter
    // without depending on Qt widgets itself.
    Editor::Host host;
    host.beep = [] {
        QApplication::beep();
    };
    host.warning = [this](const QString& text) {
        warn(text);
    };
    editor().setHost(host);

    // The settings are read at creation; a missing file is written with every key.
    QString error;
    if (!m_session.loadSettings(true, &error))
        warn(error);

    // The menus must be built before buildTextBar, because that connects spdUNDO to actUndo; with
    // actUndo still unset, the connection would fail and the Undo button would do nothing.
    buildMenus();
    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    outer->addWidget(buildTextBar());
    auto* body = new QHBoxLayout;
    body->addWidget(buildToolPanel());
    ScrollBox = new QScrollArea;
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setBackgroundRole(QPalette::Dark);
    Img = new CanvasView(editor());
    Img->setObjectName(QStringLiteral("Img"));
    ScrollBox->setWidget(Img);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body->addWidget(ScrollBox, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    // The overview is a child of the scroll area, so it floats over the canvas. It stays hidden
    // until refresh finds the view zoomed.
    palZoomWin = new ZoomOverview(editor(), ScrollBox);
    palZoomWin->setObjectName(QStringLiteral("palZoomWin"));
    palZoomWin->hide();

    // Widths 200, 120, 150 and 300. refresh fills panels 0 to 2 with the zoom, pointer and band
    // texts.
    for (int width : {200, 120, 150, 300}) {
        auto* label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(width);
        panels << label;
    }
    // The four panels are wider than the window: the last takes what room is left.
    panels.last()->setMinimumWidth(0);
    for (QLabel* label : panels)
        statusBar()->addWidget(label, label == panels.last() ? 1 : 0);

    // Both views report changes here, so any drawing or overview drag re-reads the whole window
    // state.
    connect(Img, &CanvasView::changed, this, &TfrmMain::refresh);
    connect(palZoomWin, &ZoomOverview::changed, this, &TfrmMain::refresh);
    // Cut and Copy are re-evaluated by this one-second poll rather than by refresh. The action
    // state can therefore lag a selection change by up to a second.
    m_cutCopyTimer = new QTimer(this);
    connect(m_cutCopyTimer, &QTimer::timeout, this, &TfrmMain::checkCutCopy);
    m_cutCopyTimer->start(1000);
    // Called once directly so Paste starts enabled if the clipboard already holds an image.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmMain::clipboardChanged);
    clipboardChanged();

    // The font list of the text toolbar: the VOR files and the system families, sorted as
    // one list.
    QStringList fontNames =
        fonts::editorFontList(m_fontFolder, m_session.settings().windowsFont == 1);
    // A stable, case-insensitive sort: names that differ only in case, such as "arial" and
    // "Arial", keep the order editorFontList gave them.
    std::stable_sort(fontNames.begin(), fontNames.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    cboFonts->addItems(fontNames);
    if (cboFonts->count() > 0)
        cboFonts->setCurrentIndex(0);
    // startUp needs the filled font list; it replaces this first-item choice with
    // fonts::initialFontIndex.
    startUp();
    ui::fitWindow(this, QSize(750, 540));

    // Created last, so every refresh during construction sees a null m_recovery and marks nothing.
    // The snapshot callback encodes the current canvas as an in-memory BMP with an empty name.
    m_recovery = std::make_unique<platform::RecoveryFile>(
        clock ? *clock : *m_ownClock, QStringLiteral("Pixlet"), [this] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            editor().canvas().save(&buffer, "BMP");
            return platform::RecoveryFile::Snapshot{QString(), bytes};
        });
    // Both counters start at the startup canvas's revision, so a freshly loaded SysCanvas.BMP is
    // not treated as an unsaved change.
    m_keptRevision = m_seenRevision = editor().revision();
}

TfrmMain::~TfrmMain() = default;

// The flag makes a second call return at once, even if the first was cut short by a declined
// offer.
void TfrmMain::startQuestions() {
    if (m_questionsAsked)
        return;
    m_questionsAsked = true;
    const QString notice = settings::correctionNotice(m_session.settings().corrected);
    if (!notice.isEmpty())
        warn(notice);
    if (!m_recovery->hasOffer())
        return;
    if (m_prompter.message(this, kTitle,
                           QStringLiteral("The Graphics Editor was not closed normally last "
                                          "time. Restore the canvas it was drawing?"),
                           ui::Icon::Question, ui::Button::Yes | ui::Button::No,
                           ui::Button::Yes) != ui::Button::Yes) {
        // Declining drops the old canvas for good; it is not offered again on the next start.
        m_recovery->discard();
        return;
    }
    // take consumes the offer; if the data then fails to decode as BMP, only a warning remains.
    const auto snapshot = m_recovery->take();
    QImage picture;
    if (snapshot)
        picture.loadFromData(snapshot->data, "BMP");
    if (picture.isNull()) {
        warn(QStringLiteral("The canvas left by the last run could not be read."));
        return;
    }
    editor().setCanvasPicture(picture);
    refresh(); // not kept anywhere but the recovery file: a write falls due
}

// The next refresh compares revisions against this value, so returning to this canvas by undo no
// longer counts as modified.
void TfrmMain::canvasKept() {
    m_keptRevision = editor().revision();
    m_recovery->markClean();
}

void TfrmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    actNew = file->addAction(QStringLiteral("&New"), this, &TfrmMain::fileNew);
    actOpen = file->addAction(QStringLiteral("&Open..."), QKeySequence(QStringLiteral("Ctrl+O")),
                              this, &TfrmMain::fileOpen);
    actSave = file->addAction(QStringLiteral("&Save..."), QKeySequence(QStringLiteral("Ctrl+S")),
                              this, &TfrmMain::fileSave);
    actLoadCanvas =
        file->addAction(QStringLiteral("&Load Canvas..."), this, &TfrmMain::fileLoadCanvas);
    actSaveCanvas =
        file->addAction(QStringLiteral("Save &Canvas..."), this, &TfrmMain::fileSaveCanvas);
    file->addSeparator();
    actSetup = file->addAction(QStringLiteral("Setup"), QKeySequence(QStringLiteral("Ctrl+P")),
                               this, &TfrmMain::fileSetup);
    actColorPallet =
        file->addAction(QStringLiteral("&Color Pallet..."), this, &TfrmMain::fileColorPallet);
    file->addSeparator();
    // Exit goes through QWidget::close, so it meets the same quit confirmation in closeEvent as
    // the title bar button.
    actExit = file->addAction(QStringLiteral("E&xit"), QKeySequence(QStringLiteral("Alt+F4")), this,
                              &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    actCut = edit->addAction(QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")), this,
                             &TfrmMain::editCut);
    actCopy = edit->addAction(QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")), this,
                              &TfrmMain::editCopy);
    actPaste = edit->addAction(QStringLiteral("&Paste"), QKeySequence(QStringLiteral("Ctrl+V")),
                               this, &TfrmMain::editPaste);
    edit->addSeparator();
    actUndo = edit->addAction(QStringLiteral("&Undo"), QKeySequence(QStringLiteral("Ctrl+Z")), this,
                              [this] {
                                  editor().undo();
                                  refresh();
                              });
    actRedo = edit->addAction(QStringLiteral("&Redo"), QKeySequence(QStringLiteral("Ctrl+R")), this,
                              [this] {
                                  editor().redo();
                                  refresh();
                              });
    // These start disabled. refresh, the one-second poll and clipboardChanged enable them as the
    // editor and clipboard allow.
    for (QAction* a : {actCut, actCopy, actPaste, actUndo, actRedo})
        a->setEnabled(false);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    // Menu items follow toolTable order. Each is keyed by int(tool) in toolItems, and refresh
    // checks the one matching the editor's current tool.
    for (const ToolInfo& t : toolTable()) {
        const int n = int(t.tool);
        if (t.tool == Tool::SignFrame) {
            // Listed without a button or a drawing of its own.
            QAction* curve = tools->addAction(QStringLiteral("C&urve"));
            curve->setEnabled(false);
        }
        QAction* a = tools->addAction(t.menu, this, [this, n] { spdTool0Click(n); });
        a->setCheckable(true);
        toolItems[n] = a;
    }

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    actAbout = help->addAction(QStringLiteral("About Graphics Editor"), this, [this] {
        m_prompter.message(this, QStringLiteral("About Graphics Editor"),
                           QStringLiteral("Graphics Editor 4.3\nPixlet, the sign suite's bitmap "
                                          "editor, version 4.3"),
                           ui::Icon::Information, ui::Button::Ok);
    });
}

// The tool buttons fill a three-column grid: the fifth tool (i = 4) lands in row 1, column 1. Each
// button's group id is its tool number, the same key used in toolButtons.
QWidget* TfrmMain::buildToolPanel() {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* toolGrid = new QGridLayout;
    toolGrid->setSpacing(1);
    m_tools = new QButtonGroup(this);
    m_tools->setExclusive(true);
    int i = 0;
    for (const ToolInfo& t : toolTable()) {
        const int n = int(t.tool);
        QToolButton* b = toolButton(t.hint, t.hint);
        b->setIcon(toolIcon(t.tool));
        b->setObjectName(QStringLiteral("spdTool%1").arg(n));
        m_tools->addButton(b, n);
        toolGrid->addWidget(b, i / 3, i % 3);
        toolButtons[n] = b;
        // Buttons and menu items both route through spdTool0Click, so either way the editor
        // decides the tool and refresh mirrors it.
        connect(b, &QToolButton::clicked, this, [this, n] { spdTool0Click(n); });
        ++i;
    }
    layout->addLayout(toolGrid);

    auto* penGrid = new QHBoxLayout;
    penGrid->setSpacing(1);
    auto* pens = new QButtonGroup(this);
    for (int width : {1, 2, 4, 6, 8}) {
        QToolButton* b =
            toolButton(QString::number(width), QStringLiteral("Pen %1").arg(width), QSize(21, 22));
        b->setObjectName(QStringLiteral("palPen%1").arg(width));
        // Pen 1 starts checked, matching startUp's setPenWidth(1). The group is exclusive by
        // default, so one pen stays checked.
        b->setChecked(width == 1);
        pens->addButton(b, width);
        penGrid->addWidget(b);
        penButtons << b;
        connect(b, &QToolButton::clicked, this, [this, width] {
            editor().setPenWidth(width);
            refresh();
        });
    }
    layout->addLayout(penGrid);

    auto* styles = new QButtonGroup(this);
    auto* styleRow = new QHBoxLayout;
    styleRow->setSpacing(1);
    NoFill = toolButton(QStringLiteral("[ ]"), QStringLiteral("Not be Filled"));
    Fill = toolButton(QStringLiteral("[#]"), QStringLiteral("Be Filled"));
    NoBorder = toolButton(QStringLiteral("#"), QStringLiteral("No Border"));
    const std::pair<QToolButton*, FillStyle> styleButtons[] = {
        {NoFill, FillStyle::NoFill}, {Fill, FillStyle::Fill}, {NoBorder, FillStyle::NoBorder}};
    for (const auto& [b, style] : styleButtons) {
        b->setIcon(styleIcon(style));
        styles->addButton(b);
        styleRow->addWidget(b);
        // Lambdas cannot capture structured bindings before C++20, so the style is copied into a
        // plain local first.
        const FillStyle s = style;
        connect(b, &QToolButton::clicked, this, [this, s] {
            editor().setFillStyle(s);
            refresh();
        });
    }
    NoFill->setChecked(true);
    layout->addLayout(styleRow);

    // The foreground square with the background square behind it, beside the swatches.
    auto* colourRow = new QHBoxLayout;
    colourRow->setSpacing(2);
    auto* colours = new QWidget;
    colours->setFixedSize(58, 44);
    // The background swatch is created first, so the foreground swatch, created later as a
    // sibling, paints over it. They overlap where x runs 24 to 34 and y runs 16 to 28.
    InnerRect = new Swatch(colours, QSize(30, 26));
    InnerRect->move(24, 16);
    InnerRect->setToolTip(QStringLiteral("Background"));
    BorderRect = new Swatch(colours, QSize(30, 26));
    BorderRect->move(4, 2);
    BorderRect->setToolTip(QStringLiteral("Foreground"));
    colourRow->addWidget(colours, 0, Qt::AlignTop);

    palColors = new QWidget;
    palColors->setObjectName(QStringLiteral("palColors"));
    auto* swatchGrid = new QGridLayout(palColors);
    swatchGrid->setSpacing(3);
    swatchGrid->setContentsMargins(4, 4, 4, 4);
    // Slots are numbered from 1 to match the S1 names and pressSwatch's numbering. With two
    // columns, slot 5 sits at row 2, column 0.
    for (int s = 1; s <= kSlots; ++s) {
        auto* sw = new Swatch(nullptr, QSize(18, 18));
        sw->setObjectName(QStringLiteral("S%1").arg(s));
        swatchGrid->addWidget(sw, (s - 1) / 2, (s - 1) % 2);
        // Only left and right presses reach the session; any other button just refreshes.
        connect(sw, &Swatch::pressed, this, [this, s](Qt::MouseButton b) {
            if (b == Qt::LeftButton || b == Qt::RightButton)
                m_session.pressSwatch(s,
                                      b == Qt::LeftButton ? MouseButton::Left : MouseButton::Right);
            refresh();
        });
        swatches << sw;
    }
    colourRow->addWidget(palColors, 0, Qt::AlignTop);
    layout->addLayout(colourRow);
    layout->addStretch();
    return panel;
}

QWidget* TfrmMain::buildTextBar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    spdUNDO = new QToolButton;
    spdUNDO->setText(QStringLiteral("&Undo"));
    spdUNDO->setObjectName(QStringLiteral("spdUNDO"));
    spdUNDO->setEnabled(false);
    // The Undo button triggers the menu action, so both share one handler and refresh enables them
    // together.
    connect(spdUNDO, &QToolButton::clicked, actUndo, &QAction::trigger);
    row->addWidget(spdUNDO);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Text Font")));
    cboFonts = new QComboBox;
    cboFonts->setObjectName(QStringLiteral("cboFonts"));
    cboFonts->setMinimumWidth(150);
    // activated fires only on a user choice, so cboFontsClick's own combo updates do not call back
    // into it.
    connect(cboFonts, &QComboBox::activated, this, &TfrmMain::cboFontsClick);
    row->addWidget(cboFonts);
    cboFontSizes = new QComboBox;
    cboFontSizes->setObjectName(QStringLiteral("cboFontSizes"));
    cboFontSizes->setMinimumWidth(50);
    // currentTextChanged also fires when the size list is refilled in code, so the editor follows
    // every change of the current size.
    connect(cboFontSizes, &QComboBox::currentTextChanged, this,
            [this](const QString& s) { editor().setTextSize(s); });
    row->addWidget(cboFontSizes);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Stroke")));
    auto* strokes = new QButtonGroup(this);
    for (int s = 1; s <= 4; ++s) {
        auto* b = new QToolButton;
        b->setText(QString::number(s));
        b->setCheckable(true);
        b->setChecked(s == 1);
        strokes->addButton(b, s);
        strokeButtons << b;
        row->addWidget(b);
        // A stroke change does not refresh; no shown control depends on it.
        connect(b, &QToolButton::clicked, this, [this, s] { editor().setStroke(s); });
    }
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("Space")));
    tbSpace = new QSlider(Qt::Horizontal);
    tbSpace->setObjectName(QStringLiteral("tbSpace"));
    // Letter spacing runs from 0 to 7 in whole steps, one tick per step.
    tbSpace->setRange(0, 7);
    tbSpace->setTickInterval(1);
    tbSpace->setTickPosition(QSlider::TicksBelow);
    tbSpace->setFixedWidth(90);
    connect(tbSpace, &QSlider::valueChanged, this, [this](int v) {
        editor().setSpace(v);
        refresh();
    });
    row->addWidget(tbSpace);
    row->addStretch();
    palZoomStatus = new QLabel(QStringLiteral("Normal"));
    palZoomStatus->setObjectName(QStringLiteral("palZoomStatus"));
    palZoomStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    palZoomStatus->setAlignment(Qt::AlignCenter);
    palZoomStatus->setFixedWidth(60);
    row->addWidget(palZoomStatus);
    return bar;
}

// The VOR margins come from the settings before any canvas exists. The swatches are coloured for
// the current colour kind before the canvas is created.
void TfrmMain::startUp() {
    const fonts::VorMargins margins{m_session.settings().tftL, m_session.settings().tftT,
                                    m_session.settings().tftR, m_session.settings().tftB};
    editor().setMargins(margins);
    applyKind();
    editor().newCanvas();
    // A canvas stored by the last normal close replaces the new blank one. An unreadable file
    // leaves the blank canvas without any warning.
    const QString stored = platform::workFilePath(QStringLiteral("SysCanvas.BMP"));
    if (QFileInfo::exists(stored)) {
        QString error;
        const QImage picture = readBitmap(stored, &error);
        if (!picture.isNull())
            editor().setCanvasPicture(picture);
    }
    editor().setPenWidth(1);
    // Marquee is the starting tool; going through spdTool0Click also checks its button and menu
    // item.
    spdTool0Click(int(Tool::Marquee));
    QStringList fontList;
    for (int i = 0; i < cboFonts->count(); ++i)
        fontList << cboFonts->itemText(i);
    cboFonts->setCurrentIndex(fonts::initialFontIndex(
        fontList, m_session.settings().windowsFont == 1, fonts::SizeListOwner::GraphicsEditor));
    // Called directly because setCurrentIndex does not emit activated, and the size list and
    // editor font must follow the chosen font.
    cboFontsClick();
    refresh();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show focuses the canvas and queues the questions.
    if (!m_started) {
        m_started = true;
        Img->setFocus();
        // A zero-delay single shot runs startQuestions once the event loop is running, after the
        // window is on screen, so its dialogs appear over a visible window.
        QTimer::singleShot(0, this, &TfrmMain::startQuestions);
    }
}

void TfrmMain::warn(const QString& text) {
    m_prompter.warning(this, kTitle, text);
}

// An empty result from the session leaves swatches and the palette action unchanged. Otherwise,
// slots at or beyond view->swatches are hidden: with 8, S1 to S8 show and S9 up stay hidden.
void TfrmMain::applyKind() {
    const auto view = m_session.applyColorKind();
    if (!view)
        return;
    for (int i = 0; i < kSlots; ++i) {
        swatches[i]->setColour(QColor::fromRgb(view->colours[std::size_t(i)]));
        swatches[i]->setVisible(i < view->swatches);
    }
    actColorPallet->setEnabled(view->palletEnabled);
}

void TfrmMain::cboFontsClick() {
    const QString name = cboFonts->currentText();
    // A negative index, from an empty list, sends an empty font name to the editor instead of
    // stale combo text.
    editor().setTextFont(cboFonts->currentIndex() < 0 ? QString() : name);
    cboFontSizes->setEnabled(true);
    cboFontSizes->clear();
    // With no font name, the size list stays empty and the editor's text size is not set.
    if (name.isEmpty())
        return;
    cboFontSizes->addItems(fonts::fontSizeList(name, fonts::SizeListOwner::GraphicsEditor));
    if (cboFontSizes->count() > 0)
        cboFontSizes->setCurrentIndex(0);
    editor().setTextSize(cboFontSizes->currentText());
}

// The int is cast back to Tool. The buttons and menu items are then checked from editor().tool(),
// so they show whatever tool the editor actually holds.
void TfrmMain::spdTool0Click(int tool) {
    editor().chooseTool(Tool(tool));
    refresh();
}

void TfrmMain::checkCutCopy() {
    const bool on = editor().cutCopyEnabled();
    actCut->setEnabled(on);
    actCopy->setEnabled(on);
}

void TfrmMain::clipboardChanged() {
    // mimeData may be null when the clipboard is empty, hence the check before hasImage.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    actPaste->setEnabled(data && data->hasImage());
}

void TfrmMain::refresh() {
    Editor& e = editor();
    const int current = int(e.tool());
    // value returns null for a tool with no button, so an unknown tool leaves the button group as
    // it is.
    if (QToolButton* b = toolButtons.value(current))
        b->setChecked(true);
    for (auto it = toolItems.begin(); it != toolItems.end(); ++it)
        it.value()->setChecked(it.key() == current);
    for (int frame : {int(Tool::SignFrame), int(Tool::CustomFrame)}) {
        toolButtons[frame]->setEnabled(e.frameToolsEnabled());
        toolItems[frame]->setEnabled(e.frameToolsEnabled());
    }
    actUndo->setEnabled(e.undoEnabled());
    spdUNDO->setEnabled(e.undoEnabled());
    actRedo->setEnabled(e.redoEnabled());
    actSave->setEnabled(e.saveFrameShown());
    BorderRect->setColour(QColor::fromRgb(e.foreground()));
    InnerRect->setColour(QColor::fromRgb(e.background()));
    palZoomStatus->setText(e.zoom().modeText());
    panels[0]->setText(e.zoom().statusText());
    panels[1]->setText(e.pointerText());
    panels[2]->setText(e.bandText());
    Img->refresh();
    // Scroll positions reset only when the view switches between zoomed and normal, not on each
    // refresh.
    if (e.zoom().zoomed() != m_wasZoomed) {
        // Each view starts at its top-left corner.
        m_wasZoomed = e.zoom().zoomed();
        ScrollBox->horizontalScrollBar()->setValue(0);
        ScrollBox->verticalScrollBar()->setValue(0);
    }
    if (e.zoom().zoomed()) {
        const QSize vp = ScrollBox->viewport()->size();
        // The overview is placed 4 pixels in from the viewport's top-right corner: a 600-wide
        // viewport and a 150-wide overview give x = 446.
        palZoomWin->move(vp.width() - palZoomWin->width() - 4, 4);
        palZoomWin->show();
        palZoomWin->raise();
        palZoomWin->refresh();
    } else {
        palZoomWin->hide();
    }
    // Each change once: a pointer that only moves writes nothing.
    if (m_recovery && e.revision() != m_keptRevision && e.revision() != m_seenRevision)
        m_recovery->markModified();
    m_seenRevision = e.revision();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (m_prompter.message(this, kTitle, QStringLiteral("Are you sure you want to quit?"),
                           ui::Icon::Question, ui::Button::Ok | ui::Button::Cancel,
                           ui::Button::Ok) != ui::Button::Ok) {
        event->ignore();
        return;
    }
    QString error;
    // This write is the canvas startUp reloads next time. On success the recovery file is closed,
    // because its copy is no longer needed.
    if (writeBitmap(editor().canvas(), platform::workFilePath(QStringLiteral("SysCanvas.BMP")),
                    &error)) {
        m_recovery->close();
    } else {
        // Not stored: the recovery file keeps the canvas for the next start.
        warn(error);
        m_recovery->writeNow();
    }
    event->accept();
}

void TfrmMain::fileNew() {
    editor().newCanvas();
    refresh();
}

void TfrmMain::openFile(const QString& path) {
    QString error;
    // The callback lets openPicture ask for a save name when it needs one. A null picture with an
    // empty error means the user cancelled, so no warning is shown.
    const QImage picture = openPicture(path, &error, nullptr, [this](const QString& proposal) {
        return m_prompter.saveFileName(this, QStringLiteral("Save As"), proposal,
                                       ui::dialogFilter(kSaveFilter), QStringLiteral("bmp"));
    });
    if (picture.isNull()) {
        if (!error.isEmpty())
            warn(error);
        return;
    }
    m_lastFolder = QFileInfo(path).absolutePath();
    // An opened file is pasted into the canvas rather than replacing it; only Load Canvas replaces
    // the canvas.
    editor().paste(picture);
    refresh();
}

void TfrmMain::fileOpen() {
    const QString path = m_prompter.openFileName(this, QStringLiteral("Open"), m_lastFolder,
                                                 ui::dialogFilter(kOpenFilter));
    if (!path.isEmpty())
        openFile(path);
}

void TfrmMain::fileSave() {
    // This repeats the action's enabled state, since refresh disables Save whenever no save frame
    // is shown.
    if (!editor().saveFrameShown())
        return;
    const QString proposal = proposeName(m_session.lastSaved);
    const QString folder = m_session.lastSaved.isEmpty()
                               ? m_lastFolder
                               : QFileInfo(m_session.lastSaved).absolutePath();
    // If either part is empty, the dialog starts at the folder alone. Otherwise, a proposal P in
    // folder /signs gives the start path /signs/P.bmp.
    const QString start = proposal.isEmpty() || folder.isEmpty()
                              ? folder
                              : folder + QLatin1Char('/') + proposal + QStringLiteral(".bmp");
    const QString path =
        m_prompter.saveFileName(this, QStringLiteral("Save As"), start,
                                ui::dialogFilter(kSaveFilter), QStringLiteral("bmp"));
    if (path.isEmpty())
        return;
    QString error;
    // Only the save frame's image is written, so the recovery state is left alone; the canvas is
    // not kept whole.
    if (!writeBitmap(editor().saveFrameImage(), path, &error)) {
        warn(error);
        return;
    }
    m_session.lastSaved = path;
}

void TfrmMain::fileLoadCanvas() {
    const QString path = m_prompter.openFileName(this, QStringLiteral("Load Canvas"), m_lastFolder,
                                                 ui::dialogFilter(kOpenFilter));
    if (path.isEmpty())
        return;
    QString error;
    const QImage picture = readBitmap(path, &error);
    if (picture.isNull()) {
        warn(error);
        return;
    }
    // The folder is remembered even if the size dialog below is cancelled.
    m_lastFolder = QFileInfo(path).absolutePath();
    TfrmImgSize dialog(picture.size(), this);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    // The size dialog's stretch choice decides how a picture of another size fits the canvas.
    editor().loadCanvas(picture, dialog.stretch());
    refresh();
}

void TfrmMain::fileSaveCanvas() {
    // A saved canvas path, when there is one, starts the dialog at that exact file; otherwise it
    // starts in the last used folder.
    const QString start = m_session.lastCanvas.isEmpty() ? m_lastFolder : m_session.lastCanvas;
    const QString path =
        m_prompter.saveFileName(this, QStringLiteral("Save Canvas"), start,
                                ui::dialogFilter(kSaveFilter), QStringLiteral("bmp"));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeBitmap(editor().canvas(), path, &error)) {
        warn(error);
        return;
    }
    m_session.lastCanvas = path;
    canvasKept();
}

void TfrmMain::fileSetup() {
    TfrmParam dialog(m_session.setupInput(), this);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    // The colour kind is read before applySetup so swatches are recoloured only when setup changed
    // it.
    const int kind = m_session.settings().colorKind;
    const QString error = m_session.applySetup(dialog.input());
    // A failed setup returns without refresh, leaving the window as it was.
    if (!error.isEmpty()) {
        warn(error);
        return;
    }
    if (m_session.settings().colorKind != kind)
        applyKind();
    refresh();
}

void TfrmMain::fileColorPallet() {
    const int kind = m_session.settings().colorKind;
    // Kinds with no supported colours do not open the palette dialog at all.
    if (supportedCount(kind) == 0)
        return;
    PaletteCodes codes{};
    for (int i = 0; i < kSlots; ++i)
        codes[std::size_t(i)] = m_session.settings().colors[std::size_t(i)];
    TfrmColors::Actions actions;
    actions.save = [this](const PaletteCodes& palette) {
        QString error;
        // The swatches are recoloured even when saving failed; the result goes back to the dialog.
        const bool ok = m_session.savePalette(palette, &error);
        if (!ok)
            warn(error);
        // Recolour the swatches; the drawing colours stay.
        const QRgb fg = editor().foreground();
        const QRgb bg = editor().background();
        applyKind();
        editor().setForeground(fg);
        editor().setBackground(bg);
        refresh();
        return ok;
    };
    // Foreground and background picks do not refresh; the refresh after the dialog closes shows
    // them.
    actions.foreground = [this](QRgb c) {
        editor().setForeground(c);
    };
    actions.background = [this](QRgb c) {
        editor().setBackground(c);
    };
    TfrmColors dialog(kind, codes, m_session.defaults(), m_prompter, actions, this);
    m_prompter.exec(dialog);
    refresh();
}

void TfrmMain::editCut() {
    // Checked again here because the action's enabled state can lag the editor by up to a second.
    if (!editor().cutCopyEnabled())
        return;
    const QImage copied = editor().cut();
    if (!copied.isNull())
        QApplication::clipboard()->setImage(copied);
    // Refreshed even when nothing was copied, since the cut may still have changed the canvas.
    refresh();
}

void TfrmMain::editCopy() {
    if (!editor().cutCopyEnabled())
        return;
    // Copy leaves the canvas unchanged, so no refresh follows.
    const QImage copied = editor().copyMarquee();
    if (!copied.isNull())
        QApplication::clipboard()->setImage(copied);
}

void TfrmMain::editPaste() {
    // Paste is enabled from the clipboard's MIME data, yet the image can still come back null;
    // nothing is pasted then.
    const QImage picture = QApplication::clipboard()->image();
    if (picture.isNull())
        return;
    editor().paste(picture);
    refresh();
}

} // namespace pixlet
