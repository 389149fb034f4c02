#pragma once
// The line editor of one frame: its cells drawn in the sign's fonts, 2 x 2 screen pixels per
// sign pixel, edited from the left edge while it has the focus and shown with its alignment
// otherwise. Shift with the arrows, Home and End selects; Ctrl+C, Ctrl+X and Ctrl+V copy, cut
// and paste (characters the line does not take are refused as typed ones are).
#include "linex/core/billline.h"
#include "linex/core/document.h"

#include <QImage>
#include <QWidget>

namespace linex {
class BillRenderer;
}

class TBillEditor : public QWidget {
    Q_OBJECT
public:
    // width and height in sign pixels; n is the frame number (the tag).
    TBillEditor(QWidget* parent, int n, int signWidth, int frameHeight,
                linex::BillRenderer& renderer);

    int tag() const { return m_tag; }
    linex::BillLine& line() { return m_line; }
    const linex::BillLine& line() const { return m_line; }
    // The host's current font, colour and kind for typed characters.
    void setAttributes(int font, int color, int kind) {
        m_font = font;
        m_color = color;
        m_kind = kind;
    }
    void chg_alignment(const QByteArray& value);
    // Redraws the whole line.
    void paint_proc() { update(); }
    // Types a character code as a key press would (32..128; others are ignored).
    void typeCode(int code);
    // The clipboard, as Ctrl+C, Ctrl+X and Ctrl+V do it.
    void copy();
    void cut();
    void paste();
    // The line as drawn now (for checks and the benchmark).
    const QImage& picture();

signals:
    // The cells changed: before is what they were, with the caret then.
    void edited(linex::LineEditKind kind, const linex::LineStrings& before, int caretBefore);
    void focused(int tag);
    // The caret moved to x (pixels from the line's left edge), so the view can follow it.
    void caretMoved(int x);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void render();
    void afterEdit(const linex::BillEdit& e);
    // Runs an edit of the cells and tells the host when something changed.
    template <typename Edit> void change(linex::LineEditKind kind, Edit edit);

    int m_tag;
    linex::BillLine m_line;
    linex::BillRenderer& m_renderer;
    QImage m_picture;
    int m_font = 5;
    int m_color = 0;
    int m_kind = 0;
};
