#pragma once
// The graphics editor without its windows: the canvas, the tools behind one small
// press/move/release interface (view points in, image points inside), the outline overlay
// (rubber bands, marquee, custom frame: shown over the canvas, never drawn into it), undo
// and redo, the marquee clipboard, the floating paste, the save frame, the zoom view and the
// text editor. The main window, the tests and the script all drive this one class.
#include "pixlet/core/billeditor.h"
#include "pixlet/core/zoom.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QPainter;

namespace pixlet {

// The drawing area the canvas and the zoom region are sized from.
inline constexpr QSize kCanvasSize(625, 415);

// Tool numbers as the buttons and the "&Tools" menu carry them.
enum class Tool {
    Line = 0,
    Rectangle = 1,
    Ellipse = 2,
    RoundRect = 3,
    Marquee = 4,
    Pencil = 5,
    Fill = 6,
    Dropper = 7,
    Eraser = 8,
    Text = 9,
    Zoom = 10,
    SignFrame = 12,
    CustomFrame = 13,
};

struct ToolInfo {
    Tool tool;
    QString hint;       // the button's hint
    QString menu;       // the "&Tools" item
    QString scriptName; // the word of the script's "tool" command
};
// The tools in button order.
const QList<ToolInfo>& toolTable();

enum class FillStyle { NoFill, Fill, NoBorder };
enum class MouseButton { Left, Right, Middle };

// Pen widths the pen buttons offer.
bool validPenWidth(int width);

class Editor {
public:
    // What the editor asks of its surroundings.
    struct Host {
        std::function<void()> beep;
        std::function<void(const QString&)> warning;
    };

    explicit Editor(QSize canvasSize = kCanvasSize);

    void setHost(Host host) { m_host = std::move(host); }

    // --- canvas
    const QImage& canvas() const { return m_canvas; }
    // Counts every change of the canvas: a different value means a different picture may
    // be shown (what the recovery file follows).
    std::uint64_t revision() const { return m_revision; }
    // The size "&New" and stretching use.
    QSize canvasSize() const { return m_canvasSize; }
    // new_canvas: leaves the zoom, black canvas of the canvas size.
    void newCanvas();
    // The stored canvas of the previous run: the canvas takes the picture's size.
    void setCanvasPicture(const QImage& picture);
    // "&Load Canvas...": picture at (0, 0), at its own size or stretched to the canvas size.
    void loadCanvas(const QImage& picture, bool stretch);

    // --- colours and pen
    QRgb foreground() const { return m_foreground; }
    QRgb background() const { return m_background; }
    void setForeground(QRgb c) { m_foreground = c | 0xFF000000u; }
    void setBackground(QRgb c) { m_background = c | 0xFF000000u; }
    int penWidth() const { return m_penWidth; }
    bool setPenWidth(int width);
    FillStyle fillStyle() const { return m_fillStyle; }
    void setFillStyle(FillStyle s) { m_fillStyle = s; }
    QSize signSize() const { return m_signSize; }
    void setSignSize(QSize s) { m_signSize = s; }

    // --- tools
    Tool tool() const { return m_tool; }
    Tool lastDrawingTool() const { return m_lastDrawing; }
    // spdTool0Click. False when the tool cannot be chosen now (the frame tools while zoomed).
    bool chooseTool(Tool tool);

    // --- the pointer over the drawing area (view points: magnified while zoomed)
    void press(QPoint view, MouseButton button);
    void move(QPoint view);
    void release(QPoint view, MouseButton button);
    bool buttonHeld() const { return m_held; }

    // Status panels: "X: %d, Y: %d" and "%d,%d  (%d,%d)".
    QString pointerText() const { return m_pointerText; }
    QString bandText() const { return m_bandText; }

    // --- enabling
    bool cutCopyEnabled() const;
    bool undoEnabled() const { return m_undoEnabled; }
    bool redoEnabled() const { return m_redoEnabled; }
    bool frameToolsEnabled() const { return !m_zoom.zoomed(); }

    // --- clipboard
    // copy_marquee: the marquee's interior; null when it has none.
    QImage copyMarquee() const;
    // Copies the interior and blackens it.
    QImage cut();
    // The picture floats at the top-left corner until the next press on the canvas.
    void paste(const QImage& picture);
    bool pastePending() const { return m_pastePending; }
    // The paste box in view pixels (ten times the picture while zoomed).
    QRect pasteBox() const { return m_pasteBox; }
    void commitPaste();

