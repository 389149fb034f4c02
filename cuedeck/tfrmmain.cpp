/*
 * The main window builds the menus and the picture and creates the file-type dialog and both
 * editors once; each New or Open reuses them. New and Open load a file into one editor, then
 * runSequenceEditor or runScheduleEditor shows it modally. Each of those passes the editor its
 * last source folder and takes back lastFolderToKeep afterwards. The two folders are read from the
 * settings file on the first show and written back when the window closes. A null prompter in the
 * environment is replaced by the default one, so every dialog opened here goes through a prompter.
 */
#include "cuedeck/tfrmmain.h"

#include "common/platform/paths.h"
#include "common/settings/framixini.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/toolsmenu.h"
#include "common/ui/windowfit.h"
#include "cuedeck/core/cuedeckrules.h"
#include "cuedeck/tdlgftype.h"
#include "cuedeck/tfrmsch.h"
#include "cuedeck/tfrmseq.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>

namespace {

// The window's picture: a sign of lit dots over a dark board, with a time line below.
QPixmap picture(const QSize& size) {
    QPixmap pix(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient from dark blue at the top to near black at the bottom.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(18, 26, 48));
    sky.setColorAt(1, QColor(4, 6, 14));
    p.fillRect(pix.rect(), sky);

    // The board: a grid of unlit dots with the title lit in amber.
    const QRect board(30, 30, size.width() - 60, 120);
    p.fillRect(board, QColor(10, 10, 10));
    // The title is drawn into an image one sixth the board's size, and each pixel becomes a dot in
    // a 6-pixel cell. At 480×300 the board is 420×120, so the image is 70×20 and dot (x, y) is
    // centred at board origin plus (6x+3, 6y+3).
    QImage text(board.width() / 6, board.height() / 6, QImage::Format_Grayscale8);
    text.fill(0);
    {
        QPainter t(&text);
        QFont f = t.font();
        f.setPixelSize(text.height() / 2);
        f.setBold(true);
        t.setFont(f);
        t.setPen(Qt::white);
        t.drawText(text.rect(), Qt::AlignCenter, QStringLiteral("SEQ / SCH"));
    }
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) {
            // A pixel with a grey level above 100 gives an amber dot; any other gives a dim one.
            const bool lit = qGray(text.pixel(x, y)) > 100;
            p.setBrush(lit ? QColor(255, 176, 32) : QColor(40, 30, 20));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(board.left() + x * 6 + 3, board.top() + y * 6 + 3), 2.2, 2.2);
        }

    // A day's time line with three entries, the way a schedule fills it.
    const int top = board.bottom() + 40;
    const int left = board.left();
    const int width = board.width();
    p.setPen(QColor(120, 140, 180));
    p.drawLine(left, top + 30, left + width, top + 30);
    // Ticks every three hours from 0 to 24, nine in all. With a width of 420, h=3 gives x =
    // left+52 after integer division.
    for (int h = 0; h <= 24; h += 3) {
        const int x = left + width * h / 24;
        p.drawLine(x, top + 26, x, top + 34);
    }
    const struct {
        int from, to, lane;
        QColor color;
    } bars[] = {{8, 17, 0, QColor(64, 160, 255)},
                {9, 12, 1, QColor(120, 220, 120)},
                {18, 23, 0, QColor(255, 120, 90)}};
    for (const auto& b : bars)
        p.fillRect(
            QRect(left + width * b.from / 24, top + b.lane * 12, width * (b.to - b.from) / 24, 9),
            b.color);
    QFont f = p.font();
    f.setPixelSize(22);
    p.setFont(f);
    p.setPen(QColor(220, 228, 240));
    p.drawText(QRect(0, top + 50, size.width(), 40), Qt::AlignCenter,
               QStringLiteral("Sequence/Scheduler"));
    return pix;
}

} // namespace

