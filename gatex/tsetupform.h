#pragma once
// The launcher's Setup dialog: the sign matrix shared with the editors, where the Graphics
// Editor is installed, and which program buttons are shown.
#include <QDialog>

#include "common/settings/transini.h"
#include "gatex/gatexenv.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace ui {
class Prompter;
}

class TSetupForm : public QDialog {
    Q_OBJECT
public:
    // env.prompter must be set.
    explicit TSetupForm(const GatexEnv& env, QWidget* parent = nullptr);

    // The sign matrix from Framix.INI (128 x 48 when it holds none), before each opening.
    void loadSignSize();
    // The six check boxes.
    void setFlags(const settings::MainMenuFlags& flags);
    settings::MainMenuFlags flags() const;
    QString programLocation() const;

    QSpinBox* seWidth;
    QSpinBox* seHeight;
    QLineEdit* edProgramLocation;
    QPushButton* btBrowse;
    QCheckBox* cbGraphics;
    QCheckBox* cbAnx;
    QCheckBox* cbMultiLine;
    QCheckBox* cbScore;
    QCheckBox* cbSeqSch;
    QCheckBox* cbMendo;
    QPushButton* btOK;
    QPushButton* btCancel;

    void btBrowseClick();
    // Writes the sign matrix to Framix.INI and closes the dialog; a failed write is shown
    // and the dialog stays open with what the operator typed.
    void btOKClick();

private:
    ui::Prompter& m_prompter;
    std::function<QString(QWidget*, const QString&)> m_chooseProgram;
    QString m_programFolder;
};
