/*
 * Builds and runs the message editor's main window: a source-file list on the left, frame commands
 * in the middle, and the text controls, a zoomable sign panel and the frame controls on the right.
 * Every edit goes through m_editor and the core operation functions, and afterwards the window
 * re-reads the editor through showFrame, updateEnabling and updateStatus. SignPanel draws the
 * picture that refreshPanel renders and reports mouse positions, in sign pixels, back to
 * panelPress, panelDrag and panelRelease. m_filling marks the times when the window itself writes
 * its controls, so their change signals are not fed back into the message. Settings load in
 * startUp on first show and are written on close and after Setup.
 */
#include "framix/tfrmmain.h"

#include "common/fonts/fontsettings.h"
#include "common/fonts/textrender.h"
#include "common/platform/paths.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/toolsmenu.h"
#include "common/ui/windowfit.h"
#include "framix/core/operations.h"
#include "framix/core/panel.h"
#include "framix/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace framix {

namespace {

// Row height of the source list. kNameColumn works out to 30*2+8 = 68 pixels, where the file name
// starts. That is right of the thumbnail, which spans x 2..52, and right of the divider at
// kLineColumn 60.
constexpr int kEntryHeight = 30;
constexpr QSize kThumbnail(50, 28);
constexpr int kNameColumn = kEntryHeight * 2 + 8;
constexpr int kLineColumn = 60;

// A colour square: the colour, and its caption in black or white, whichever shows on it.
QString colourStyle(QRgb c) {
    // The caption colour depends on qGray, which weights red, green and blue as 11:16:5 out of 32.
    // Pure blue (0,0,255) gives 255*5/32 = 39, below 128, so its caption is white. Yellow gives
    // 215, so its caption is black.
    return QStringLiteral("background-color: %1; color: %2;")
        .arg(QColor(c).name(), qGray(c) < 128 ? QStringLiteral("white") : QStringLiteral("black"));
}

} // namespace

// The sign panel: the sign's picture Z times enlarged, the frame picture outlined.
class SignPanel : public QWidget {
public:
    // m_owner receives the mouse events converted to sign coordinates.
    explicit SignPanel(TfrmMain* owner) : QWidget(owner), m_owner(owner) {
        setObjectName(QStringLiteral("SignPanel"));
    }
    // New picture; only area (screen pixels) needs repainting when given.
    void setPicture(const QImage& image, int zoom, const QRect& outline, const QRect& area = {}) {
        // The widget must be exactly the zoomed picture's size. For example, a 96x16 sign at zoom
        // 4 needs 384x64, and any other size counts as a change and forces a full repaint.
        const bool sizeChanged = image.size() * zoom != size();
        // Only a pointer is kept, so the caller's image must outlive this panel and must not be
        // reallocated without a new setPicture. refreshPanel keeps it in m_panelImage.
        m_image = &image; // the window's own picture, redrawn in place
        m_zoom = zoom;
        const QRect oldOutline = m_outline;
        m_outline = outline;
        if (sizeChanged)
            setFixedSize(image.size() * zoom);
        // With no area given, or after a resize, everything repaints. Otherwise only the given
        // area repaints, plus the old and new outline rectangles when the outline moved, so the
        // old lines are erased and the new ones drawn.
        if (area.isEmpty() || sizeChanged) {
            update();
        } else {
            update(area);
            if (oldOutline != outline) {
                update(movedArea(oldOutline, oldOutline, zoom));
                update(movedArea(outline, outline, zoom));
            }
        }
    }

protected:
    // Only the dirty rectangle is passed to paintPanel, so a large zoomed sign costs only its
    // exposed part.
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        if (m_image)
            paintPanel(p, *m_image, m_zoom, m_outline, e->rect());
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Integer division turns widget pixels into sign pixels. For example, x 9 at zoom 4
        // becomes sign column 2, and all four screen pixels of a sign pixel map to it.
        if (e->button() == Qt::LeftButton)
            m_owner->panelPress(e->position().toPoint() / m_zoom);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // buttons() is the set of buttons held, not the one that changed, so a move reports a drag
        // only while the left button is down.
        if (e->buttons() & Qt::LeftButton)
            m_owner->panelDrag(e->position().toPoint() / m_zoom);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_owner->panelRelease();
    }

private:
    TfrmMain* m_owner;
    // Null until the first setPicture; until then paintEvent draws nothing.
    const QImage* m_image = nullptr;
    int m_zoom = 1;
    QRect m_outline;
};

namespace {

// Source list entries: thumbnail (BMP, JPG, ".TEX"), a line, the file name.
class SourceDelegate : public QStyledItemDelegate {
public:
    // The cache belongs to the window (m_thumbnails). btRefreshClick clears it, so files are
    // decoded again after a refresh.
    SourceDelegate(QHash<QString, QImage>& cache, QObject* parent)
        : QStyledItemDelegate(parent), m_cache(cache) {}
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // Widens the default hint by the thumbnail and divider columns, and fixes each row at 30
        // pixels.
        return {QStyledItemDelegate::sizeHint(o, i).width() + kNameColumn, kEntryHeight};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        p->save();
        if (o.state & QStyle::State_Selected)
            p->fillRect(o.rect, o.palette.highlight());
        const QString path = i.data(Qt::UserRole).toString();
        const QString ext = QFileInfo(path).suffix().toLower();
        const QRect thumb(o.rect.topLeft() + QPoint(2, 2), kThumbnail);
        // Only still pictures and .tex files get a thumbnail. Every other kind shows just the
        // divider line and the name.
        if (isStillPicture(sourceKind(path)) || ext == QLatin1String("tex")) {
            // Each picture is decoded once until the list is refreshed.
            auto it = m_cache.find(path);
            if (it == m_cache.end()) {
                const QImage image = thumbnailPicture(path);
                // A picture that fails to decode is cached as a null image, so it is not decoded
                // again on each repaint and is drawn as "INVALID". Good pictures are squeezed to
                // 50x28 regardless of their aspect ratio.
                it = m_cache.insert(path, image.isNull()
                                              ? QImage()
                                              : image.scaled(kThumbnail, Qt::IgnoreAspectRatio,
                                                             Qt::FastTransformation));
            }
            if (it->isNull())
                p->drawText(thumb, Qt::AlignCenter, QStringLiteral("INVALID"));
            else
                p->drawImage(thumb, *it);
        }
        // The pen follows the selection state, so the divider and the name stay readable on the
        // highlight fill.
        p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                   : QPalette::Text));
        p->drawLine(o.rect.left() + kLineColumn, o.rect.top(), o.rect.left() + kLineColumn,
                    o.rect.bottom());
        p->drawText(o.rect.adjusted(kNameColumn, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    i.data(Qt::DisplayRole).toString());
        // Restores the painter state saved at the top, since the pen was changed for this entry.
        p->restore();
    }

private:
    QHash<QString, QImage>& m_cache;
};

QPushButton* makeButton(QWidget* parent, const QString& caption, const QString& name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* readOnlyEdit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    // The frame geometry fields only display values; they change through dragging, not typing.
    e->setMaximumWidth(56);
    return e;
}

} // namespace

