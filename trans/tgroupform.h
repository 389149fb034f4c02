#pragma once
// "Send to Group" / "Run on Group": files or a play list sent to every sign of a group at
// once, modal as the transfer window is. One row per sign with its address, progress, result
// in the transfer window's own texts and time taken; a summary at the end; failed signs can
// be retried. Nothing here changes the current location.
#include <QDialog>

#include "common/publish/publisher.h"
#include "common/settings/transini.h"
#include "trans/transenv.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TCommForm;

namespace playlist {
struct PlayListPlan;
}

class TGroupForm : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Send, Run };

    TGroupForm(TransEnv& env, settings::TransSettings& current, TCommForm& comm,
               QWidget* parent = nullptr);
    ~TGroupForm() override;

    // Before each opening: what is sent (the selected files, or the sequence or schedule to
    // run), the sign table of the Setup grid, and whether each file is fetched back.
    void prepare(Kind kind, const QStringList& files, const settings::SignTable& table,
                 bool verify);

    QComboBox* cbGroup;
    QLabel* lbWhat;
    QTableWidget* sgSigns; // name, address, progress, result, time
    QLabel* lbSummary;
    QPushButton* btStart;
    QPushButton* btRetry;
    QPushButton* btCancel;
    QPushButton* btClose;

    // Handlers (public so that tests can drive them as the operator would).
    void btStartClick();
    void btRetryClick();
    void btCancelClick();
    void cbGroupChange();

    // After the window has closed: lets go of the play list it built and the links.
    void release();

    bool running() const { return m_publisher && m_publisher->isRunning(); }
    const publish::GroupPublisher* publisher() const { return m_publisher.get(); }

protected:
    void done(int r) override;
    void reject() override;

private:
    bool buildJob(publish::GroupJob& job);
    void showSigns(const QList<publish::SignTarget>& signs);
    void showRow(int index);
    void groupFinished();
    void setRunning(bool on);

    TransEnv& m_env;
    settings::TransSettings& m_set;
    TCommForm& m_comm;
    Kind m_kind = Kind::Send;
    QStringList m_files;
    settings::SignTable m_table;
    bool m_verify = false;
    std::unique_ptr<playlist::PlayListPlan> m_plan; // Run: kept until the group has it
    std::unique_ptr<publish::GroupPublisher> m_publisher;
};
