#pragma once
// The editor's dialogs: page name (Insert Page, Rename Page), Function & Speed, System
// Parameters Setup and the sending dialog.
#include "common/settings/linexini.h"

#include <QDialog>

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace ui {
class Prompter;
}

// A page name; OK closes only with a name.
class TPageNameForm : public QDialog {
    Q_OBJECT
public:
    TPageNameForm(QWidget* parent, const QString& caption, const QString& label,
                  const QString& name);
    QString pageName() const;
    QLineEdit* edtPageName = nullptr;

public slots:
    void accept() override;
};

class TfrmAddPage : public TPageNameForm {
    Q_OBJECT
public:
    TfrmAddPage(QWidget* parent, const QString& name)
        : TPageNameForm(parent, QStringLiteral("Insert Page"), QStringLiteral("Page Name"), name) {}
};

class TfrmRenPage : public TPageNameForm {
    Q_OBJECT
public:
    TfrmRenPage(QWidget* parent, const QString& name)
        : TPageNameForm(parent, QStringLiteral("Rename Page"), QStringLiteral("Enter New Name"),
                        name) {}
};

// "Function & Speed": function 0..9 and speed 1..5.
class TfrmMode : public QDialog {
    Q_OBJECT
public:
    TfrmMode(QWidget* parent, int function, int speed);
    int function() const;
    int speed() const;
    QListWidget* lstFunc = nullptr;
    QComboBox* cboSpeed = nullptr;
};

// "System Parameters Setup".
class TfrmParam : public QDialog {
    Q_OBJECT
public:
    TfrmParam(QWidget* parent, ui::Prompter& prompter, const settings::Tsysinfo& info,
              const settings::LinexSignTable& table);
    // The values entered (valid once the dialog was accepted).
    settings::Tsysinfo info() const;
    settings::LinexSignTable table() const;
    // Frames, Width or Height was edited.
    bool screenChanged() const { return m_screenChanged; }

    QTabWidget* pages = nullptr;
    QLineEdit* edtSysTitle = nullptr;
    QLineEdit* edtLines = nullptr;
    QLineEdit* edtWidth = nullptr;
    QLineEdit* edtHeight = nullptr;
    QComboBox* cboIsTCP = nullptr;
    QCheckBox* chkCRC = nullptr;
    QCheckBox* chkSendImmediately = nullptr;
    QLineEdit* edtCRCWaitMSec = nullptr;
    QComboBox* cboPort = nullptr;
    QComboBox* cboSpeed = nullptr;
    QTableWidget* tblIP = nullptr;

public slots:
    void accept() override;

private:
    ui::Prompter& m_prompter;
    settings::Tsysinfo m_info;
    bool m_screenChanged = false;
};

// "Sending Message File to Sign...": the message file, the record counter, the time left and
// the bar.
class TfrmSending : public QDialog {
    Q_OBJECT
public:
    TfrmSending(QWidget* parent, const QString& messageFile);
    // Bytes done of total, and the records still to go (each waits its gap).
    void setProgress(qint64 done, qint64 total, int recordsLeft);

    QLabel* lblMsgFN = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblTimeLeft = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* btCancel = nullptr;
};

// A notice that does not stop the operation: a heading and a short summary in a scrollable
// box of bounded size, with OK.
class TfrmNotice : public QDialog {
    Q_OBJECT
public:
    TfrmNotice(QWidget* parent, const QString& caption);
    void setText(const QString& heading, const QString& text);

    QLabel* lblHeading = nullptr;
    QPlainTextEdit* txtLines = nullptr;
};