// Every question and dialog goes through m_prompter. The environment may supply one; otherwise the
// default prompter is used.
TfrmMain::TfrmMain(FramixEnv env, QWidget* parent)
    : QMainWindow(parent), m_env(std::move(env)),
      m_prompter(m_env.prompter ? *m_env.prompter : ui::defaultPrompter()) {
    setWindowTitle(QStringLiteral("Message Editor 4.3"));
    // The renderer starts with default margins; startUp replaces them with the margins from the
    // settings.
    m_renderer = std::make_unique<TextRenderer>(m_env.programFolder, fonts::VorMargins{});
    buildWindow();
    buildMenus();
    // A large-font 800-pixel screen gets the taller layout; the window opens at the top.
    const bool large = ui::largeFontScreen(ui::screenMetrics(this));
    ui::fitWindow(this, large ? QSize(755, 550) : QSize(750, 517), ui::Placement::Top);
    auto* clock = new QTimer(this);
    // Ticks every second and shows the time as HH:MM:SS, each field zero-padded to two digits.
    connect(clock, &QTimer::timeout, this, [this] {
        const QTime t = QTime::currentTime();
        sbClock->setText(QString::asprintf("%2.2d:%2.2d:%2.2d", t.hour(), t.minute(), t.second()));
    });
    clock->start(1000);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::buildWindow() {
    auto* central = new QWidget(this);
    setCentralWidget(central);

    // Left column: the source list.
    cbFilter = new QComboBox(central);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbFilter->addItems(sourceFilterNames());
    lbSource = new QListWidget(central);
    lbSource->setObjectName(QStringLiteral("lbSource"));
    // The delegate fills and reads m_thumbnails. It is parented to the list so it lives as long as
    // the list.
    lbSource->setItemDelegate(new SourceDelegate(m_thumbnails, lbSource));
    // Lets eventFilter catch the Delete key, which deletes the selected source file.
    lbSource->installEventFilter(this);
    lbDirectory = new QLabel(central);
    lbDirectory->setObjectName(QStringLiteral("lbDirectory"));
    lbDirectory->setWordWrap(true);
    auto* btDatabase =
        makeButton(central, QStringLiteral("DATABASE"), QStringLiteral("btDatabase"));
    auto* bt1 = makeButton(central, QStringLiteral("1"), QStringLiteral("btDir1"));
    auto* bt2 = makeButton(central, QStringLiteral("2"), QStringLiteral("btDir2"));
    auto* bt3 = makeButton(central, QStringLiteral("3"), QStringLiteral("btDir3"));
    lbSize = new QLabel(central);
    lbSize->setObjectName(QStringLiteral("lbSize"));
    auto* btPreview = makeButton(central, QStringLiteral("Preview"), QStringLiteral("btPreview"));
    auto* btRefresh = makeButton(central, QStringLiteral("Refresh"), QStringLiteral("btRefresh"));
    auto* left = new QVBoxLayout;
    left->addWidget(cbFilter);
    left->addWidget(lbSource, 1);
    left->addWidget(lbDirectory);
    // "DATABASE" above the speed folders: the column stays narrow, so the text row and
    // the frame row keep room on a 750-pixel window.
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(btDatabase);
    dirRow->addStretch();
    left->addLayout(dirRow);
    auto* speedRow = new QHBoxLayout;
    for (QPushButton* b : {bt1, bt2, bt3}) {
        b->setMaximumWidth(28);
        speedRow->addWidget(b);
    }
    speedRow->addStretch();
    left->addLayout(speedRow);
    left->addWidget(lbSize);
    auto* prevRow = new QHBoxLayout;
    prevRow->addWidget(btPreview);
    prevRow->addWidget(btRefresh);
    left->addLayout(prevRow);

    // Middle column: the frame commands.
    btInsert = makeButton(central, QStringLiteral("Insert"), QStringLiteral("btInsert"));
    btReplace = makeButton(central, QStringLiteral("Replace"), QStringLiteral("btReplace"));
    btDelete = makeButton(central, QStringLiteral("Delete"), QStringLiteral("btDelete"));
    btBlank = makeButton(central, QStringLiteral("Blank"), QStringLiteral("btBlank"));
    btTravel = makeButton(central, QStringLiteral("Travel"), QStringLiteral("btTravel"));
    auto* middle = new QVBoxLayout;
    for (QPushButton* b : {btInsert, btReplace, btDelete, btBlank, btTravel})
        middle->addWidget(b);
    middle->addStretch();

    // Text row.
    btText = makeButton(central, QStringLiteral("TEXT"), QStringLiteral("btText"));
    edContent = new QLineEdit(central);
    edContent->setObjectName(QStringLiteral("edContent"));
    edContent->installEventFilter(this); // Ctrl+Z is the message's undo here too
    cbFont = new QComboBox(central);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    cbSize = new QComboBox(central);
    cbSize->setObjectName(QStringLiteral("cbSize"));
    btF = makeButton(central, QStringLiteral("F"), QStringLiteral("btF"));
    btB = makeButton(central, QStringLiteral("B"), QStringLiteral("btB"));
    for (QPushButton* b : {btF, btB})
        b->setFixedWidth(28);
    // The F and B squares show the text and background colours that the next text, or the selected
    // text, receives.
    btF->setStyleSheet(colourStyle(m_textColour));
    btB->setStyleSheet(colourStyle(m_backColour));
    btDelText = makeButton(central, QStringLiteral("Del"), QStringLiteral("btDelText"));
    btDelAll = makeButton(central, QStringLiteral("Del All"), QStringLiteral("btDelAll"));
    edTextX = new QLineEdit(central);
    edTextX->setObjectName(QStringLiteral("edTextX"));
    edTextY = new QLineEdit(central);
    edTextY->setObjectName(QStringLiteral("edTextY"));
    for (QLineEdit* e : {edTextX, edTextY})
        e->setMaximumWidth(44);
    btUpdate = makeButton(central, QStringLiteral("Update"), QStringLiteral("btUpdate"));
    btTravelSpeed =
        makeButton(central, QStringLiteral("Travel(C)"), QStringLiteral("btTravelSpeed"));
    btTravelSpeed->setFlat(true);
    auto* btZoomOut = makeButton(central, QStringLiteral("-"), QStringLiteral("btZoomOut"));
    auto* btZoomIn = makeButton(central, QStringLiteral("+"), QStringLiteral("btZoomIn"));
    for (QPushButton* b : {btZoomOut, btZoomIn})
        b->setFixedWidth(24);
    lbZoom = new QLabel(central);
    lbZoom->setObjectName(QStringLiteral("lbZoom"));
    auto* textRow1 = new QHBoxLayout;
    textRow1->addWidget(btText);
    textRow1->addWidget(edContent, 1);
    textRow1->addWidget(cbFont);
    textRow1->addWidget(cbSize);
    textRow1->addWidget(btF);
    textRow1->addWidget(btB);
    auto* textRow2 = new QHBoxLayout;
    textRow2->addWidget(btDelText);
    textRow2->addWidget(btDelAll);
    textRow2->addWidget(new QLabel(QStringLiteral("X"), central));
    textRow2->addWidget(edTextX);
    textRow2->addWidget(new QLabel(QStringLiteral("Y"), central));
    textRow2->addWidget(edTextY);
    textRow2->addWidget(btUpdate);
    textRow2->addWidget(btTravelSpeed);
    textRow2->addStretch();
    textRow2->addWidget(btZoomOut);
    textRow2->addWidget(lbZoom);
    textRow2->addWidget(btZoomIn);

    // The sign panel.
    m_panel = new SignPanel(this);
    m_panelScroll = new QScrollArea(central);
    m_panelScroll->setWidget(m_panel);
    m_panelScroll->setAlignment(Qt::AlignCenter);
    m_panelScroll->setBackgroundRole(QPalette::Dark);

    // Frame row.
    edX = readOnlyEdit(central, QStringLiteral("edX"));
    edY = readOnlyEdit(central, QStringLiteral("edY"));
    edW = readOnlyEdit(central, QStringLiteral("edW"));
    edH = readOnlyEdit(central, QStringLiteral("edH"));
    btGoto = makeButton(central, QStringLiteral("Go-To: ---, Loop: -"), QStringLiteral("btGoto"));
    btBackground =
        makeButton(central, QStringLiteral("Background: 000"), QStringLiteral("btBackground"));
    btFunctions = makeButton(central, QStringLiteral("Functions"), QStringLiteral("btFunctions"));
    lbFunctions = new QLabel(central);
    lbFunctions->setObjectName(QStringLiteral("lbFunctions"));
    lbSpeed = new QLabel(central);
    lbSpeed->setObjectName(QStringLiteral("lbSpeed"));
    btRunPreview =
        makeButton(central, QStringLiteral("RUN PREVIEW"), QStringLiteral("btRunPreview"));
    btPrev = makeButton(central, QStringLiteral("<"), QStringLiteral("btPrev"));
    btNext = makeButton(central, QStringLiteral(">"), QStringLiteral("btNext"));
    for (QPushButton* b : {btPrev, btNext})
        b->setFixedWidth(28);
    cbFrames = new QComboBox(central);
    cbFrames->setObjectName(QStringLiteral("cbFrames"));
    cbFrames->setMinimumWidth(64);
    lbPosition = new QLabel(QStringLiteral("0/0"), central);
    lbPosition->setObjectName(QStringLiteral("lbPosition"));
    pbProgress = new QProgressBar(central);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(true);
    pbProgress->setValue(0);
    // The bar shows no text until showProgress writes "done/total".
    pbProgress->setFormat(QString());
    auto* frameRow1 = new QHBoxLayout;
    // Pairs each caption with its read-only field, in the order X, Y, Width, Height.
    for (auto [caption, e] : {std::pair{"X", edX}, {"Y", edY}, {"Width", edW}, {"Height", edH}}) {
        frameRow1->addWidget(new QLabel(QString::fromLatin1(caption), central));
        frameRow1->addWidget(e);
    }
    frameRow1->addWidget(btGoto);
    frameRow1->addStretch();
    // The background button stands in the second row, so both rows fit a 750-pixel window.
    auto* frameRow2 = new QHBoxLayout;
    frameRow2->addWidget(btFunctions);
    frameRow2->addWidget(lbFunctions);
    frameRow2->addWidget(lbSpeed);
    frameRow2->addStretch();
    frameRow2->addWidget(btBackground);
    frameRow2->addWidget(btRunPreview);
    frameRow2->addWidget(btPrev);
    frameRow2->addWidget(cbFrames);
    frameRow2->addWidget(btNext);
    frameRow2->addWidget(lbPosition);
    auto* right = new QVBoxLayout;
    right->addLayout(textRow1);
    right->addLayout(textRow2);
    right->addWidget(m_panelScroll, 1);
    right->addLayout(frameRow1);
    right->addLayout(frameRow2);
    right->addWidget(pbProgress);

    ui::compactButtons({btDatabase, btPreview, btRefresh, btInsert, btReplace, btDelete, btBlank,
                        btTravel, btText, btDelText, btDelAll, btUpdate, btTravelSpeed,
                        btFunctions});
    // The boxes may be narrower than their longest entries (a font family's name can be
    // long), so the text edit keeps its room.
    for (auto [box, length] : {std::pair{cbFilter, 8}, {cbFont, 12}, {cbSize, 3}, {cbFrames, 3}}) {
        // Minimum widths are counted in characters: 8 for the filter, 12 for the font, 3 for the
        // size and 3 for the frame number.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(length);
    }

    // Rows of many small controls stand closer than the style's spacing.
    for (QHBoxLayout* row : {textRow1, textRow2, frameRow1, frameRow2})
        row->setSpacing(4);
    // The stretch factors 2:0:6 give the left column a quarter of the spare width, the right
    // column the rest, and the button column its natural width.
    auto* grid = new QHBoxLayout(central);
    grid->addLayout(left, 2);
    grid->addLayout(middle, 0);
    grid->addLayout(right, 6);

    sbFile = new QLabel(statusBar());
    sbModified = new QLabel(statusBar());
    sbSign = new QLabel(statusBar());
    sbClock = new QLabel(statusBar());
    // A long path must not widen the window; the whole path is its hint.
    sbFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(sbFile, 1);
    statusBar()->addWidget(sbModified);
    statusBar()->addWidget(sbSign);
    statusBar()->addWidget(sbClock);

    // A different filter re-reads the folder with the new masks.
    connect(cbFilter, &QComboBox::currentIndexChanged, this, [this] { btRefreshClick(); });
    connect(lbSource, &QListWidget::currentRowChanged, this, [this] { sourceSelected(); });
    connect(btDatabase, &QPushButton::clicked, this, [this] { btDatabaseClick(); });
    connect(bt1, &QPushButton::clicked, this, [this] { btSpeedDirClick(1); });
    connect(bt2, &QPushButton::clicked, this, [this] { btSpeedDirClick(2); });
    connect(bt3, &QPushButton::clicked, this, [this] { btSpeedDirClick(3); });
    connect(btPreview, &QPushButton::clicked, this, [this] { btPreviewClick(); });
    connect(btRefresh, &QPushButton::clicked, this, [this] { btRefreshClick(); });
    connect(btInsert, &QPushButton::clicked, this, [this] { btInsertClick(); });
    connect(btReplace, &QPushButton::clicked, this, [this] { btReplaceClick(); });
    connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
    connect(btBlank, &QPushButton::clicked, this, [this] { btBlankClick(); });
    connect(btTravel, &QPushButton::clicked, this, [this] { btTravelClick(); });
    connect(btText, &QPushButton::clicked, this, [this] { btTextClick(); });
    connect(edContent, &QLineEdit::returnPressed, this, [this] { edContentReturn(); });
    connect(edContent, &QLineEdit::textEdited, this, [this] { applyTextControls(); });
    connect(cbFont, &QComboBox::currentIndexChanged, this, [this] { fontChosen(); });
    // Only the user's own choices are remembered in m_lastSize. Fills made while m_filling is set
    // leave it alone, so chooseFontSize can aim at the user's last size when the font changes.
    connect(cbSize, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling && !cbSize->currentText().isEmpty())
            m_lastSize = cbSize->currentText();
        applyTextControls();
    });
    // An invalid colour from the prompter means the picker was cancelled, and nothing changes.
    connect(btF, &QPushButton::clicked, this, [this] {
        const QColor c = m_prompter.color(this, QString(), QColor(m_textColour));
        if (c.isValid())
            setTextColour(true, c);
    });
    connect(btB, &QPushButton::clicked, this, [this] {
        const QColor c = m_prompter.color(this, QString(), QColor(m_backColour));
        if (c.isValid())
            setTextColour(false, c);
    });
    connect(btDelText, &QPushButton::clicked, this, [this] { btDelTextClick(); });
    connect(btDelAll, &QPushButton::clicked, this, [this] { btDelAllClick(); });
    connect(btUpdate, &QPushButton::clicked, this, [this] { btUpdateClick(); });
    connect(btTravelSpeed, &QPushButton::clicked, this, [this] { btTravelSpeedClick(); });
    connect(btZoomIn, &QPushButton::clicked, this, [this] { btZoomInClick(); });
    connect(btZoomOut, &QPushButton::clicked, this, [this] { btZoomOutClick(); });
    connect(btGoto, &QPushButton::clicked, this, [this] { btGotoClick(); });
    connect(btBackground, &QPushButton::clicked, this, [this] { btBackgroundClick(); });
    connect(btFunctions, &QPushButton::clicked, this, [this] { btFunctionsClick(); });
    connect(btRunPreview, &QPushButton::clicked, this, [this] { btRunPreviewClick(); });
    // The editor moves the current frame, and showFrame then re-reads everything from it.
    connect(btPrev, &QPushButton::clicked, this, [this] {
        m_editor.previous();
        showFrame();
    });
    connect(btNext, &QPushButton::clicked, this, [this] {
        m_editor.next();
        showFrame();
    });
    // activated is emitted only for a user's choice, not for the setCurrentIndex in showFrame, so
    // redrawing the list never moves the message.
    connect(cbFrames, &QComboBox::activated, this, [this](int i) {
        m_editor.setCurrent(i);
        showFrame();
    });
}

void TfrmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // Creates the action, names it, sets the shortcut only when one is given, and connects it to
    // run; the action is returned for callers that keep it.
    auto add = [this](QMenu* menu, const QString& caption, const QKeySequence& key,
                      const std::function<void()>& run, const QString& name) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    add(
        file, QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N")),
        [this] { fileNewClick(); }, QStringLiteral("actNew"));
    add(
        file, QStringLiteral("&Open"), QKeySequence(QStringLiteral("Ctrl+O")),
        [this] { fileOpenClick(); }, QStringLiteral("actOpen"));
    add(
        file, QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S")),
        [this] { fileSaveClick(); }, QStringLiteral("actSave"));
    add(
        file, QStringLiteral("Save &As"), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
        [this] { fileSaveAsClick(); }, QStringLiteral("actSaveAs"));
    add(
        file, QStringLiteral("Save to &BMP File..."), QKeySequence(QStringLiteral("Ctrl+Alt+S")),
        [this] { fileSaveBmpClick(); }, QStringLiteral("actSaveBmp"));
    add(
        file, QStringLiteral("Setu&p"), QKeySequence(QStringLiteral("Ctrl+P")),
        [this] { fileSetupClick(); }, QStringLiteral("actSetup"));
    file->addSeparator();
    add(
        file, QStringLiteral("&Exit"), QKeySequence(QStringLiteral("Alt+F4")), [this] { close(); },
        QStringLiteral("actExit"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    actUndo = add(
        edit, QStringLiteral("&Undo"), QKeySequence(QStringLiteral("Ctrl+Z")),
        [this] { editUndoClick(); }, QStringLiteral("actUndo"));
    actRedo = add(
        edit, QStringLiteral("&Redo"), QKeySequence(QStringLiteral("Ctrl+Y")),
        [this] { editRedoClick(); }, QStringLiteral("actRedo"));
    // Replaces the single shortcut set by add with two, so both Ctrl+Y and Ctrl+Shift+Z redo.
    actRedo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    // Both stay disabled until documentChanged reads the undo stack.
    actUndo->setEnabled(false);
    actRedo->setEnabled(false);
    edit->addSeparator();
    actInsert = add(
        edit, QStringLiteral("Insert"), QKeySequence(QStringLiteral("Ctrl+I")),
        [this] {
            // The shortcut acts only when the matching button would, so the menu follows the same
            // enabling rules.
            if (btInsert->isEnabled())
                btInsertClick();
        },
        QStringLiteral("actInsert"));
    actReplace = add(
        edit, QStringLiteral("Replace"), QKeySequence(QStringLiteral("Ctrl+R")),
        [this] {
            if (btReplace->isEnabled())
                btReplaceClick();
        },
        QStringLiteral("actReplace"));
    actDelete = add(
        edit, QStringLiteral("Delete"), QKeySequence(QStringLiteral("Ctrl+D")),
        [this] {
            if (btDelete->isEnabled())
                btDeleteClick();
        },
        QStringLiteral("actDelete"));
    // Blank and Travel have no enabling rule of their own and act from the menu at any time.
    add(
        edit, QStringLiteral("Blank"), QKeySequence(QStringLiteral("Ctrl+B")),
        [this] { btBlankClick(); }, QStringLiteral("actBlank"));
    add(
        edit, QStringLiteral("Travel"), QKeySequence(QStringLiteral("Ctrl+T")),
        [this] { btTravelClick(); }, QStringLiteral("actTravel"));
    edit->addSeparator();
    add(
        edit, QStringLiteral("Move Frame &Earlier"), {}, [this] { moveFrameClick(-1); },
        QStringLiteral("actMoveEarlier"));
    add(
        edit, QStringLiteral("Move Frame &Later"), {}, [this] { moveFrameClick(1); },
        QStringLiteral("actMoveLater"));

    // The graphics editor's path is asked for through the lambda, not fixed when the menu is
    // built.
    toolsMenu = ui::buildToolsMenu(
        this, toolswitch::Program::Framix, m_prompter,
        [] { return toolswitch::graphicsEditorPath(); }, m_env.programFolder);
    menuBar()->addMenu(toolsMenu);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(
        help, QStringLiteral("&About Message Editor"), {},
        [this] {
            m_prompter.information(this, QStringLiteral("About Message Editor"),
                                   QStringLiteral("Message Editor 4.3\nVersion 4.3"));
        },
        QStringLiteral("actAbout"));
}

// ---------------------------------------------------------------------------------------
// Start-up and closing

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // On first show, not activation: a display without window manager never activates.
    if (!m_started) {
        // Set before startUp so that a later show, for example after minimising, never starts the
        // window again.
        m_started = true;
        startUp();
    }
}

