#pragma once
// The Graphics Editor's main window: menus, tool buttons, pen and fill buttons, swatches,
// the text toolbar, the drawing area with its zoom overview and the status bar, all wired
// to the editing session of the core.
#include "pixlet/core/session.h"

#include <QMainWindow>
#include <QMap>

#include <cstdint>
#include <memory>

class QAction;
class QButtonGroup;
class QComboBox;
class QLabel;
class QScrollArea;
class QSlider;
class QTimer;
class QToolButton;

namespace platform {
class Clock;
class RecoveryFile;
} // namespace platform
namespace ui {
class Prompter;
}

namespace pixlet {

class CanvasView;
class Swatch;
class ZoomOverview;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // fontFolder: the program folder with the VOR fonts and ColorDef.INI; clock: what times
    // the recovery file's writes (the event loop's when null).
    TfrmMain(ui::Prompter& prompter, const QString& fontFolder, QWidget* parent = nullptr,
             platform::Clock* clock = nullptr);
    ~TfrmMain() override;

    Session& session() { return m_session; }
    Editor& editor() { return m_session.editor(); }

    // "&Open..." of a named file (also the command line's document).
    void openFile(const QString& path);
    // Re-reads everything the window shows from the core.
    void refresh();
    // Cut and Copy, as the once-a-second check sets them.
    void checkCutCopy();
    // What the first show says once: settings brought into range, and the canvas a run that
    // did not end normally left behind (offered back). Runs from the event loop after the
    // first show; later calls do nothing.
    void startQuestions();
    platform::RecoveryFile& recovery() { return *m_recovery; }

    // Menu items and controls by the names the window gives them.
    QAction* actNew;
    QAction* actOpen;
    QAction* actSave;
    QAction* actLoadCanvas;
    QAction* actSaveCanvas;
    QAction* actSetup;
    QAction* actColorPallet;
    QAction* actExit;
    QAction* actCut;
    QAction* actCopy;
    QAction* actPaste;
    QAction* actUndo;
    QAction* actRedo;
    QAction* actAbout;
    QMap<int, QAction*> toolItems;
    QMap<int, QToolButton*> toolButtons;
    QToolButton* spdUNDO;
    QList<QToolButton*> penButtons;
    QToolButton* NoFill;
    QToolButton* Fill;
    QToolButton* NoBorder;
    Swatch* BorderRect;
    Swatch* InnerRect;
    QWidget* palColors;
    QList<Swatch*> swatches; // S1..S16
    QComboBox* cboFonts;
    QComboBox* cboFontSizes;
    QList<QToolButton*> strokeButtons;
    QSlider* tbSpace;
    QLabel* palZoomStatus;
    QScrollArea* ScrollBox;
    CanvasView* Img;
    ZoomOverview* palZoomWin;
    QList<QLabel*> panels;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    QWidget* buildToolPanel();
    QWidget* buildTextBar();
    void startUp();
    void spdTool0Click(int tool);
    void applyKind();
    void cboFontsClick();
    void warn(const QString& text);

    void fileNew();
    void fileOpen();
    void fileSave();
    void fileLoadCanvas();
    void fileSaveCanvas();
    void fileSetup();
    void fileColorPallet();
    void editCut();
    void editCopy();
    void editPaste();
    void clipboardChanged();
    // The canvas is kept (stored or saved whole): nothing for the recovery file to hold.
    void canvasKept();

    ui::Prompter& m_prompter;
    std::unique_ptr<platform::Clock> m_ownClock;
    std::unique_ptr<platform::RecoveryFile> m_recovery;
    std::uint64_t m_keptRevision = 0; // the canvas as stored or saved whole
    std::uint64_t m_seenRevision = 0; // the canvas the recovery file was last told of
    bool m_questionsAsked = false;
    QString m_fontFolder;
    Session m_session;
    QButtonGroup* m_tools = nullptr;
    QTimer* m_cutCopyTimer = nullptr;
    bool m_started = false;
    bool m_wasZoomed = false;
    QString m_lastFolder;
};

} // namespace pixlet
