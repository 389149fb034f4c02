#pragma once
// "Modem Setup ...": speaker volume and control, connect time and dial-tone check.
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QSpinBox;
class QPushButton;

namespace settings {
struct TransSettings;
}

class TModemSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TModemSetupForm(QWidget* parent = nullptr);
    // Shows the current modem settings and focuses the connect-time box.
    void load(const settings::TransSettings& s);
    // Copies the four values into s (after OK).
    void store(settings::TransSettings& s) const;

    QGroupBox* rgSpeakerVol;
    QGroupBox* rgSpeakerCtrl;
    QButtonGroup* m_volume;
    QButtonGroup* m_control;
    QSpinBox* CSpinEditModemTimeOut;
    QCheckBox* cbChkDialTone;
    QPushButton* btOk;
    QPushButton* btCancel;
};