void TfrmMain::startUp() {
    settings::FramixIni ini;
    // Checked before load: a missing INI is written at once with the values load produced.
    const bool existed = ini.exists();
    m_settings = ini.load(settings::FramixUser::Framix);
    if (!existed)
        ini.save(settings::FramixUser::Framix, m_settings);
    const QString notice = settings::correctionNotice(m_settings.corrected);
    if (!notice.isEmpty())
        m_prompter.warning(this, QStringLiteral("Message Editor"), notice);
    // A stored zoom outside 1..kMaxZoom is pulled in; for example, 0 becomes 1.
    m_zoom = std::clamp(m_settings.lastZoom, 1, kMaxZoom);
    m_editor.setSignSize(QSize(m_settings.signWidth, m_settings.signHeight));
    m_renderer->setMargins(fonts::vorMargins(m_settings));
    fillFontList();
    // The last folder is used only when it is set and still exists; otherwise the current
    // directory is used.
    const QString start = !m_settings.lastDir.isEmpty() && QDir(m_settings.lastDir).exists()
                              ? m_settings.lastDir
                              : QDir::currentPath();
    setSourceFolder(start);
    // The new message is named kNoName inside the starting folder.
    m_editor.newMessage(QDir(m_folder).absoluteFilePath(QString::fromLatin1(kNoName)));
    startRecovery();
    // A file given on the command line is opened only when there is no recovery offer. The offer
    // is made after the first frame is shown and, if accepted, replaces what is in the editor.
    if (!m_recovery->hasOffer() && !m_env.openOnStart.isEmpty()) {
        const Outcome o = openFile(m_editor, QFileInfo(m_env.openOnStart).absoluteFilePath(),
                                   [this](int d, int n) { showProgress(d, n); });
        if (!o.ok)
            m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
    }
    showFrame();
    showNotes();
    offerRecovery();
}

void TfrmMain::startRecovery() {
    // A clock of the window's own is made only when the environment gives none; the recovery file
    // refers to whichever one is used.
    if (!m_env.clock)
        m_ownClock = std::make_unique<platform::QtClock>();
    m_recovery = std::make_unique<platform::RecoveryFile>(
        m_env.clock ? *m_env.clock : *m_ownClock, QStringLiteral("Framix"),
        [this] {
            // Pictures are shared, not copied, until an edit changes them: a snapshot of
            // a long message costs its encoding only.
            return platform::RecoveryFile::Snapshot{
                m_editor.isNamed() ? m_editor.fileName() : QString(), m_editor.saveState()};
        },
        m_env.workFolder);
    // indexChanged covers each new step and each undo or redo. cleanChanged covers a save or a
    // return to the saved state. Both refresh the menu, the recovery marks and the status bar.
    connect(&m_editor.undoStack(), &QUndoStack::indexChanged, this, [this] { documentChanged(); });
    connect(&m_editor.undoStack(), &QUndoStack::cleanChanged, this, [this] { documentChanged(); });
}

void TfrmMain::offerRecovery() {
    if (!m_recovery->hasOffer())
        return;
    // Peeked, not taken, so the question can name the message before anything is consumed. With no
    // stored name, kNoName is shown.
    const std::optional<platform::RecoveryFile::Snapshot> offer = m_recovery->peekOffer();
    const QString name = offer && !offer->documentName.isEmpty()
                             ? QFileInfo(offer->documentName).fileName()
                             : QString::fromLatin1(kNoName);
    if (!m_prompter.askYesNo(this, QStringLiteral("Confirm"),
                             QStringLiteral("The Message Editor was not closed normally last "
                                            "time. Restore the unsaved message %1?")
                                 .arg(name))) {
        // Declining throws the left-over message away.
        m_recovery->discard();
        return;
    }
    const std::optional<platform::RecoveryFile::Snapshot> taken = m_recovery->take();
    // A snapshot that cannot be taken, or that the editor refuses, ends with a warning and nothing
    // more is shown.
    if (!taken || !m_editor.restoreState(taken->data)) {
        m_prompter.warning(this, QStringLiteral("Message Editor"),
                           QStringLiteral("The message left by the last run could not be read."));
        return;
    }
    // An unnamed message was stored with an empty name (see the snapshot lambda in startRecovery),
    // so it keeps the name it has now.
    if (!taken->documentName.isEmpty())
        m_editor.setFileName(taken->documentName);
    showFrame();
    documentChanged();
}

void TfrmMain::documentChanged() {
    actUndo->setEnabled(m_editor.undoStack().canUndo());
    actRedo->setEnabled(m_editor.undoStack().canRedo());
    if (m_recovery) {
        // The recovery file is told whether the message differs from its saved state.
        if (m_editor.modified())
            m_recovery->markModified();
        else
            m_recovery->markClean();
    }
    updateStatus();
}

void TfrmMain::showNotes() {
    const QStringList notes = m_editor.takeNotes();
    // All pending notes appear in one warning, one per line.
    if (!notes.isEmpty())
        m_prompter.warning(this, QStringLiteral("Message Editor"), notes.join(QLatin1Char('\n')));
}

