#pragma once
// The Score Editor's main window: 20 field rows on the left, the preview and the sign
// commands on the right, the score document behind them.
#include <QMainWindow>
#include <QProgressBar>

#include "common/fonts/ptnfont.h"
#include "common/platform/clock.h"
#include "common/signtext/scoredoc.h"
#include "tallo/core/preview.h"
#include "tallo/fieldwidgets.h"
#include "tallo/talloenv.h"

#include <array>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class TSetTxtForm;
class TSetupForm;
namespace tallo {
class ModalCount;
}
namespace signlink {
class ScoreCommand;
class Transport;
enum class ScoreCommandKind;
} // namespace signlink

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TalloEnv env, QWidget* parent = nullptr);
    ~TMainForm() override;

    signtext::ScoreDocument& document() { return m_doc; }
    const QImage& previewPicture() const { return m_picture; }
    const tallo::PreviewZoom& zoom() const { return m_zoom; }
    QSize signSize() const { return m_signSize; }
    bool directPortMode() const { return m_directPort; }
    TSetTxtForm* setTxtForm() const { return m_setTxt.get(); }
    TSetupForm* setupForm() const { return m_setup.get(); }
    // The layout notes under the preview (fields outside the sign, overlapping, cut short).
    QStringList layoutNotes() const;

    // Opens path as Open does after its dialog.
    void openFile(const QString& path);
    // The command line and a second start: the save question, then openFile(). While a
    // question or dialog of the window is open the request waits until it has closed (the
    // latest request wins).
    void openRequested(const QString& path);

    // Controls.
    QToolButton* btNew;
    QToolButton* btOpen;
    QToolButton* btSave;
    QSpinBox* seSignId;
    QPushButton* btClose;
    QScrollArea* sbFields;
    std::array<QPushButton*, signtext::kScoreFields> btField{};
    std::array<QLineEdit*, signtext::kScoreFields> edField{};
    std::array<tallo::FieldStepper*, signtext::kScoreFields> udField{};
    QScrollArea* sbPreview;
    tallo::PreviewView* imPreview;
    QListWidget* lbLayoutNotes;
    QPushButton* btZoomIn;
    QPushButton* btZoomOut;
    QPushButton* btPreview;
    QPushButton* btSend;
    QPushButton* btClear;
    QPushButton* btDelete;
    QSpinBox* seShowTime;
    QProgressBar* Gauge;
    QLabel* stSize;
    QLabel* stZoom;
    QLabel* stPort;
    QProgressBar* stGauge;
    QAction* New;
    QAction* Open;
    QAction* Save;
    QAction* SaveAs;
    QAction* ImportTxt;
    QAction* ExportTxt;
    QAction* Setup;
    QAction* Exit;
    QAction* About;

    // Handlers (public so that tests drive them as the operator would).
    void NewClick();
    void OpenClick();
    // False when the file could not be written (the operator was told).
    bool SaveClick();
    void SaveAsClick();
    void ImportClick();
    void ExportClick();
    void SetupClick();
    void AboutClick();
    void btFieldClick(int index);
    void edFieldChange(int index, const QString& text);
    void btZoomInClick();
    void btZoomOutClick();
    void btPreviewClick();
    void btSendClick();
    void btClearClick();
    void btDeleteClick();
    void seSignIdChange(int value);
    void seShowTimeChange(int value);
    // True while Send, Clear or Delete runs.
    bool commandRunning() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    QWidget* buildFieldRows();
    QWidget* buildRightSide();
    void placeRows();
    void placeWindow();
    void readSettings();
    void refreshStatus();
    void refreshRows();
    void refreshDocumentControls();
    void clearAllFields();
    void focusField1();
    // The save question; false when the operator chose Cancel (or Yes and the save failed).
    bool askSave();
    // Loads path (already in upper case) into the document; false when it was refused.
    bool loadFile(const QString& path);
    bool writeScore(const QString& path);
    void redrawPreview();
    void refreshLayoutNotes(const QList<tallo::FieldExtent>& extents);
    tallo::ClockTexts clockTexts() const;
    void runCommand(signlink::ScoreCommandKind kind, const QByteArray& bytes);
    void setGauge(int percent);
    // Status panel 3 shows text for a while, then the port text again.
    void showCommandStatus(const QString& text);
    // The real folder of the current file: dialogs start there.
    QString folderOfCurrentFile() const;
    // Makes name (upper case, as the document keeps it) the current file, read and written
    // at real (the file the operator chose, in its real spelling).
    void setCurrentFile(const QString& name, const QString& real);
    // The question before a save or send that would turn characters into "?"; true to go on.
    bool acceptLoss(const QString& lost, const QString& where);
    void releaseHeldOpen();

    TalloEnv m_env;
    std::unique_ptr<tallo::ModalCount> m_modal;
    QString m_heldOpen;
    platform::TimerId m_heldTimer = 0;
    platform::TimerId m_statusTimer = 0;
    signtext::ScoreDocument m_doc;
    QString m_realFile; // the current file on disk; m_doc.fileName is its upper-case name
    fonts::PtnFontSet m_fonts;
    QImage m_picture;
    tallo::PreviewZoom m_zoom;
    QSize m_signSize{128, 48};
    // The size was brought into the Setup's range from what Framix.INI holds: the other
    // editors keep reading their own value until Setup changes it.
    bool m_keepStoredSize = false;
    QString m_comPort = QStringLiteral("COM1");
    int m_baudRate = 9600;
    QString m_graphicsPath;
    bool m_directPort = false;
    bool m_refreshing = false;
    bool m_closing = false;
    std::unique_ptr<TSetTxtForm> m_setTxt;
    std::unique_ptr<TSetupForm> m_setup;
    std::unique_ptr<signlink::ScoreCommand> m_command;
    std::unique_ptr<signlink::Transport> m_line;
};
