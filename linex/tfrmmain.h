#pragma once
// The Multi-line Editor's main window: the page list, one line editor per frame with its
// alignment, function and speed, the page's pause, and the menus that open, save, preview
// and send the message.
#include "common/fonts/ptneditorfonts.h"
#include "common/platform/recoveryfile.h"
#include "common/settings/linexini.h"
#include "linex/core/billrender.h"
#include "linex/core/document.h"
#include "linex/core/message.h"
#include "linex/core/sender.h"
#include "linex/linexenv.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QToolButton;
class TBillEditor;
#include "linex/dialogs.h"

class TfrmMain : public QMainWindow, private linex::SendController::Host {
    Q_OBJECT
public:
    explicit TfrmMain(const LinexEnv& env, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Start-up (runs once, when the window is first shown). False when the editor fonts
    // are missing; the window then closes.
    bool startUp();
    // Opens a message as Open does, without the dialog.
    void openFile(const QString& path);
    // The message start-up opens instead of starting a new one (the command line).
    void setStartFile(const QString& path) { m_startFile = path; }

    // Menu and button handlers.
    void miNewClick();
    void miOpenClick();
    void miSaveClick();
    void miSaveAsClick();
    void ParametersSetup1Click();
    void spdAddClick();
    void spdDelClick();
    void spdRenClick();
    void spdPreviewClick();
    void spdSendClick();
    void lstPagesClick(int row);
    void alignClick(int frame);
    void modeClick(int frame);
    // Edit menu.
    void miUndoClick();
    void miRedoClick();
    void miMovePageClick(int by);

    // For the tests.
    const linex::Message& message() const { return m_doc.message(); }
    QUndoStack& undoStack() { return m_doc.undoStack(); }
    TBillEditor* bill(int frame) const { return m_bills.at(std::size_t(frame - 1)); }
    int frames() const { return int(m_bills.size()); }
    int signId() const { return m_signId; }
    const linex::SendController& sendController() const { return *m_send; }
    TfrmSending* sendingDialog() const { return m_sending; }
    QStringList lastContentWarnings() const { return m_lastWarnings; }
    TfrmNotice* notice() const { return m_notice; }

    QComboBox* cboSigns = nullptr;
    QComboBox* cboID = nullptr;
    QComboBox* cboType = nullptr;
    QPushButton* btDial = nullptr;
    QPushButton* btHangUp = nullptr;
    QPushButton* btSend = nullptr;
    QPushButton* btExit = nullptr;
    QComboBox* cboFont = nullptr;
    QComboBox* cboColor = nullptr;
    QComboBox* cboKind = nullptr;
    QListWidget* lstPages = nullptr;
    QPushButton* spdAdd = nullptr;
    QPushButton* spdDel = nullptr;
    QPushButton* spdRen = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QLineEdit* edtPause = nullptr;
    QPushButton* spdPreview = nullptr;
    QLabel* lblFileState = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* lblPages = nullptr;
    QLabel* palSignInfo = nullptr;
    std::vector<QToolButton*> spdAlign, spdFunc, spdSpeed;
    QAction* miUndo = nullptr;
    QAction* miRedo = nullptr;
    QAction* miMoveUp = nullptr;
    QAction* miMoveDown = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // SendController::Host
    void warn(const QString& text) override;
    void linkError(const QString& text) override;
    void beginSending() override;

    void buildWindow();
    void buildMenus();
    void createFrames();
    // 790 x 510, or 790 x 550 on an 800-pixel screen with 120 dots per inch or more.
    QSize partSize() const;
    bool storePage();
    void showPage();
    void clearScreen();
    void refreshPageList();
    void updateStatus();
    // The save question; false when the operation must stop.
    bool askSave();
    bool saveTo(const QString& fileName);
    void newMessage();
    void openPath(const QString& path);
    bool addPageThroughDialog(bool duringNew);
    void focusCurrentEditor();
    void applyPortSettings();
    void fillSigns();
    // Says what the message cannot carry as it stands (before Save, Preview and Send); the
    // message's own name counts where it goes into the sign text (not for Preview).
    void noteContent(bool withName = true);
    // A short, scrollable summary of lines under a heading, without stopping the operation.
    void notify(const QString& heading, const QStringList& lines);
    void showUndone(const linex::EditPlace& place);
    // An earlier run's unsaved message offered back; true when it was restored.
    bool offerRecovery();
    void keepForRecovery();
    void endSending(bool ok);
    settings::Tsysinfo runSettings() const;
    signtext::BuildOptions options(const QString& fileName) const;

    LinexEnv m_env;
    ui::Prompter& m_prompter;
    platform::Clock& m_clock;
    settings::LinexIni m_ini;
    settings::Tsysinfo m_info; // as saved
    settings::LinexSignTable m_table;
    int m_frames = 4; // Frames, Width and Height read at start-up
    int m_width = 288;
    int m_height = 16;
    int m_signId = 1;
    int m_font = 5;
    int m_color = 0;
    int m_kind = 0;
    int m_currentEditor = 1;
    bool m_started = false;
    bool m_closing = false;
    linex::MessageDocument m_doc;
    // Codes of the opened page file brought into range, said again until the message is saved.
    QStringList m_corrections;
    std::unique_ptr<platform::RecoveryFile> m_recovery;
    fonts::PtnEditorFonts m_fonts;
    linex::BillRenderer m_renderer{m_fonts};
    std::vector<TBillEditor*> m_bills;
    std::unique_ptr<linex::SendController> m_send;
    linex::MessageSender m_sender;
    std::unique_ptr<signlink::Transport> m_serial;
    QString m_serialName = QStringLiteral("COM1");
    int m_serialBaud = 9600;
    QPointer<TfrmSending> m_sending;
    QPointer<TfrmNotice> m_notice;
    QStringList m_lastWarnings;
    QString m_startFile;
};
