#pragma once
// The launcher's main window: a column of program buttons under the suite's title, each
// bringing its program to the front or starting it, and the Setup that chooses them.
#include <QMainWindow>

#include "common/settings/transini.h"
#include "gatex/gatexenv.h"

#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TSetupForm;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(GatexEnv env, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The Setup dialog, made at its first use and kept, so its boxes keep what the operator
    // left in them.
    TSetupForm* setupForm();
    // What the Setup boxes hold: read from TRANS.INI at start, then the dialog's.
    settings::MainMenuFlags shownPrograms() const;
    QString programLocation() const;
    // The program buttons top to bottom ("Graphics Editor" .. "Sign Communication").
    const std::array<QPushButton*, 7>& programButtons() const { return m_buttons; }
    // The Tools menu's seven entries, in order.
    QList<QAction*> toolActions() const;

    QMenu* FileMenu;
    QAction* Setup;
    QAction* Exit;
    QMenu* ToolsMenu;
    QMenu* HelpMenu;
    QAction* About;
    QLabel* imTitle;
    QWidget* plButtons;
    QLabel* lbVersion;

    void SetupClick();
    void AboutClick();
    // Shows the buttons the Setup boxes choose, stacks them and fits the window around them.
    void arrange_buttons();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GatexEnv m_env;
    std::unique_ptr<TSetupForm> m_setup;
    settings::MainMenuFlags m_startFlags; // the boxes before the dialog exists
    QString m_startLocation;
    std::array<QPushButton*, 7> m_buttons{};
    bool m_arranged = false;
    bool m_placed = false;
};
