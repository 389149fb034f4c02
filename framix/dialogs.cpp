/*
 * Qt dialogs of the main window: functions and speed, go-to/loop, background, travel speed, blank
 * image, AVI options, picture preview, folder choice and setup. Each builds its widgets in the
 * constructor with object names matching its members, and the caller reads the results through
 * accessors after exec. Dialogs that check input do so in accept or in their button handlers, so a
 * bad value keeps the dialog open. The checks are done by panel.h functions (blankSize,
 * videoOptionsRefusal, applySetup) or by an apply callback, and warnings go through the Prompter.
 */
#include "framix/dialogs.h"

#include "common/ui/prompter.h"
#include "framix/core/editor.h"
#include "framix/core/operations.h"
#include "framix/core/panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace framix {

namespace {

QDialogButtonBox* okCancel(QDialog* d) {
    // OK accepts and Cancel rejects the dialog.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

QLineEdit* edit(QWidget* parent, const QString& name, const QString& text = {}) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

// autoDefault is off, so a focused button does not become the dialog's default button and react to
// Enter.
QPushButton* button(QWidget* parent, const QString& caption, const QString& name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------

TfrmFunctions::TfrmFunctions(const QString& functions, std::uint8_t speed, QWidget* parent)
    : QDialog(parent) {
    // The edit is limited to kMaxFunctionChars characters, and speedEntry picks one of the five
    // speed entries, indexed 0..4.
    setWindowTitle(QStringLiteral("Functions"));
    edFunctions = edit(this, QStringLiteral("edFunctions"), functions);
    edFunctions->setMaxLength(kMaxFunctionChars);
    lbCodes = new QListWidget(this);
    lbCodes->setObjectName(QStringLiteral("lbCodes"));
    lbCodes->addItems(functionNames());
    lbCodes->setCurrentRow(0);
    cbSpeed = new QComboBox(this);
    cbSpeed->setObjectName(QStringLiteral("cbSpeed"));
    cbSpeed->addItems({QStringLiteral("1: Slowest"), QStringLiteral("2: Slow"),
                       QStringLiteral("3: Normal"), QStringLiteral("4: Fast"),
                       QStringLiteral("5: Fastest")});
    cbSpeed->setCurrentIndex(speedEntry(speed));
    auto* btClear = button(this, QStringLiteral("Clear"), QStringLiteral("btClear"));
    connect(btClear, &QPushButton::clicked, edFunctions, &QLineEdit::clear);
    // Clicking a list item appends that function's code to the edit.
    connect(lbCodes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lbCodesClick(lbCodes->row(item)); });
    auto* top = new QHBoxLayout;
    top->addWidget(edFunctions, 1);
    top->addWidget(btClear);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lbCodes, 1);
    layout->addWidget(cbSpeed);
    layout->addWidget(okCancel(this));
    resize(300, 420);
}

// The code is the first character of the clicked entry's name. When appendFunctionCode refuses,
// the text stays as it was and the application beeps.
void TfrmFunctions::lbCodesClick(int row) {
    if (row < 0 || row >= functionNames().size())
        return;
    if (const auto next = appendFunctionCode(edFunctions->text(), functionNames().at(row).at(0)))
        edFunctions->setText(*next);
    else
        QApplication::beep();
}

QString TfrmFunctions::functions() const {
    // Cut to kMaxFunctionChars as a second guard on the text.
    return edFunctions->text().left(kMaxFunctionChars);
}

char TfrmFunctions::speedLetter() const {
    // Entries 0..4 give 'A'..'E'; no selection (-1) gives 'A'.
    return char('A' + std::max(0, cbSpeed->currentIndex()));
}

// ---------------------------------------------------------------------------------------

TfrmGoto::TfrmGoto(int target, int loop, ui::Prompter& prompter, Apply apply, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_apply(std::move(apply)) {
    setWindowTitle(QStringLiteral("Go-To-Loop Function"));
    // A nonzero target is shown as three digits, so 7 appears as "007"; a zero target or loop
    // leaves its field empty.
    edGoto = edit(this, QStringLiteral("edGoto"),
                  target ? QStringLiteral("%1").arg(target, 3, 10, QLatin1Char('0')) : QString());
    edLoop = edit(this, QStringLiteral("edLoop"), loop ? QString::number(loop) : QString());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Go-To:"), edGoto);
    form->addRow(QStringLiteral("Loop:"), edLoop);
    auto* btSet = button(this, QStringLiteral("Set"), QStringLiteral("btSet"));
    auto* btClear = button(this, QStringLiteral("Clear"), QStringLiteral("btClear"));
    auto* btCancel = button(this, QStringLiteral("Cancel"), QStringLiteral("btCancel"));
    // Set and Clear go to the class's own slots, and Cancel rejects.
    connect(btSet, &QPushButton::clicked, this, &TfrmGoto::btSetClick);
    connect(btClear, &QPushButton::clicked, this, &TfrmGoto::btClearClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btSet);
    buttons->addWidget(btClear);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TfrmGoto::run(Action a) {
    // Both texts go to the apply callback with the action. On success the action is remembered and
    // the dialog accepts.
    const Outcome o = m_apply ? m_apply(a, edGoto->text(), edLoop->text()) : Outcome{};
    if (o.ok) {
        m_action = a;
        accept();
        return;
    }
    // Stays open: what was typed is kept, the field at fault selected.
    m_prompter.warning(this, QStringLiteral("Message Editor"), o.message);
    // The loop field is selected only for the loop-range message; any other message selects the
    // go-to field.
    QLineEdit* field = o.message == QLatin1String(text::kLoopRange) ? edLoop : edGoto;
    field->setFocus();
    field->selectAll();
}

TfrmBackground::TfrmBackground(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Background Function"));
    auto* btUse = button(this, QStringLiteral("Use Current Frame"), QStringLiteral("btUse"));
    auto* btClear = button(this, QStringLiteral("Clear Background"), QStringLiteral("btClear"));
    auto* btCancel = button(this, QStringLiteral("Cancel"), QStringLiteral("btCancel"));
    // Each button records its action before accepting; Cancel leaves m_action as it was.
    connect(btUse, &QPushButton::clicked, this, [this] {
        m_action = Use;
        accept();
    });
    connect(btClear, &QPushButton::clicked, this, [this] {
        m_action = Clear;
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(btUse);
    layout->addWidget(btClear);
    layout->addWidget(btCancel);
}

TfrmTravelSpeed::TfrmTravelSpeed(std::uint8_t speed, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Travel Speed"));
    cbSpeed = new QComboBox(this);
    cbSpeed->setObjectName(QStringLiteral("cbSpeed"));
    cbSpeed->addItems({QStringLiteral("A: Slowest"), QStringLiteral("B: Slow"),
                       QStringLiteral("C: Middle"), QStringLiteral("D: High"),
                       QStringLiteral("E: Highest")});
    // Entries A..E in order; speedLetter maps index 0..4 back to 'A'..'E', with no selection
    // giving 'A'.
    cbSpeed->setCurrentIndex(speedEntry(speed));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbSpeed);
    layout->addWidget(okCancel(this));
}

char TfrmTravelSpeed::speedLetter() const {
    return char('A' + std::max(0, cbSpeed->currentIndex()));
}

TfrmBlank::TfrmBlank(QSize sign, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Insert Blank Image"));
    // Starts at the sign's size.
    edWidth = edit(this, QStringLiteral("edWidth"), QString::number(sign.width()));
    edHeight = edit(this, QStringLiteral("edHeight"), QString::number(sign.height()));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Width"), edWidth);
    form->addRow(QStringLiteral("Height"), edHeight);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void TfrmBlank::accept() {
    // blankSize requires whole numbers 1..4096. A bad value only beeps, and the dialog stays open
    // without a message.
    if (!blankSize(edWidth->text(), edHeight->text())) {
        QApplication::beep();
        return;
    }
    QDialog::accept();
}

TfrmAviOptions::TfrmAviOptions(int frames, ui::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter) {
    setWindowTitle(QStringLiteral("AVI Options"));
    edFrames = edit(this, QStringLiteral("edFrames"), QString::number(frames));
    edFrames->setReadOnly(true);
    // The defaults, 100 ms and rate 1, match the script's insert defaults.
    edInterval = edit(this, QStringLiteral("edInterval"), QStringLiteral("100"));
    edRate = edit(this, QStringLiteral("edRate"), QStringLiteral("1"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Frames:"), edFrames);
    form->addRow(QStringLiteral("Interval (ms):"), edInterval);
    form->addRow(QStringLiteral("Frame Capture Rate:"), edRate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

void TfrmAviOptions::accept() {
    int ms = 0, rate = 0;
    const QString refusal = videoOptionsRefusal(edInterval->text(), edRate->text(), &ms, &rate);
    if (!refusal.isEmpty()) {
        m_prompter.warning(this, QStringLiteral("Message Editor"), refusal);
        // A refusal whose text contains "interval" (case-sensitive) selects the interval field;
        // any other refusal selects the rate field.
        QLineEdit* field = refusal.contains(QLatin1String("interval")) ? edInterval : edRate;
        field->setFocus();
        field->selectAll();
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------

int TfrmPreview::s_zoom = 1;

namespace {

// The picture zoom times enlarged, drawn only where it is exposed: a large picture zoomed
// in costs what the window shows, not what the whole enlargement would hold.
class ZoomView : public QWidget {
public:
    // Paints from the QImage reference it is given, so that image must outlive the view;
    // TfrmPreview passes its own member.
    ZoomView(const QImage& picture, QWidget* parent) : QWidget(parent), m_picture(picture) {
        setObjectName(QStringLiteral("ZoomView"));
        // Qt does not erase the background first, which is fine because the widget's fixed size
        // equals the zoomed picture, so the drawing covers it all.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setZoom(int zoom) {
        m_zoom = zoom;
        // At zoom 3 a 120x40 picture makes a 360x120 widget, and the scroll area's bars follow
        // that size.
        setFixedSize(m_picture.size() * zoom);
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        const QRect exposed = e->rect();
        const int z = m_zoom;
        // Whole picture pixels covering the exposed area.
        const QRect source = QRect(QPoint(exposed.left() / z, exposed.top() / z),
                                   QPoint(exposed.right() / z, exposed.bottom() / z))
                                 .intersected(m_picture.rect());
        QPainter p(this);
        if (!source.isEmpty())
            p.drawImage(QRect(source.topLeft() * z, source.size() * z), m_picture, source);
    }

private:
    const QImage& m_picture;
    int m_zoom = 1;
};

} // namespace

TfrmPreview::TfrmPreview(const QString& path, const QImage& picture, QWidget* parent)
    : QDialog(parent), m_picture(picture) {
    // Title with the path in lower case; + and - change s_zoom within 1..kMaxZoom. s_zoom is
    // static, so the next preview opens at the last zoom used.
    setWindowTitle(QStringLiteral("Preview - ") + path.toLower());
    auto* size = new QLabel(
        QStringLiteral(" Size: %1 X %2").arg(picture.width()).arg(picture.height()), this);
    size->setObjectName(QStringLiteral("lbSize"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("lbZoom"));
    auto* btIn = button(this, QStringLiteral("+"), QStringLiteral("btZoomIn"));
    auto* btOut = button(this, QStringLiteral("-"), QStringLiteral("btZoomOut"));
    connect(btIn, &QPushButton::clicked, this, [this] {
        s_zoom = std::min(kMaxZoom, s_zoom + 1);
        showZoom();
    });
    connect(btOut, &QPushButton::clicked, this, [this] {
        s_zoom = std::max(1, s_zoom - 1);
        showZoom();
    });
    // Built over the member m_picture, not the constructor's parameter, since the view keeps a
    // reference.
    m_view = new ZoomView(m_picture, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_view);
    scroll->setAlignment(Qt::AlignCenter);
    auto* bar = new QHBoxLayout;
    bar->addWidget(size, 1);
    bar->addWidget(btOut);
    bar->addWidget(m_zoomLabel);
    bar->addWidget(btIn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(bar);
    showZoom();
    resize(480, 360);
}

void TfrmPreview::showZoom() {
    m_zoomLabel->setText(zoomText(s_zoom));
    // zoomText(2) gives "200%". The cast holds because m_view is the ZoomView made in the
    // constructor.
    static_cast<ZoomView*>(m_view)->setZoom(s_zoom);
}

// ---------------------------------------------------------------------------------------

TfrmChangeDir::TfrmChangeDir(const QString& start, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Change Directory"));
    cbDrive = new QComboBox(this);
    cbDrive->setObjectName(QStringLiteral("cbDrive"));
    // Lists the roots from QDir::drives() and then the home folder; on Unix-like systems drives()
    // gives "/" only.
    for (const QFileInfo& d : QDir::drives())
        cbDrive->addItem(d.absoluteFilePath());
    cbDrive->addItem(QDir::homePath());
    m_model = new QFileSystemModel(this);
    // Shows directories only, without . and .., starting from the file system root.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QStringLiteral("/"));
    tvFolders = new QTreeView(this);
    tvFolders->setObjectName(QStringLiteral("tvFolders"));
    tvFolders->setModel(m_model);
    // Only the name column stays visible.
    for (int c = 1; c < m_model->columnCount(); ++c)
        tvFolders->hideColumn(c);
    tvFolders->header()->hide();
    edFolder = edit(this, QStringLiteral("edFolder"), start);
    // Selects the folder's row and scrolls to it; it is used for the starting folder and for each
    // drive choice.
    auto go = [this](const QString& folder) {
        const QModelIndex i = m_model->index(folder);
        tvFolders->setCurrentIndex(i);
        tvFolders->scrollTo(i);
    };
    // A clicked folder's path goes into the edit, and the edit's text is what folder() returns, so
    // a typed path counts too.
    connect(tvFolders, &QTreeView::clicked, this,
            [this](const QModelIndex& i) { edFolder->setText(m_model->filePath(i)); });
    connect(cbDrive, &QComboBox::activated, this, [this, go](int i) {
        edFolder->setText(cbDrive->itemText(i));
        go(cbDrive->itemText(i));
    });
    go(start);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbDrive);
    layout->addWidget(tvFolders, 1);
    layout->addWidget(edFolder);
    layout->addWidget(okCancel(this));
    resize(360, 420);
}

QString TfrmChangeDir::folder() const {
    // Trimmed; an empty result is treated by btBrowseClick as no choice.
    return edFolder->text().trimmed();
}

// ---------------------------------------------------------------------------------------

TfrmSetup::TfrmSetup(const settings::FramixSettings& s, ui::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_current(s), m_prompter(prompter), m_lastDir(s.lastDir) {
    // Three tabs: System, Directory and VOR Font. values() gathers the raw texts, and accept
    // checks them against m_current through applySetup.
    setWindowTitle(QStringLiteral("Setup"));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));

    auto* system = new QWidget;
    edWidth = edit(system, QStringLiteral("edWidth"), QString::number(s.signWidth));
    edHeight = edit(system, QStringLiteral("edHeight"), QString::number(s.signHeight));
    auto* matrix = new QGroupBox(QStringLiteral("Sign Matrix"), system);
    auto* mf = new QFormLayout(matrix);
    mf->addRow(QStringLiteral("Width:"), edWidth);
    mf->addRow(QStringLiteral("Height:"), edHeight);
    cbAviStretch = new QComboBox(system);
    cbAviStretch->setObjectName(QStringLiteral("cbAviStretch"));
    cbAviStretch->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    // Index 0 is No and 1 is Yes; values() returns this index as aviStretch, so the item order
    // matters.
    cbAviStretch->setCurrentIndex(s.aviStretch ? 1 : 0);
    auto* avi = new QGroupBox(QStringLiteral("AVI Properties"), system);
    auto* af = new QFormLayout(avi);
    af->addRow(QStringLiteral("AVI Stretch:"), cbAviStretch);
    cbWindowsFonts = new QCheckBox(QStringLiteral("Use Windows Fonts"), system);
    cbWindowsFonts->setObjectName(QStringLiteral("cbWindowsFonts"));
    cbWindowsFonts->setChecked(s.windowsFont != 0);
    auto* sl = new QVBoxLayout(system);
    sl->addWidget(matrix);
    sl->addWidget(avi);
    sl->addWidget(cbWindowsFonts);
    sl->addStretch();
    tabs->addTab(system, QStringLiteral("System"));

    auto* directory = new QWidget;
    edDir1 = edit(directory, QStringLiteral("edDir1"), s.dir1);
    edDir2 = edit(directory, QStringLiteral("edDir2"), s.dir2);
    edDir3 = edit(directory, QStringLiteral("edDir3"), s.dir3);
    auto* speed = new QGroupBox(QStringLiteral("Speed Directories"), directory);
    auto* df = new QFormLayout(speed);
    df->addRow(QStringLiteral("(1):"), edDir1);
    df->addRow(QStringLiteral("(2):"), edDir2);
    df->addRow(QStringLiteral("(3):"), edDir3);
    auto* btBrowse = button(directory, QStringLiteral("Browse"), QStringLiteral("btBrowse"));
    btBrowse->setFocusPolicy(Qt::NoFocus); // the speed directory edit keeps the focus
    df->addRow(QString(), btBrowse);
    connect(btBrowse, &QPushButton::clicked, this, &TfrmSetup::btBrowseClick);
    // Remembers the speed directory edit whose selection changed last, for Browse to use when
    // focus is not on one of them.
    for (QLineEdit* e : {edDir1, edDir2, edDir3})
        connect(e, &QLineEdit::selectionChanged, this, [this, e] { m_lastDirEdit = e; });
    auto* dl = new QVBoxLayout(directory);
    dl->addWidget(speed);
    dl->addStretch();
    tabs->addTab(directory, QStringLiteral("Directory"));

    auto* vor = new QWidget;
    edLeft = edit(vor, QStringLiteral("edLeft"), QString::number(s.tftL));
    edTop = edit(vor, QStringLiteral("edTop"), QString::number(s.tftT));
    edRight = edit(vor, QStringLiteral("edRight"), QString::number(s.tftR));
    edBottom = edit(vor, QStringLiteral("edBottom"), QString::number(s.tftB));
    auto* space = new QGroupBox(QStringLiteral("Space Reserved"), vor);
    auto* vf = new QFormLayout(space);
    vf->addRow(QStringLiteral("Left"), edLeft);
    vf->addRow(QStringLiteral("Top"), edTop);
    vf->addRow(QStringLiteral("Right"), edRight);
    vf->addRow(QStringLiteral("Bottom"), edBottom);
    auto* vl = new QVBoxLayout(vor);
    vl->addWidget(space);
    vl->addStretch();
    tabs->addTab(vor, QStringLiteral("VOR Font"));

    tabs->setCurrentIndex(0);
    // Wide enough for every tab caption and a folder path.
    tabs->setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(okCancel(this));
}

// The texts are taken unchecked; only applySetup checks them.
SetupValues TfrmSetup::values() const {
    SetupValues v;
    v.width = edWidth->text();
    v.height = edHeight->text();
    v.aviStretch = cbAviStretch->currentIndex();
    v.windowsFonts = cbWindowsFonts->isChecked();
    v.dir1 = edDir1->text();
    v.dir2 = edDir2->text();
    v.dir3 = edDir3->text();
    v.left = edLeft->text();
    v.top = edTop->text();
    v.right = edRight->text();
    v.bottom = edBottom->text();
    return v;
}

void TfrmSetup::accept() {
    QString error;
    SetupField field = SetupField::None;
    // Only success matters here; the returned settings are not kept by the dialog.
    if (applySetup(m_current, values(), &error, &field)) {
        QDialog::accept();
        return;
    }
    // Nothing is taken: the message, then the refused field selected on its tab.
    m_prompter.warning(this, QStringLiteral("Message Editor"), error);
    // The order must follow SetupField (None, Width, Height, Left, Top, Right, Bottom), since
    // int(field) indexes it; None gives nullptr, and no field is selected.
    QLineEdit* edits[] = {nullptr, edWidth, edHeight, edLeft, edTop, edRight, edBottom};
    if (QLineEdit* e = edits[int(field)]) {
        // Switches to the tab holding the refused field before selecting its text.
        auto* tabs = findChild<QTabWidget*>(QStringLiteral("tabs"));
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(e))
                tabs->setCurrentIndex(i);
        e->setFocus();
        e->selectAll();
    }
}

void TfrmSetup::btBrowseClick() {
    // Because Browse takes no focus, the focused speed directory edit is the target. Otherwise the
    // target is the edit last selected, or edDir1.
    QLineEdit* target = qobject_cast<QLineEdit*>(focusWidget());
    if (target != edDir1 && target != edDir2 && target != edDir3)
        target = m_lastDirEdit ? m_lastDirEdit : edDir1;
    // Starts at the last folder when it exists, else at the target's own text; only a non-empty
    // choice replaces that text.
    const QString start =
        !m_lastDir.isEmpty() && QDir(m_lastDir).exists() ? m_lastDir : target->text();
    TfrmChangeDir dialog(start, this);
    if (m_prompter.exec(dialog) == QDialog::Accepted && !dialog.folder().isEmpty())
        target->setText(dialog.folder());
}

} // namespace framix