TfrmMain::TfrmMain(CuedeckEnv env, QWidget* parent) : QMainWindow(parent), m_env(env) {
    // From here on m_env.prompter is never null, which the editors built below depend on.
    if (!m_env.prompter)
        m_env.prompter = &ui::defaultPrompter();
    setWindowTitle(QLatin1String(cuedeck::kMainCaption));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    New1 = file->addAction(QStringLiteral("&New"), this, &TfrmMain::New1Click);
    New1->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    Open1 = file->addAction(QStringLiteral("&Open"), this, &TfrmMain::Open1Click);
    Open1->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    file->addSeparator();
    Exit1 = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    Exit1->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    menuBar()->addMenu(ui::buildToolsMenu(
        this, toolswitch::Program::Cuedeck, *m_env.prompter,
        [] { return toolswitch::graphicsEditorPath(); }, m_env.programFolder));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    About1 =
        help->addAction(QStringLiteral("About Sequence/Scheduler"), this, &TfrmMain::About1Click);

    imgPicture = new QLabel;
    imgPicture->setPixmap(picture(QSize(480, 300)));
    setCentralWidget(imgPicture);

    // Built once and reused, so the editors keep their state, such as encodings and source folder,
    // between runs.
    dlgFType = new TdlgFType(this);
    frmSeq = new TfrmSeq(m_env, this);
    frmSch = new TfrmSch(m_env, this);
    adjustSize();
    // The window size is fixed at the size hint, which comes from the picture and the menu bar.
    setFixedSize(sizeHint());
    ui::fitWindowSize(this, size(), ui::Placement::Centred);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs only on the first show, so later shows, for example after a restore, do not reload the
    // settings.
    if (!m_shown) {
        m_shown = true;
        readSettings();
    }
}

void TfrmMain::readSettings() {
    settings::FramixIni ini;
    const settings::FramixSettings s = ini.load(settings::FramixUser::Cuedeck);
    m_seqLastDir = s.seqLastDir;
    m_schLastDir = s.schLastDir;
    // When the file does not exist, it is created with the values just loaded.
    if (!ini.exists()) {
        platform::ensureSettingsFolder();
        ini.saveSequenceFolders(m_seqLastDir, m_schLastDir);
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    settings::FramixIni ini;
    platform::ensureSettingsFolder();
    if (ini.saveSequenceFolders(m_seqLastDir, m_schLastDir) != settings::WriteStatus::Ok)
        m_env.prompter->warning(this, QStringLiteral("Warning"), ini.lastError());
    // The close goes ahead even when writing fails; the failure is only reported.
    event->accept();
}

void TfrmMain::New1Click() {
    // The dialog is reset each time, so an earlier choice does not carry over.
    dlgFType->reset();
    if (m_env.prompter->exec(*dlgFType) != QDialog::Accepted)
        return;
    if (dlgFType->scheduleChosen()) {
        frmSch->newFile(QStringLiteral("noname.sch"));
        runScheduleEditor();
    } else {
        frmSeq->newFile(QStringLiteral("noname.seq"), QLatin1String(cuedeck::kSeqSaveFilter));
        runSequenceEditor();
    }
}

void TfrmMain::Open1Click() {
    QString path =
        m_env.prompter->openFileName(this, QStringLiteral("Open"), QDir::currentPath(),
                                     ui::dialogFilter(QLatin1String(cuedeck::kOpenFilter)));
    if (path.isEmpty())
        return;
    // A name typed without an extension is a sequence.
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path))
        path += QStringLiteral(".seq");
    openFile(path);
}

bool TfrmMain::openFile(const QString& path) {
    // Any kind other than Schedule goes to the sequence editor, which gets the save filter for
    // that kind.
    const cuedeck::DocumentKind kind = cuedeck::documentKind(path);
    if (kind == cuedeck::DocumentKind::Schedule) {
        if (!frmSch->openFile(path))
            return false;
        runScheduleEditor();
    } else {
        if (!frmSeq->openFile(path, cuedeck::saveFilter(kind)))
            return false;
        runSequenceEditor();
    }
    return true;
}

void TfrmMain::runSequenceEditor() {
    // The current folder is only a fallback: prepareToShow replaces it when a last folder is
    // stored.
    frmSeq->setSourceFolder(QDir::currentPath());
    frmSeq->prepareToShow(m_seqLastDir);
    m_env.prompter->exec(*frmSeq);
    // Read after the modal run ends, so the next run and the settings written on close see the
    // folder the editor ended on.
    m_seqLastDir = frmSeq->lastFolderToKeep();
}

void TfrmMain::runScheduleEditor() {
    frmSch->setSourceFolder(QDir::currentPath());
    frmSch->prepareToShow(m_schLastDir);
    m_env.prompter->exec(*frmSch);
    m_schLastDir = frmSch->lastFolderToKeep();
}

void TfrmMain::About1Click() {
    m_env.prompter->message(this, QStringLiteral("About Sequence/Scheduler"),
                            QStringLiteral("Sequence/Scheduler\nVersion 4.3"),
                            ui::Icon::Information, ui::Button::Ok, ui::Button::Ok);
}
