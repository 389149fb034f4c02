#pragma once
// The player window: the sign's picture stretched over the client area and, in preview
// mode, a tool bar with Play/Pause, Stop, the page counter and the progress. It plays its
// file once when first shown and closes when the playing ends.
#include "common/player/engine.h"
#include "reelo/playeroptions.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QProgressBar;
class QToolBar;
class QToolButton;

namespace ui {
class Prompter;
}

namespace reelo {

// The picture control: draws the display picture over its whole area (stretch on).
class PictureControl : public QWidget {
public:
    explicit PictureControl(QWidget* parent = nullptr);
    void setPicture(const QImage* image) { m_image = image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* m_image = nullptr;
};

class TMainForm : public QWidget, public player::PresentSink {
    Q_OBJECT
public:
    // Builds the window for options (preview or sign mode); clock and random drive the engine.
    TMainForm(const PlayerOptions& options, platform::Clock& clock, player::RandomSource& random,
              ui::Prompter& prompter, QWidget* parent = nullptr);
    ~TMainForm() override;

    player::Engine& engine() { return m_engine; }
    bool isPreview() const { return m_options.preview; }
    int toolBarHeight() const;

    // The window message 1129 (user message base 1024 + 105): answered with 999 and no
    // other action.
    int wmUser105() const { return 999; }
    // Another start of the player asked for this window: restore or bring it to the front.
    void bringToFront();
    // The screen area the window sizes and centres itself in (tests give a fake one); by
    // default the available area of the window's screen.
    void setScreenArea(const QRect& area) { m_screenArea = area; }

    // Controls, named as the window's design names them.
    PictureControl* imgDisplay = nullptr;
    QToolBar* ToolBar = nullptr;
    QToolButton* tbPlayPause = nullptr;
    QToolButton* tbStop = nullptr;
    QLabel* stPage = nullptr;
    QProgressBar* ProgressBar = nullptr;

    // PresentSink
    void present(const player::PresentedStep& step) override;
    void progress(const QString& pageText, int percent) override;
    void playError(const QString& message) override;

signals:
    // The playing has ended (or was stopped); the window closes right after.
    void playingFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void tbPlayPauseClick();
    void tbStopClick();
    void FormActivate();
    void FormResize();
    void centreOnScreen();
    void updatePlayPauseImage();

    PlayerOptions m_options;
    ui::Prompter& m_prompter;
    player::Engine m_engine;
    QRect screenArea() const;

    QRect m_screenArea;
    bool m_activated = false;
    bool m_adjusting = false;
};

} // namespace reelo
