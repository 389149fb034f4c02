#pragma once
// The virtual sign's window: the LED panel at its scale, nothing else.
#include "signsim/ledpanel.h"
#include "signsim/signshow.h"

#include <QWidget>

namespace signsim {

class SignWindow : public QWidget, public ShowSink {
public:
    // Caption "Virtual sign - <ID> - <W> x <H>"; the window is the panel's size.
    SignWindow(int signId, int width, int height, int scale, QWidget* parent = nullptr);

    void showScreen(const QImage& screen, std::int64_t atMs) override;
    const LedPanel& panel() const { return m_panel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LedPanel m_panel;
};

// Writes what the sign shows as PNG frames with a manifest of durations (equal screens in a
// row are one frame).
class FrameRecorder : public ShowSink {
public:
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
