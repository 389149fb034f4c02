#pragma once
// The text tool's floating editor without its widget: lines of characters, each keeping the
// font, size, colour and stroke it was typed with, the cursor, the measures, the picture as
// it will be burnt into the canvas, and moving. Characters are Windows-1252 codes 32..255.
#include "common/fonts/vorfont.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

namespace pixlet {

// One typed character.
struct CharRecord {
    std::uint16_t code = 0;
    QString font;       // "NAME.FNT" for a VOR font, else a system font family
    QRgb colour = 0;    // the foreground colour when it was typed
    int size = 0;       // points, system fonts
    int cellWidth = 0;  // VOR fonts, margins included
    int cellHeight = 0; // VOR fonts, margins included
    int stroke = 1;     // 1..4
};

// What painting and typing read from the editor's surroundings.
struct BillEnv {
    int zoom = 1;  // 1, or 10 while zoomed
    int space = 0; // 0..7
    QRgb background = 0xFF000000;
    fonts::VorMargins margins;
    QString fontFolder; // where VOR font files are found
};

class BillEditor {
public:
    // A cleared editor holds one empty line.
    BillEditor();

    enum class Key { Backspace, Delete, Enter, Home, End, Left, Right, Up, Down };
    enum class TypeResult {
        Added,
        Ignored,     // not a character code 32..255
        NoFont,      // no font selected: the caller beeps
        FontError,   // the VOR file could not be read: kTftFontError, nothing added
        InvalidSize, // the size entry is not a number
    };

    void clear();
    // Typing a character with the selected font, size entry, colour and stroke.
    TypeResult type(int code, const QString& font, const QString& size, QRgb colour, int stroke,
                    const BillEnv& env);
    // A key; false when it only beeps.
    bool key(Key k);

    const QList<QList<CharRecord>>& lines() const { return m_lines; }
    int line() const { return m_line; }
    int column() const { return m_column; }
    // No character in any line.
    bool empty() const;

    // The editor's picture at env.zoom: (largest line width + 20) x zoom wide, lines one
    // below the other standing on their bottoms. *fontError is set when a VOR file could not
    // be read (those cells stay background).
    QImage paint(const BillEnv& env, bool* fontError = nullptr) const;
    // The same picture as the drawing area shows it, kept from one repaint to the next: the
    // text is laid out at image scale and only the magnified blocks whose pixel changed
    // since the last repaint are drawn again, so a keystroke at zoom 10 costs what it
    // changes rather than the whole magnified editor. The picture lies in the editor's own
    // buffer and is valid until the next repaint: copy() it to keep it.
    const QImage& repaint(const BillEnv& env, bool* fontError = nullptr);
    const QImage& shown() const { return m_shown; }
    // The caret: 3 pixels wide, zoom x line height high, before the cursor's character.
    QRect caret(const BillEnv& env) const;

    // Where the editor sits, in the drawing area's pixels (its top-left corner).
    QPoint pos() const { return m_pos; }
    // Placed at a click: rounded down to multiples of 10.
    void placeAt(QPoint view);
    // Moved by the pointer's movement from origin, rounded towards zero to a multiple of z.
    void moveFrom(QPoint origin, QPoint delta, int zoom);

    // What commit_text burns into the canvas: the text at image scale without the spare
    // columns; null when the editor holds no character.
    QImage commitImage(const BillEnv& env, bool* fontError = nullptr) const;

private:
    QList<QList<CharRecord>> m_lines;
    int m_line = 0;
    int m_column = 0;
    QPoint m_pos;
    // What repaint drew last: at image scale, and magnified by m_shownZoom into the top-left
    // part of m_buffer, which m_shown views.
    QImage m_plain;
    QImage m_buffer;
    QImage m_shown;
    int m_shownZoom = 0;
};

// Rounded towards zero to a multiple of step.
int roundTowardZero(int value, int step);

} // namespace pixlet