bool TfrmMain::confirmClose() {
    return askSaveChanges();
}

bool TfrmMain::askSaveChanges() {
    if (!m_editor.modified())
        return true;
    // The question defaults to Yes.
    const ui::Button b = m_prompter.message(
        this, QStringLiteral("Confirm"), QString::fromLatin1(text::kAskSave), ui::Icon::Question,
        ui::Button::Yes | ui::Button::No | ui::Button::Cancel, ui::Button::Yes);
    if (b == ui::Button::Cancel)
        return false;
    if (b == ui::Button::Yes)
        return fileSaveClick(); // a save that failed keeps the window open
    // No discards the changes and lets the caller go on.
    return true;
}

void TfrmMain::writeSettings() {
    // The current zoom goes into the settings before they are written.
    m_settings.lastZoom = m_zoom;
    settings::FramixIni ini;
    // Other programs may have written their keys meanwhile; only ours are written back.
    if (ini.save(settings::FramixUser::Framix, m_settings) != settings::WriteStatus::Ok)
        m_prompter.warning(this, QStringLiteral("Message Editor"), ini.lastError());
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    // Cancel, or a save that failed, keeps the window open.
    if (!confirmClose()) {
        e->ignore();
        return;
    }
    // Settings are written only when startUp has loaded them, so a window closed before its first
    // show writes nothing.
    if (m_started)
        writeSettings();
    // The recovery file is closed only after the close has been confirmed.
    if (m_recovery)
        m_recovery->close();
    e->accept();
}

// ---------------------------------------------------------------------------------------
// Showing

void TfrmMain::refreshPanel(const QRect& area) {
    // expandedTo keeps the image at least 1x1, so a sign of 0x16 renders into a 1x16 image.
    const QSize sign = m_editor.signSize().expandedTo(QSize(1, 1));
    // The image is reallocated only when the sign size changes. SignPanel keeps a pointer to this
    // image, and setPicture below hands the new one over.
    if (m_panelImage.size() != sign)
        m_panelImage = QImage(sign, QImage::Format_RGB32);
    renderPanelInto(m_panelImage, m_editor, *m_renderer, m_selected);
    m_panel->setPicture(m_panelImage, m_zoom, pictureRect(m_editor), area);
}

void TfrmMain::showFrame() {
    const EditorFrame* f = m_editor.currentFrame();
    // The last text of the frame becomes selected. A frame without texts gives 0 - 1 = -1, and so
    // does no frame at all.
    if (f)
        m_selected = int(f->texts.size()) - 1;
    else
        m_selected = -1;
    // Set while the controls are written, so their signals change nothing in the message.
    m_filling = true;
    if (!f) {
        for (QLineEdit* e : {edX, edY, edW, edH})
            e->clear();
        lbFunctions->clear();
        lbSpeed->clear();
    } else {
        edX->setText(QString::number(f->record.x));
        edY->setText(QString::number(f->record.y));
        edW->setText(QString::number(f->record.w));
        edH->setText(QString::number(f->record.h));
        lbFunctions->setText(QString::fromLatin1(f->record.functions));
        lbSpeed->setText(Editor::speedName(f->record.speed));
    }
    btBackground->setText(m_editor.backgroundCaption(m_editor.current()));
    btGoto->setText(m_editor.gotoCaption(m_editor.current()));
    btTravelSpeed->setText(m_editor.travelLabel(m_editor.current()));
    // The list is refilled only when the number of frames changed (long messages).
    if (cbFrames->count() != m_editor.count()) {
        cbFrames->clear();
        cbFrames->addItems(frameNumbers(m_editor.count()));
    }
    // Setting the index from code does not emit activated, so the message is not moved.
    cbFrames->setCurrentIndex(m_editor.current());
    lbPosition->setText(m_editor.positionLabel());
    m_filling = false;
    // Called after m_filling is cleared. It loads the selected text into the controls and repaints
    // the panel with that selection.
    selectText(m_selected);
    updateEnabling();
    updateStatus();
}

void TfrmMain::updateStatus() {
    sbFile->setText(m_editor.fileName());
    sbFile->setToolTip(m_editor.fileName());
    sbModified->setText(m_editor.modified() ? QStringLiteral("Modified") : QString());
    sbSign->setText(QStringLiteral("%1 X %2")
                        .arg(m_editor.signSize().width())
                        .arg(m_editor.signSize().height()));
    lbZoom->setText(zoomText(m_zoom));
}

void TfrmMain::updateEnabling() {
    // The enabling rules depend on the editor, the kind of file selected in the source list and
    // whether that file decoded as a picture.
    const Enabling e = enabling(m_editor, m_sourceKind, m_sourcePicture);
    btInsert->setEnabled(e.insert);
    btReplace->setEnabled(e.replace);
    btDelete->setEnabled(e.deleteFrame);
    btPrev->setEnabled(e.previous);
    btNext->setEnabled(e.next);
    btText->setEnabled(e.text);
    btDelText->setEnabled(e.deleteText);
    btDelAll->setEnabled(e.deleteAllTexts);
    btFunctions->setEnabled(e.functions);
    btTravelSpeed->setEnabled(e.travelLabel);
    // The menu offers what the buttons offer.
    actInsert->setEnabled(e.insert);
    actReplace->setEnabled(e.replace);
    actDelete->setEnabled(e.deleteFrame);
}

void TfrmMain::selectText(int index) {
    const EditorFrame* f = m_editor.currentFrame();
    // An index outside the frame's texts, or no frame at all, gives -1.
    m_selected = f && index >= 0 && index < f->texts.size() ? index : -1;
    if (m_selected >= 0) {
        const anx::TextObject& t = f->texts.at(m_selected);
        m_filling = true;
        const int font = cbFont->findText(t.fontName, Qt::MatchFixedString);
        // The size list is rebuilt only when the font really changes, so the sizes always belong
        // to the font shown. The change signal reaches fontChosen while m_filling is set, so
        // nothing is applied to the text.
        if (font >= 0 && font != cbFont->currentIndex()) {
            cbFont->setCurrentIndex(font);
            cbSize->clear();
            cbSize->addItems(fonts::fontSizeList(t.fontName, fonts::SizeListOwner::MessageEditor));
        }
        // Sizes are listed as two zero-padded digits, so 8 is looked up as "08" and 12 as "12". A
        // size that is not in the list leaves no size selected.
        cbSize->setCurrentIndex(
            cbSize->findText(QStringLiteral("%1").arg(t.fontSize, 2, 10, QLatin1Char('0'))));
        m_textColour = fonts::fromColorRef(t.textColour);
        m_backColour = fonts::fromColorRef(t.backColour);
        btF->setStyleSheet(colourStyle(m_textColour));
        btB->setStyleSheet(colourStyle(m_backColour));
        edContent->setText(t.content);
        edTextX->setText(QString::number(t.x));
        edTextY->setText(QString::number(t.y));
        m_filling = false;
    } else {
        // With no text selected, only the coordinates are cleared. Font, size, colours and content
        // stay, and textPrototype builds the next text from them.
        edTextX->clear();
        edTextY->clear();
    }
    refreshPanel();
}

// ---------------------------------------------------------------------------------------
// Source list

void TfrmMain::setSourceFolder(const QString& folder) {
    m_folder = QDir(folder).absolutePath();
    lbDirectory->setText(m_folder);
    // A message never named is offered a name in the folder in view.
    if (!m_editor.isNamed()) {
        m_editor.setFileName(QDir(m_folder).absoluteFilePath(QString::fromLatin1(kNoName)), false);
        updateStatus();
    }
    btRefreshClick();
}

void TfrmMain::btRefreshClick() {
    // Cleared with the list, so files changed on disk are decoded again.
    m_thumbnails.clear();
    lbSource->clear();
    // Only files that match the chosen filter are listed, sorted by name regardless of case.
    const QStringList names = QDir(m_folder).entryList(sourceMasks(cbFilter->currentIndex()),
                                                       QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, lbSource);
        // The full path is stored in UserRole; the list shows only the name.
        item->setData(Qt::UserRole, QDir(m_folder).filePath(name));
    }
    // The source state is re-read for the refilled list. With no current item the path is empty.
    sourceSelected();
}

