#pragma once
// The Sign Communication main window: local media on the left, the sign's files on the
// right, and every sign action as one or more operations of the transfer window.
#include <QMainWindow>

#include "common/settings/transini.h"
#include "trans/transenv.h"

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QToolButton;
class QAction;
class TCommForm;
class TDateForm;
class TDimForm;
class TGroupForm;
class TLogForm;
class TModemForm;
class TModemSetupForm;
class TSetupForm;
class TAboutBox;
namespace ui {
class LocalFilePane;
}

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TransEnv env, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Settings as held while the program runs.
    settings::TransSettings& current() { return m_set; }
    TCommForm* commForm() const { return m_comm.get(); }
    TSetupForm* setupForm() const { return m_setup.get(); }
    TDateForm* dateForm() const { return m_date.get(); }
    TDimForm* dimForm() const { return m_dim.get(); }
    TLogForm* logForm() const { return m_log.get(); }
    TModemForm* modemForm() const { return m_modem.get(); }
    TModemSetupForm* modemSetupForm() const { return m_modemSetup.get(); }
    TGroupForm* groupForm() const { return m_group.get(); }
    // The folder shown in the local pane (ends in "/").
    QString localFolder() const;
    // Shows folder in the local pane (lists re-read, local actions off).
    void setLocalFolder(const QString& folder);
    // Re-reads the file and folder lists of the local pane.
    void refreshLocalLists();
    // Selects the named files in the file list, as clicks would (enabling rules applied).
    void selectLocalFiles(const QStringList& names);
    // Selects remote listing lines by index, as clicks would.
    void selectRemoteLines(const QList<int>& rows);
    // Saves the settings (OK in Setup, OK in Modem Setup, program end).
    void saveSettings();

    // Controls.
    QComboBox* cbLocation;
    QPushButton* btDial;
    QPushButton* btHangUp;
    QPushButton* btClose;
    ui::LocalFilePane* localPane;
    QComboBox* DriveComboBox;
    QListWidget* DirectoryListBox;
    QListWidget* FileListBox;
    QComboBox* FilterComboBox;
    QPushButton* sbRefreshLocalFile;
    QListWidget* DirList;
    QToolButton* sbDel;
    QToolButton* sbGet;
    QToolButton* sbDim;
    QLabel* lbFreeSpace;
    QPushButton* btDir;
    QPushButton* btInsert;
    QPushButton* btSend;
    QPushButton* btSendGroup;
    QPushButton* btRun;
    QPushButton* btLog;
    QLabel* m_statusPanel;
    QMenu* PopupMenu;
    QAction* ViewFile;
    QAction* CopyTo;
    QAction* MoveTo;
    QAction* DelFile;
    QAction* ParaSetup;
    QAction* ModemSetup;
    QAction* SendToGroup;
    QAction* RunOnGroup;
    QAction* Exit;
    QAction* ReplaySign;
    QAction* RestartSign;
    QAction* SetSignDate;
    QAction* SetSignTime;
    QAction* About;

    // Handlers (public so that tests can drive them as the operator would).
    void btDirClick();
    void btSendClick();
    void btInsertClick();
    void btRunClick();
    void btLogClick();
    void sbGetClick();
    void sbDelClick();
    void sbDimClick();
    void ParaSetupClick();
    void ModemSetupClick();
    void SendToGroupClick();
    void RunOnGroupClick();
    void ReplaySignClick();
    void RestartSignClick();
    void SetSignDateClick();
    void SetSignTimeClick();
    void btDialClick();
    void btHangUpClick();
    void cbLocationChange();
    void FileListBoxClick(const QStringList& names);
    void DirListClick();
    // Reads DIR.TMP from the program folder into the remote pane.
    void showSignListing();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildWindow();
    void buildMenus();
    QWidget* buildLocalPane();
    QWidget* buildRemotePane();
    void placeWindow();
    void loadSettings();
    void refreshStatusLine();
    bool checkSignId();
    void setLocalActions(bool insertPlay, bool send, bool run);
    // The files selected in the local pane, with their folder.
    QStringList selectedLocalFiles() const;
    int sendFile(const QString& signPath, const QString& localFile);
    // Fetches a file just sent back into a temporary folder and reports a difference.
    void verifySent(const QString& localFile, const QString& signName);
    void FormClose();

    TransEnv m_env;
    settings::TransIni m_ini;
    settings::TransSettings m_set;
    bool m_verifyAfterSend = false; // System / Verify After Send
    bool m_dialled = false;
    bool m_closed = false;
    std::unique_ptr<TAboutBox> m_about;
    std::unique_ptr<TSetupForm> m_setup;
    std::unique_ptr<TCommForm> m_comm;
    std::unique_ptr<TDateForm> m_date;
    std::unique_ptr<TLogForm> m_log;
    std::unique_ptr<TModemForm> m_modem;
    std::unique_ptr<TModemSetupForm> m_modemSetup;
    std::unique_ptr<TDimForm> m_dim;
    std::unique_ptr<TGroupForm> m_group;
};
