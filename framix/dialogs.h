#pragma once
// The message editor's dialogs. Each is a plain form with named controls; the main window
// runs them through the prompter and applies the result with the core's rules.
#include "common/settings/framixini.h"
#include "framix/core/panel.h"

#include <functional>
#include <optional>

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeView;
class QFileSystemModel;

namespace ui {
class Prompter;
}

namespace framix {

// "Functions": the function edit, the 32 codes and the speed list.
class TfrmFunctions : public QDialog {
    Q_OBJECT
public:
    TfrmFunctions(const QString& functions, std::uint8_t speed, QWidget* parent = nullptr);
    QString functions() const;
    char speedLetter() const;

    QLineEdit* edFunctions;
    QListWidget* lbCodes;
    QComboBox* cbSpeed;

private:
    void lbCodesClick(int row);
};

// "Go-To-Loop Function": Set, Clear or Cancel. Set and Clear apply at once; a refusal is
// shown and the dialog stays open with the refused field selected.
class TfrmGoto : public QDialog {
    Q_OBJECT
public:
    enum Action { None, Set, Clear };
    using Apply = std::function<Outcome(Action, const QString& target, const QString& loop)>;
    TfrmGoto(int target, int loop, ui::Prompter& prompter, Apply apply, QWidget* parent = nullptr);
    // What was applied; None when the dialog was cancelled or every try refused.
    Action action() const { return m_action; }
    void btSetClick() { run(Set); }
    void btClearClick() { run(Clear); }
    QLineEdit* edGoto;
    QLineEdit* edLoop;

private:
    void run(Action a);
    ui::Prompter& m_prompter;
    Apply m_apply;
    Action m_action = None;
};

// "Background Function": "Use Current Frame" or "Clear Background".
class TfrmBackground : public QDialog {
    Q_OBJECT
public:
    enum Action { None, Use, Clear };
    explicit TfrmBackground(QWidget* parent = nullptr);
    Action action() const { return m_action; }
    void setAction(Action a) { m_action = a; }

private:
    Action m_action = None;
};

// "Travel Speed": "A: Slowest" .. "E: Highest".
class TfrmTravelSpeed : public QDialog {
    Q_OBJECT
public:
    TfrmTravelSpeed(std::uint8_t speed, QWidget* parent = nullptr);
    char speedLetter() const;
    QComboBox* cbSpeed;
};

// "Insert Blank Image": Width and Height, whole numbers 1..4096 (else a beep, the dialog stays).
class TfrmBlank : public QDialog {
    Q_OBJECT
public:
    TfrmBlank(QSize sign, QWidget* parent = nullptr);
    void accept() override;
    QLineEdit* edWidth;
    QLineEdit* edHeight;
};

// "AVI Options": "Frames:" (read-only), "Interval (ms):", "Frame Capture Rate:". OK with a
// value out of range says so and stays open.
class TfrmAviOptions : public QDialog {
    Q_OBJECT
public:
    TfrmAviOptions(int frames, ui::Prompter& prompter, QWidget* parent = nullptr);
    void accept() override;
    QLineEdit* edFrames;
    QLineEdit* edInterval;
    QLineEdit* edRate;

private:
    ui::Prompter& m_prompter;
};

// "Preview": the selected source picture with its size and a zoom kept between openings;
// only the part in view is drawn, however large the picture and the zoom.
class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    TfrmPreview(const QString& path, const QImage& picture, QWidget* parent = nullptr);
    static int zoom() { return s_zoom; }

private:
    void showZoom();
    static int s_zoom;
    QImage m_picture;
    QWidget* m_view; // draws only its visible part
    QLabel* m_zoomLabel;
};

// "Change Directory": a drive box and the folder tree.
class TfrmChangeDir : public QDialog {
    Q_OBJECT
public:
    TfrmChangeDir(const QString& start, QWidget* parent = nullptr);
    QString folder() const;
    QComboBox* cbDrive;
    QLineEdit* edFolder;
    QTreeView* tvFolders;

private:
    QFileSystemModel* m_model;
};

// "Setup": tabs "System", "Directory" and "VOR Font". OK takes nothing until every value
// reads: a refusal is shown and the dialog stays open with the refused field selected.
class TfrmSetup : public QDialog {
    Q_OBJECT
public:
    TfrmSetup(const settings::FramixSettings& s, ui::Prompter& prompter, QWidget* parent = nullptr);
    void accept() override;
    // The values as typed, and what OK takes from them.
    SetupValues values() const;
    QLineEdit *edWidth, *edHeight;
    QComboBox* cbAviStretch;
    QCheckBox* cbWindowsFonts;
    QLineEdit *edDir1, *edDir2, *edDir3;
    QLineEdit *edLeft, *edTop, *edRight, *edBottom;

private:
    void btBrowseClick();
    settings::FramixSettings m_current;
    ui::Prompter& m_prompter;
    QString m_lastDir;
    QLineEdit* m_lastDirEdit = nullptr;
};

} // namespace framix
