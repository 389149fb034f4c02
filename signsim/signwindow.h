#pragma once
// The virtual sign's window: the LED panel, nothing else. The window can be resized; the LEDs
// then take the largest scale that fits, centred on black.
#include "signsim/ledpanel.h"
#include "signsim/signshow.h"

#include <QTimer>
#include <QWidget>

namespace signsim {

class SignWindow : public QWidget, public ShowSink {
public:
    // The window draws at most one picture this often: steps come every 8 ms at the fastest,
    // which no eye follows, and each drawing of a 512 x 256 panel costs a few milliseconds.
    static constexpr int kFrameMs = 25;

    // The scale when none is asked for.
    static constexpr int kDefaultScale = 6;

    // Caption "Virtual sign - <ID> - <W> x <H>"; the window starts at the panel's size.
    SignWindow(int signId, int width, int height, int scale, QWidget* parent = nullptr);

    // The scale a sign of signSize opens with on a screen area of available: the default,
    // or the largest scale (at least 1) whose window, with room for its frame, fits there.
    static int fittingScale(QSize signSize, QSize available);

    // Keeps the newest screen; the panel is drawn from it within kFrameMs.
    void showScreen(const QImage& screen, std::int64_t atMs) override;
    const LedPanel& panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawPending();
    // Where the panel's picture lies in the window.
    QPoint panelOrigin() const;

    QSize m_signSize;
    LedPanel m_panel;
    QImage m_screen; // the screen last drawn, to draw again at another scale
    QImage m_pending;
    QTimer* m_frameTimer;
};

// Writes what the sign shows as PNG frames with a manifest of durations (equal screens in a
// row are one frame).
class FrameRecorder : public ShowSink {
public:
    // Removes the frames and manifest of an earlier recording in folder first, so that
    // every frame there belongs to the new manifest (error() tells when that failed).
    explicit FrameRecorder(const QString& folder);
    ~FrameRecorder() override;
    void showScreen(const QImage& screen, std::int64_t atMs) override;
    // The last screen lasts until endMs; writes the manifest. False (see error()) when
    // something could not be written.
    bool finish(std::int64_t endMs);
    QString error() const;
    int framesWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace signsim
