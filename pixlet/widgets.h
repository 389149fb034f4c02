#pragma once
// Small widgets of the graphics editor's windows: a colour swatch, the drawing area that
// shows the editor core and feeds it the pointer and keys, and the zoom overview.
#include <QColor>
#include <QFrame>
#include <QWidget>

namespace pixlet {

class Editor;

// A coloured square that reports presses with their button.
class Swatch : public QFrame {
    Q_OBJECT
public:
    explicit Swatch(QWidget* parent = nullptr, QSize size = QSize(20, 20));
    QColor colour() const { return m_colour; }
    void setColour(const QColor& c);

signals:
    void pressed(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_colour = Qt::black;
};

// The canvas holder: the canvas or the zoom view with everything that floats over it.
class CanvasView : public QWidget {
    Q_OBJECT
public:
    CanvasView(Editor& editor, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // Takes the editor's view size after a change.
    void refresh();

signals:
    // The editor changed through the pointer or the keyboard.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Editor& m_editor;
};

// palZoomWin: the zoomed region at 1:1 inside a 4-pixel border; dragging pans the region.
class ZoomOverview : public QFrame {
    Q_OBJECT
public:
    ZoomOverview(Editor& editor, QWidget* parent = nullptr);
    void refresh();

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Editor& m_editor;
    bool m_dragging = false;
    QPoint m_from;
    QPoint m_origin;
};

} // namespace pixlet