void TfrmMain::selectSource(const QString& fileName) {
    const auto items = lbSource->findItems(fileName, Qt::MatchFixedString);
    if (!items.isEmpty())
        lbSource->setCurrentItem(items.first());
}

void TfrmMain::sourceSelected() {
    const QListWidgetItem* item = lbSource->currentItem();
    const QString path = item ? item->data(Qt::UserRole).toString() : QString();
    // m_sourcePicture is true only when a still picture actually decodes. updateEnabling reads it
    // for Insert and Replace.
    m_sourceKind = sourceKind(path);
    m_sourcePicture = false;
    lbSize->clear();
    if (isStillPicture(m_sourceKind)) {
        const QImage picture = loadStillPicture(path);
        m_sourcePicture = !picture.isNull();
        if (m_sourcePicture)
            lbSize->setText(
                QStringLiteral("Size: %1 X %2").arg(picture.width()).arg(picture.height()));
    }
    updateEnabling();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == edContent && e->type() == QEvent::ShortcutOverride) {
        // The line edit would take Ctrl+Z for its own undo; the typing is already on the
        // message's undo stack, so the Edit menu answers.
        auto* k = static_cast<QKeyEvent*>(e);
        // Returning true keeps the line edit from claiming an undo or redo shortcut, so the key
        // reaches the Edit menu's action. Every other key passes on.
        const QKeySequence key(k->keyCombination());
        for (const QAction* a : {actUndo, actRedo})
            if (a->shortcuts().contains(key))
                return true;
    }
    if (watched == lbSource && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        // The Delete key is consumed here, so the list itself never sees it.
        deleteSourceFile();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

void TfrmMain::deleteSourceFile() {
    const QListWidgetItem* item = lbSource->currentItem();
    if (!item)
        return;
    const QString path = item->data(Qt::UserRole).toString();
    // A message goes with its companions: the question names those that exist.
    const QStringList companions =
        sourceKind(path) == SourceKind::Anx ? anxCompanions(path) : QStringList();
    if (!m_prompter.askYesNo(this, QStringLiteral("Confirm"), deleteFileQuestion(companions)))
        return;
    QStringList failures;
    // Each file is removed separately, so one failure does not stop the others. Every failure is
    // reported with its reason.
    for (const QString& name : QStringList{path} + companions) {
        QFile file(name);
        if (!file.remove())
            failures << QFileInfo(name).fileName() + QStringLiteral(": ") + file.errorString();
    }
    if (!failures.isEmpty())
        m_prompter.warning(this, QStringLiteral("Message Editor"),
                           failures.join(QLatin1Char('\n')));
    // The list is re-read whether or not every file went.
    btRefreshClick();
}

void TfrmMain::btDatabaseClick() {
    // The folder dialog opens at the last chosen folder when it still exists, otherwise at the
    // folder in view.
    const QString start = !m_settings.lastDir.isEmpty() && QDir(m_settings.lastDir).exists()
                              ? m_settings.lastDir
                              : m_folder;
    TfrmChangeDir dialog(start, this);
    // A cancelled dialog, or a folder that does not exist, changes nothing.
    if (m_prompter.exec(dialog) != QDialog::Accepted || !QDir(dialog.folder()).exists())
        return;
    setSourceFolder(dialog.folder());
    // Only this dialog updates lastDir; the speed-folder buttons do not. The value reaches the INI
    // on close or after Setup.
    m_settings.lastDir = m_folder;
}

void TfrmMain::btSpeedDirClick(int n) {
    // Buttons 1, 2 and 3 choose dir1, dir2 and dir3. An empty or missing folder is ignored without
    // a message.
    const QString dir = n == 1 ? m_settings.dir1 : n == 2 ? m_settings.dir2 : m_settings.dir3;
    if (!dir.isEmpty() && QDir(dir).exists())
        setSourceFolder(dir);
}

void TfrmMain::btPreviewClick() {
    const QListWidgetItem* item = lbSource->currentItem();
    if (!item)
        return;
    const QString path = item->data(Qt::UserRole).toString();
    // A picture that cannot be decoded for the preview gives the load-bitmap warning, and no
    // dialog opens.
    const QImage picture = previewPicture(path);
    if (picture.isNull()) {
        m_prompter.warning(this, QStringLiteral("Message Editor"),
                           QString::fromLatin1(text::kLoadBitmapError));
        return;
    }
    TfrmPreview dialog(path, picture, this);
    m_prompter.exec(dialog);
}

// ---------------------------------------------------------------------------------------
// Frame commands

void TfrmMain::showProgress(int done, int total) {
    // The maximum is kept at least 1, so a total of 0 still gives a determinate bar.
    pbProgress->setMaximum(std::max(1, total));
    pbProgress->setValue(done);
    pbProgress->setFormat(QStringLiteral("%1/%2").arg(done).arg(total));
    // Painted at once because this is called from within long operations, before the event loop
    // runs again.
    pbProgress->repaint();
}

void TfrmMain::btInsertClick() {
    const QListWidgetItem* item = lbSource->currentItem();
    if (!item)
        return;
    ImportHooks hooks;
    // The core asks through this hook whether a picture whose size differs from the sign's should
    // be fitted.
    hooks.askStretch = [this](QSize picture, QSize sign) {
        return m_prompter.askYesNo(this, QStringLiteral("Confirm"), fitQuestion(picture, sign));
    };
    // A cancelled dialog returns false. Otherwise videoOptionsRefusal checks both entries and
    // writes interval and rate through the pointers; a refusal is shown and also returns false.
    hooks.videoOptions = [this](int frames, int& interval, int& rate) {
        TfrmAviOptions dialog(frames, m_prompter, this);
        if (m_prompter.exec(dialog) != QDialog::Accepted)
            return false;
        const QString refusal =
            videoOptionsRefusal(dialog.edInterval->text(), dialog.edRate->text(), &interval, &rate);
        if (!refusal.isEmpty()) {
            m_prompter.warning(this, QStringLiteral("Message Editor"), refusal);
            return false;
        }
        return true;
    };
    hooks.progress = [this](int done, int total) {
        showProgress(done, total);
        // Always returns true, so the import never stops early from this side.
        return true;
    };
    hooks.videoStretch = m_settings.aviStretch != 0;
    const Outcome o = insertFromFile(m_editor, item->data(Qt::UserRole).toString(), hooks);
    // A failure without a message is passed over in silence.
    if (!o.ok && !o.message.isEmpty())
        m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
    showFrame();
    showNotes();
}

void TfrmMain::btReplaceClick() {
    const QListWidgetItem* item = lbSource->currentItem();
    // Nothing happens without a selected source, without a current frame, or on a travel frame.
    if (!item || !m_editor.currentFrame() || m_editor.currentFrame()->isTravel())
        return;
    if (!m_prompter.askYesNo(this, QStringLiteral("Confirm"),
                             QString::fromLatin1(text::kAskReplace)))
        return;
    ImportHooks hooks;
    hooks.askStretch = [this](QSize picture, QSize sign) {
        return m_prompter.askYesNo(this, QStringLiteral("Confirm"), fitQuestion(picture, sign));
    };
    const Outcome o = replaceFromFile(m_editor, item->data(Qt::UserRole).toString(), hooks);
    if (!o.ok && !o.message.isEmpty())
        m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
    showFrame();
}

void TfrmMain::btDeleteClick() {
    if (!m_editor.currentFrame())
        return;
    if (!m_prompter.askYesNo(this, QStringLiteral("Confirm"),
                             QString::fromLatin1(text::kAskDeleteFrame)))
        return;
    m_editor.deleteCurrent();
    showFrame();
    showNotes();
}

void TfrmMain::moveFrameClick(int delta) {
    if (!m_editor.currentFrame())
        return;
    // Moves by delta from the current position. When moveCurrent refuses, nothing is redrawn.
    if (m_editor.moveCurrent(m_editor.current() + delta).ok) {
        showFrame();
        showNotes();
    }
}

void TfrmMain::editUndoClick() {
    // Redrawn only when something was undone; the undo stack's signals already update the menu and
    // status.
    if (m_editor.undo())
        showFrame();
}

void TfrmMain::editRedoClick() {
    if (m_editor.redo())
        showFrame();
}

void TfrmMain::btBlankClick() {
    TfrmBlank dialog(m_editor.signSize(), this);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    // The entries are parsed again here, and any failure gives a beep and inserts nothing.
    const std::optional<QSize> size = blankSize(dialog.edWidth->text(), dialog.edHeight->text());
    if (!size) {
        QApplication::beep();
        return;
    }
    const Outcome o = m_editor.insertBlank(size->width(), size->height());
    if (!o.ok)
        m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
    showFrame();
}

anx::TextObject TfrmMain::textPrototype() const {
    anx::TextObject t;
    // An empty font box gives "System", and a size that is not a number gives 11.
    t.fontName = cbFont->currentText().isEmpty() ? QStringLiteral("System") : cbFont->currentText();
    bool ok = false;
    const int size = cbSize->currentText().toInt(&ok);
    t.fontSize = ok ? size : 11;
    t.textColour = fonts::toColorRef(m_textColour);
    t.backColour = fonts::toColorRef(m_backColour);
    return t;
}

void TfrmMain::btTravelClick() {
    // A travel frame is inserted with the current font and colours, and the content edit is
    // cleared and focused so its text can be typed at once.
    const Outcome o = m_editor.insertTravel(textPrototype());
    if (!o.ok)
        m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
    showFrame();
    edContent->clear();
    edContent->setFocus();
}

void TfrmMain::btTextClick() {
    int index = -1;
    // The selected index goes to newText, which reports through index where the new text was
    // placed; that text then becomes selected.
    const Outcome o = m_editor.newText(textPrototype(), m_selected, *m_renderer, &index);
    if (!o.ok) {
        if (o.message.isEmpty())
            QApplication::beep(); // the frame holds 10 texts already
        else
            m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
        return;
    }
    showFrame();
    selectText(index);
    edContent->setFocus();
}

void TfrmMain::edContentReturn() {
    // Return in the content edit acts as the TEXT button, and only while that button is enabled.
    if (!btText->isEnabled())
        return;
    btTextClick();
}

void TfrmMain::applyTextControls() {
    // Nothing is applied while the window fills its controls, when no text is selected or when
    // there is no frame.
    if (m_filling || m_selected < 0 || !m_editor.currentFrame())
        return;
    anx::TextObject t = textPrototype();
    // The selected text is replaced with the current font, size and colours plus the edit's
    // content.
    t.content = edContent->text();
    m_editor.updateText(m_selected, t);
    refreshPanel();
    updateStatus();
}

void TfrmMain::setTextColour(bool foreground, const QColor& colour) {
    (foreground ? m_textColour : m_backColour) = colour.rgb();
    btF->setStyleSheet(colourStyle(m_textColour));
    btB->setStyleSheet(colourStyle(m_backColour));
    applyTextControls();
}

void TfrmMain::fillFontList() {
    m_filling = true;
    cbFont->clear();
    const QStringList list =
        fonts::editorFontList(m_env.programFolder, m_settings.windowsFont != 0);
    cbFont->addItems(list);
    // initialFontIndex picks the starting font for the Windows-font setting.
    cbFont->setCurrentIndex(fonts::initialFontIndex(list, m_settings.windowsFont != 0,
                                                    fonts::SizeListOwner::MessageEditor));
    m_filling = false;
    // Called after m_filling is cleared, so the sizes for the chosen font are filled in and
    // applied to any selected text.
    fontChosen();
}

void TfrmMain::fontChosen() {
    // The caller's m_filling is saved and restored, not cleared. When selectText or fillFontList
    // changes the font, the call stays a fill, and applyTextControls below then does nothing.
    const bool filling = m_filling;
    m_filling = true;
    cbSize->clear();
    const QStringList sizes =
        fonts::fontSizeList(cbFont->currentText(), fonts::SizeListOwner::MessageEditor);
    cbSize->addItems(sizes);
    // An answer from chooseFontSize that is not in the list gives index -1, and no size is
    // selected.
    cbSize->setCurrentIndex(sizes.indexOf(fonts::chooseFontSize(sizes, m_lastSize)));
    m_filling = filling;
    applyTextControls();
}

void TfrmMain::btDelTextClick() {
    // A refused removal beeps. After a removal the frame's last text, if any, becomes selected.
    if (m_editor.removeText(m_selected).ok) {
        const EditorFrame* f = m_editor.currentFrame();
        selectText(f ? int(f->texts.size()) - 1 : -1);
        updateStatus();
    } else {
        QApplication::beep();
    }
}

void TfrmMain::btDelAllClick() {
    m_editor.removeAllTexts();
    selectText(-1);
    updateStatus();
}

void TfrmMain::btUpdateClick() {
    bool okX = false, okY = false;
    // Both coordinates must parse as whole numbers after trimming, and a text must be selected;
    // otherwise the click beeps.
    const int x = edTextX->text().trimmed().toInt(&okX);
    const int y = edTextY->text().trimmed().toInt(&okY);
    if (!okX || !okY || m_selected < 0) {
        QApplication::beep();
        return;
    }
    // selectText then reloads the fields from the text as the editor stored it.
    m_editor.moveText(m_selected, x, y, *m_renderer);
    selectText(m_selected);
    updateStatus();
}

void TfrmMain::panelPress(QPoint signPos) {
    // textAt is given the current selection along with the point.
    const int hit = textAt(m_editor, *m_renderer, signPos, m_selected);
    const EditorFrame* f = m_editor.currentFrame();
    m_drag = Drag::None;
    // Any step left over from an earlier press is closed before a new one begins.
    m_dragStep.reset();
    if (hit >= 0) {
        if (hit != m_selected)
            selectText(hit);
        m_drag = Drag::Text;
        const anx::TextObject& t = f->texts.at(hit);
        // The grab offset keeps the text from jumping to the cursor. Pressing at (20,5) on a text
        // at (15,3) gives (5,2), so dragging to (30,8) moves the text to (25,6).
        m_dragOffset = signPos - QPoint(t.x, t.y);
    } else if (pictureRect(m_editor).contains(signPos)) {
        m_drag = Drag::Picture;
        // The picture keeps its grab offset the same way, measured from its top-left corner.
        m_dragOffset = signPos - pictureRect(m_editor).topLeft();
    }
    // The whole drag, however many moves, is one undo step.
    if (m_drag != Drag::None)
        m_dragStep.emplace(m_editor, QStringLiteral("Move"));
}

void TfrmMain::panelRelease() {
    m_drag = Drag::None;
    // Resetting the optional ends the undo step opened in panelPress.
    m_dragStep.reset();
}

void TfrmMain::panelDrag(QPoint signPos) {
    const QPoint to = signPos - m_dragOffset;
    QRect area;
    if (m_drag == Drag::Text && m_selected >= 0) {
        // The old rectangle is taken before the move. Only the union of the old and new rectangles
        // at this zoom is repainted; a picture drag leaves the area empty and repaints everything.
        const QRect from = textRect(m_editor.currentFrame()->texts.at(m_selected), *m_renderer);
        m_editor.moveText(m_selected, to.x(), to.y(), *m_renderer);
        const anx::TextObject& t = m_editor.currentFrame()->texts.at(m_selected);
        edTextX->setText(QString::number(t.x));
        edTextY->setText(QString::number(t.y));
        area = movedArea(from, textRect(t, *m_renderer), m_zoom);
    } else if (m_drag == Drag::Picture) {
        m_editor.movePicture(to.x(), to.y());
        edX->setText(QString::number(m_editor.currentFrame()->record.x));
        edY->setText(QString::number(m_editor.currentFrame()->record.y));
    } else {
        return;
    }
    refreshPanel(area);
    updateStatus();
}

void TfrmMain::btTravelSpeedClick() {
    const EditorFrame* f = m_editor.currentFrame();
    if (!f || !f->isTravel())
        return;
    TfrmTravelSpeed dialog(f->record.speed, this);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    m_editor.setTravelSpeed(dialog.speedLetter());
    // Only the travel caption and the speed label change, so no full showFrame is needed.
    btTravelSpeed->setText(m_editor.travelLabel(m_editor.current()));
    lbSpeed->setText(Editor::speedName(m_editor.currentFrame()->record.speed));
    updateStatus();
}

void TfrmMain::btGotoClick() {
    const EditorFrame* f = m_editor.currentFrame();
    if (!f)
        return;
    // Set and Clear apply from within the dialog, which stays open on a refusal.
    TfrmGoto dialog(
        f->target, f->record.loopCount, m_prompter,
        [this](TfrmGoto::Action a, const QString& target, const QString& loop) {
            // Set passes the typed target and loop to the editor; Clear ignores them.
            return a == TfrmGoto::Set ? m_editor.setGoto(target, loop) : m_editor.clearGoto();
        },
        this);
    m_prompter.exec(dialog);
    // With nothing applied, the frame is left as drawn.
    if (dialog.action() == TfrmGoto::None)
        return;
    showFrame();
}

void TfrmMain::btBackgroundClick() {
    if (!m_editor.currentFrame())
        return;
    TfrmBackground dialog(this);
    // A cancelled dialog, or one closed without a choice, changes nothing.
    if (m_prompter.exec(dialog) != QDialog::Accepted || dialog.action() == TfrmBackground::None)
        return;
    // Use takes the current frame as the background; Clear removes it.
    m_editor.setBackground(dialog.action() == TfrmBackground::Use);
    showFrame();
}

void TfrmMain::btFunctionsClick() {
    const EditorFrame* f = m_editor.currentFrame();
    // A travel frame has no functions to edit.
    if (!f || f->isTravel())
        return;
    TfrmFunctions dialog(QString::fromLatin1(f->record.functions), f->record.speed, this);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    m_editor.setFunctions(dialog.functions(), dialog.speedLetter());
    showFrame();
}

void TfrmMain::btZoomInClick() {
    // Zoom stays within 1..kMaxZoom; each step repaints the panel and the zoom label.
    m_zoom = std::min(kMaxZoom, m_zoom + 1);
    refreshPanel();
    updateStatus();
}

void TfrmMain::btZoomOutClick() {
    m_zoom = std::max(1, m_zoom - 1);
    refreshPanel();
    updateStatus();
}

// ---------------------------------------------------------------------------------------
// Files

void TfrmMain::checkBeforeWriting() {
    // With no notes, nothing is shown.
    const QStringList notes = m_editor.checkMessage(*m_renderer);
    if (notes.isEmpty())
        return;
    m_lastCheck = notes.join(QLatin1Char('\n'));
    // Shown beside the work, not in its way: the operator may go on at once.
    if (!m_checkBox) {
        // Created once and owned by the window, then reused: each check replaces its text and
        // shows it again.
        m_checkBox = new QMessageBox(QMessageBox::Warning, QStringLiteral("Message Editor"),
                                     QString(), QMessageBox::Ok, this);
        m_checkBox->setModal(false);
        m_checkBox->setWindowModality(Qt::NonModal);
    }
    m_checkBox->setText(m_lastCheck);
    m_checkBox->show();
}

void TfrmMain::fileNewClick() {
    if (!askSaveChanges())
        return;
    // The new message is named kNoName in the folder in view.
    m_editor.newMessage(QDir(m_folder).absoluteFilePath(QString::fromLatin1(kNoName)));
    showFrame();
    documentChanged();
}

void TfrmMain::fileOpenClick() {
    if (!askSaveChanges())
        return;
    const QString path =
        m_prompter.openFileName(this, QStringLiteral("Open"), m_folder,
                                ui::dialogFilter(QStringLiteral("ANX files|*.anx|All files|*.*")));
    if (path.isEmpty())
        return;
    // The window is redrawn and the undo state re-read whether or not opening succeeded.
    const Outcome o = openFile(m_editor, path, [this](int d, int n) { showProgress(d, n); });
    if (!o.ok)
        m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
    showFrame();
    documentChanged();
    showNotes();
}

bool TfrmMain::saveTo(const QString& path) {
    // The check's notes appear beside the window and do not stop the save.
    checkBeforeWriting();
    const Outcome o =
        saveFile(m_editor, *m_renderer, path, [this](int d, int n) { showProgress(d, n); });
    if (!o.ok) {
        m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
        return false;
    }
    // Re-reads the undo stack, so the Modified mark follows the save.
    documentChanged();
    return true;
}

bool TfrmMain::fileSaveClick() {
    // An empty message has nothing to save and counts as saved, so a close or a New goes on.
    if (m_editor.isEmpty())
        return true;
    // A message never named gets a name first, not "NONAME.ANX" wherever the program runs.
    if (!m_editor.isNamed())
        return fileSaveAsClick();
    return saveTo(m_editor.fileName());
}

bool TfrmMain::fileSaveAsClick() {
    if (m_editor.isEmpty())
        return true;
    // A message is three files: the question names each one that exists.
    const QString path = m_prompter.saveFileName(
        this, QStringLiteral("Save As"), QFileInfo(m_editor.fileName()).absolutePath(),
        ui::dialogFilter(QStringLiteral("ANX files|*.anx|All files|*.*")), QStringLiteral("ANX"),
        [](const QString& anx) {
            return QStringList{anx, anx::companionPath(anx, QStringLiteral(".ANA")),
                               anx::companionPath(anx, QStringLiteral(".ANB"))};
        });
    // A cancelled Save As returns false, so askSaveChanges keeps the window open.
    if (path.isEmpty())
        return false;
    return saveTo(path);
}

void TfrmMain::fileSaveBmpClick() {
    // An empty message writes no bitmap.
    if (m_editor.isEmpty())
        return;
    const QString path = m_prompter.saveFileName(
        this, QStringLiteral("Save to BMP File"), m_folder,
        ui::dialogFilter(QStringLiteral("BMP files|*.bmp")), QStringLiteral("bmp"));
    if (path.isEmpty())
        return;
    const Outcome o = saveBitmap(m_editor, *m_renderer, path);
    if (!o.ok)
        m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
}

void TfrmMain::fileSetupClick() {
    TfrmSetup dialog(m_settings, m_prompter, this);
    if (m_prompter.exec(dialog) != QDialog::Accepted)
        return;
    // The dialog's OK has checked every value; taken here all at once.
    QString error;
    const std::optional<settings::FramixSettings> s =
        applySetup(m_settings, dialog.values(), &error);
    if (!s) {
        m_prompter.warning(this, QStringLiteral("Message Editor"), error);
        return;
    }
    m_settings = *s;
    // The current zoom is kept over whatever the setup values held.
    m_settings.lastZoom = m_zoom;
    settings::FramixIni ini;
    if (ini.save(settings::FramixUser::Framix, m_settings) != settings::WriteStatus::Ok)
        m_prompter.warning(this, QStringLiteral("Message Editor"), ini.lastError());
    // The new sign size and margins take effect at once in the editor and the renderer.
    m_editor.setSignSize(QSize(m_settings.signWidth, m_settings.signHeight));
    m_renderer->setMargins(fonts::vorMargins(m_settings));
    refreshPanel();
    updateStatus();
}

void TfrmMain::btRunPreviewClick() {
    if (m_editor.isEmpty())
        return;
    // Notes are shown before the preview, as for a save, without stopping it.
    checkBeforeWriting();
    QString error;
    if (!platform::ensureWorkFolder(&error)) {
        m_prompter.warning(this, QStringLiteral("Message Editor"), error);
        return;
    }
    // A work folder given by the environment takes precedence over the platform's.
    const QString folder = m_env.workFolder.isEmpty() ? platform::workFolder() : m_env.workFolder;
    const Outcome o = writePreview(m_editor, *m_renderer, folder);
    if (!o.ok) {
        m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
        return;
    }
    // The player finds RUN.ANX in its working folder: switch there for the start and back.
    const QString back = QDir::currentPath();
    QDir::setCurrent(folder);
    const QStringList args = previewArguments(m_editor.signSize());
    const platform::StartResult r =
        m_env.start ? m_env.start(QString::fromLatin1(kPlayerProgram), args, m_env.programFolder)
                    : platform::startProgram(QString::fromLatin1(kPlayerProgram), args,
                                             m_env.programFolder);
    // The previous folder is restored before the result is examined, so it comes back on failure
    // too.
    QDir::setCurrent(back);
    if (!r.ok()) {
        // A failure that has no message is not reported.
        const QString text = platform::startFailureMessage(r.code);
        if (!text.isEmpty())
            m_prompter.warning(this, QStringLiteral("Message Editor"), text);
    }
}

} // namespace framix
