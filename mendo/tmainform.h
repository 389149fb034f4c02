#pragma once
// The Sign Maintenance main window: local files on the left, the sign's files on the right,
// the service commands, and a live on-line indicator fed by polling the sign every 500 ms.
// Sign actions do nothing while the sign does not answer the polling.
#include <QMainWindow>

#include "common/platform/clock.h"
#include "common/settings/mendoini.h"
#include "mendo/mendoenv.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;
class TCommForm;
class TDateForm;
class TModemForm;
class TSetupForm;
namespace signlink {
class LinkSupervisor;
}
namespace ui {
class LocalFilePane;
}

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(MendoEnv env, QWidget* parent = nullptr);
    ~TMainForm() override;

    settings::MendoSettings& current() { return m_set; }
    TCommForm* commForm() const { return m_comm.get(); }
    TSetupForm* setupForm() const { return m_setup.get(); }
    TDateForm* dateForm() const { return m_date.get(); }
    TModemForm* modemForm() const { return m_modem.get(); }
    signlink::LinkSupervisor* supervisor() const { return m_poll.get(); }
    // The folder shown in the local pane (ends in "/").
    QString localFolder() const;
    // Selects local files by name, or remote lines by index, as clicks would.
    void selectLocalFiles(const QStringList& names);
    void selectRemoteLines(const QList<int>& rows);
    // Reads DIR.TMP from the work folder into the remote pane, every file line.
    void showSignListing();

    QSpinBox* CSpinEditID;
    QPushButton* btDial;
    QPushButton* btHangUp;
    QPushButton* btClose;
    ui::LocalFilePane* localPane;
    QToolButton* sbGet;
    QToolButton* sbSend;
    QListWidget* DirList;
    QToolButton* sbDel;
    QToolButton* sbDir;
    QLabel* lbFreeSpace;
    QLabel* m_panelPort;
    QLabel* m_panelLine;
    QAction* ParaSetup;
    QAction* Exit;
    QAction* COMTest;
    QAction* RestoreSign;
    QAction* RestartSign;
    QAction* Disconnect;
    QAction* SetupDate;
    QAction* SetupTime;
    QAction* About;

    // Handlers (public so that tests drive them as the operator would).
    void sbSendClick();
    void sbGetClick();
    void sbDelClick();
    void sbDirClick();
    void COMTestClick();
    void RestoreSignClick();
    void RestartSignClick();
    void DisconnectClick();
    void SetupDateClick();
    void SetupTimeClick();
    void ParaSetupClick();
    void btDialClick();
    void btHangUpClick();
    void AboutClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    QWidget* buildRemotePane();
    void loadSettings();
    void saveSettings();
    void refreshStatusLine();
    void openPort();
    // The sign-action check; then the action, and polling on again afterwards. Off line the
    // action does nothing, and the status line says why for a moment.
    void signAction(const std::function<void()>& action);
    void showOffLineForAMoment();
    // True when files can be written into folder; otherwise the operator is told its name and
    // why, before anything is asked of the sign.
    bool folderWritable(const QString& folder);
    // The listing into the work folder, then shown.
    void fetchListing();
    // The remote pane without a listing: no lines, no free space, no delete or get.
    void clearRemotePane();
    void FormClose();

    MendoEnv m_env;
    settings::MendoIni m_ini;
    settings::MendoSettings m_set;
    std::uint8_t m_signId = 1;
    bool m_closed = false;
    platform::TimerId m_offLineTimer = 0;
    std::unique_ptr<TSetupForm> m_setup;
    std::unique_ptr<TDateForm> m_date;
    std::unique_ptr<TCommForm> m_comm;
    std::unique_ptr<TModemForm> m_modem;
    std::unique_ptr<signlink::LinkSupervisor> m_poll;
};
