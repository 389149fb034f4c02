#pragma once
// The message editor's main window: source list, frame commands, text row, sign panel and
// frame row over the widget-free Editor.
#include "common/platform/clock.h"
#include "common/platform/process.h"
#include "common/platform/recoveryfile.h"
#include "common/settings/framixini.h"
#include "framix/core/editor.h"
#include "framix/core/importers.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QAction;
class QMessageBox;

namespace ui {
class Prompter;
}

namespace framix {

class SignPanel;

// What the window is given from outside; tests fill it with scripted answers and a recorder
// in place of starting the player.
struct FramixEnv {
    ui::Prompter* prompter = nullptr;
    QString programFolder; // fonts and the player
    QString workFolder;    // RUN.ANX
    // Starts a program (command, arguments, caller's folder); empty means platform's start.
    std::function<platform::StartResult(const QString&, const QStringList&, const QString&)> start;
    QString openOnStart; // a message given on the command line
    // What times the recovery file; null for the program's own Qt clock.
    platform::Clock* clock = nullptr;
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(FramixEnv env, QWidget* parent = nullptr);
    ~TfrmMain() override;

    Editor& editor() { return m_editor; }
    TextRenderer& renderer() { return *m_renderer; }
    const settings::FramixSettings& settings() const { return m_settings; }
    int zoom() const { return m_zoom; }
    int selectedText() const { return m_selected; }
    // The source list's folder and selection.
    QString sourceFolder() const { return m_folder; }
    void setSourceFolder(const QString& folder);
    void selectSource(const QString& fileName);
    // The last non-blocking warning shown before Save or RUN PREVIEW.
    QString lastCheckWarning() const { return m_lastCheck; }

    // Commands, as the buttons and menus run them.
    void fileNewClick();
    void fileOpenClick();
    bool fileSaveClick();
    bool fileSaveAsClick();
    void fileSaveBmpClick();
    void fileSetupClick();
    void btInsertClick();
    void btReplaceClick();
    void btDeleteClick();
    void btBlankClick();
    void btTravelClick();
    void btTextClick();
    void edContentReturn();
    void btDelTextClick();
    void btDelAllClick();
    void btUpdateClick();
    void btTravelSpeedClick();
    void btGotoClick();
    void btBackgroundClick();
    void btFunctionsClick();
    void btRunPreviewClick();
    void btPreviewClick();
    void btDatabaseClick();
    void btSpeedDirClick(int n);
    void btRefreshClick();
    void btZoomInClick();
    void btZoomOutClick();
    void deleteSourceFile();
    void editUndoClick();
    void editRedoClick();
    // Moves the current frame by delta places (Edit > Move Frame Earlier / Later).
    void moveFrameClick(int delta);
    void selectText(int index);
    void setTextColour(bool foreground, const QColor& colour);

    // Panel mouse handling in sign pixels.
    void panelPress(QPoint signPos);
    void panelDrag(QPoint signPos);
    // The end of a drag: what it moved is one undo step.
    void panelRelease();

    platform::RecoveryFile& recovery() { return *m_recovery; }

    // Controls, named as the window shows them (tests reach them).
    QListWidget* lbSource;
    QComboBox* cbFilter;
    QLabel *lbDirectory, *lbSize, *lbZoom, *lbPosition, *lbFunctions, *lbSpeed;
    QPushButton *btInsert, *btReplace, *btDelete, *btBlank, *btTravel;
    QPushButton *btText, *btDelText, *btDelAll, *btUpdate, *btTravelSpeed;
    QPushButton *btF, *btB, *btGoto, *btBackground, *btFunctions, *btRunPreview;
    QPushButton *btPrev, *btNext;
    QComboBox *cbFrames, *cbFont, *cbSize;
    QLineEdit *edContent, *edTextX, *edTextY, *edX, *edY, *edW, *edH;
    QProgressBar* pbProgress;
    QLabel *sbFile, *sbModified, *sbSign, *sbClock;
    QMenu* toolsMenu;
    QAction *actUndo, *actRedo, *actInsert, *actReplace, *actDelete;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void startUp();
    void buildWindow();
    void buildMenus();
    void showFrame();
    void refreshPanel(const QRect& area = {});
    void updateStatus();
    void updateEnabling();
    void sourceSelected();
    void fillFontList();
    void fontChosen();
    void applyTextControls();
    anx::TextObject textPrototype() const;
    bool saveTo(const QString& path);
    void showProgress(int done, int total);
    void checkBeforeWriting();
    bool confirmClose();
    // The closing question before the message is discarded; false to keep it.
    bool askSaveChanges();
    // Says what the last action did beyond what was asked.
    void showNotes();
    void startRecovery();
    void offerRecovery();
    void documentChanged();
    void writeSettings();

    FramixEnv m_env;
    ui::Prompter& m_prompter;
    Editor m_editor;
    std::unique_ptr<TextRenderer> m_renderer;
    settings::FramixSettings m_settings;
    bool m_started = false;
    int m_zoom = 2;
    int m_selected = -1;
    bool m_filling = false;
    QString m_folder;
    QString m_lastSize;
    QRgb m_textColour = 0xFFFFFFFF;
    QRgb m_backColour = 0xFF000000;
    SourceKind m_sourceKind = SourceKind::None;
    bool m_sourcePicture = false;
    QPoint m_dragOffset;
    enum class Drag { None, Text, Picture } m_drag = Drag::None;
    QString m_lastCheck;
    QMessageBox* m_checkBox = nullptr;
    SignPanel* m_panel;
    QScrollArea* m_panelScroll;
    QImage m_panelImage;
    QHash<QString, QImage> m_thumbnails;
    std::unique_ptr<platform::QtClock> m_ownClock;
    std::unique_ptr<platform::RecoveryFile> m_recovery;
    std::optional<Editor::Step> m_dragStep;
};

} // namespace framix