    // --- undo
    void undo();
    void redo();

    // --- save frame
    bool saveFrameShown() const { return m_saveFrameShown; }
    QRect saveFrame() const { return m_saveFrame; }
    // The canvas under the save frame at its size; black where it reaches past the canvas.
    QImage saveFrameImage() const;

    // --- zoom
    const ZoomView& zoom() const { return m_zoom; }
    void enterZoom(QPoint image);
    void leaveZoom();
    // The overview dragged to shift, and released.
    void panOverview(QPoint shift) { m_zoom.panTo(shift); }
    void endPan() { m_zoom.endPan(m_canvas); }

    // --- text tool
    const BillEditor& text() const { return m_text; }
    bool textShown() const { return m_textShown; }
    void setTextFont(const QString& font) { m_font = font; }
    QString textFont() const { return m_font; }
    void setTextSize(const QString& size) { m_fontSize = size; }
    void setStroke(int stroke) { m_stroke = stroke; }
    int stroke() const { return m_stroke; }
    void setSpace(int space);
    int space() const { return m_space; }
    void setMargins(const fonts::VorMargins& m) { m_margins = m; }
    void setFontFolder(const QString& folder) { m_fontFolder = folder; }
    // A character typed into the shown editor (Windows-1252 code); false when refused.
    bool typeChar(int code);
    void textKey(BillEditor::Key key);
    // commit_text and hide.
    void commitText();
    // The editor's picture and place in view pixels (empty while hidden).
    QRect textRect() const;
    BillEnv billEnv() const;

    // --- what the drawing area shows: the canvas (or the zoom view) with the overlay,
    // the floating paste, the save frame and the text editor.
    QSize viewSize() const;
    QImage composeView(bool caret = false) const;
    // True while an outline (rubber band, marquee, custom frame) is shown.
    bool bandShown() const { return m_bandShown; }

private:
    enum class Drag { None, Text, Paste, SaveFrame };

    QPoint toImage(QPoint view) const { return m_zoom.toImage(view); }
    void canvasChanged();
    void drawShape(QPainter& p, Tool tool, QPoint start, QPoint end, bool overlay) const;
    void drawFinal(Tool tool, QPoint start, QPoint end);
    void eraserSquare(QPoint at);
    void hideBand() { m_bandShown = false; }
    void showText();
    void repaintText();
    void overlayBand(QImage& view) const;

    Host m_host;
    QSize m_canvasSize;
    QImage m_canvas;
    std::uint64_t m_revision = 0;
    QSize m_signSize{100, 50};

    QRgb m_foreground = 0xFFFFFFFF;
    QRgb m_background = 0xFF000000;
    int m_penWidth = 1;
    FillStyle m_fillStyle = FillStyle::NoFill;
    Tool m_tool = Tool::Marquee;
    Tool m_lastDrawing = Tool::Marquee;

    // Drag state in image points.
    QPoint m_start, m_end, m_pencil;
    bool m_held = false;
    bool m_pressed = false;
    bool m_bandShown = false;
    Tool m_bandTool = Tool::Marquee;
    Drag m_drag = Drag::None;
    QPoint m_dragFrom;   // view point where the drag began
    QPoint m_dragOrigin; // the dragged thing's position then
    QString m_pointerText, m_bandText;

    QImage m_undo, m_redo;
    bool m_undoEnabled = false, m_redoEnabled = false;

    QImage m_paste;
    QRect m_pasteBox;
    bool m_pastePending = false;

    QRect m_saveFrame;
    bool m_saveFrameShown = false;

    ZoomView m_zoom;

    BillEditor m_text; // also keeps the picture shown while it is open
    bool m_textShown = false;
    QString m_font, m_fontSize;
    int m_stroke = 1;
    int m_space = 0;
    fonts::VorMargins m_margins;
    QString m_fontFolder;
};

// The border fill: from seed, every 4-connected pixel not of exactly the border colour
// takes fill. Returns the number of pixels filled.
int borderFill(QImage& image, QPoint seed, QRgb border, QRgb fill);

} // namespace pixlet
