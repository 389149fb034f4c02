#pragma once
// What the main window shows and allows, decided without widgets: the sign panel's picture,
// which text object lies under the mouse, the enabling of the commands, and the checks of the
// Setup, Blank and AVI Options dialogs.
#include "framix/core/editor.h"
#include "framix/core/importers.h"

#include "common/settings/framixini.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <optional>

namespace framix {

// The sign panel at sign resolution: black, the background frame's picture at its place,
// the frame's picture (not on a travel frame), then the text objects, the selected one last
// with its white frame.
QImage renderPanel(const Editor& editor, TextRenderer& renderer, int selected);
// Same, drawn into an existing image of the sign's size (no allocation while dragging).
void renderPanelInto(QImage& panel, const Editor& editor, TextRenderer& renderer, int selected);
// Paints the panel zoom times enlarged, clipped to exposed (screen pixels), with the frame
// picture's outline drawn inverting.
void paintPanel(QPainter& painter, const QImage& panel, int zoom, const QRect& outline,
                const QRect& exposed);
// The screen area to repaint when a text object moved from one sign rectangle to another.
QRect movedArea(const QRect& from, const QRect& to, int zoom);
// The sign rectangle a text object covers.
QRect textRect(const anx::TextObject& object, TextRenderer& renderer);

// The frame picture's rectangle on the sign (empty for a travel frame or none).
QRect pictureRect(const Editor& editor);
// The text object under the sign position, the selected one first; -1 for none.
int textAt(const Editor& editor, TextRenderer& renderer, QPoint signPos, int selected);

// Which commands are available.
struct Enabling {
    bool insert = false;
    bool replace = false;
    bool deleteFrame = false;
    bool previous = false;
    bool next = false;
    bool text = true;
    bool deleteText = true;
    bool deleteAllTexts = true;
    bool functions = false;
    bool travelLabel = false;
};
// pictureLoaded: for a BMP, JPEG or PNG source, whether its picture could be read.
Enabling enabling(const Editor& editor, SourceKind source, bool pictureLoaded);

// Setup: every value checked before any is taken. On a bad one, error holds
// "'%s' is not a valid integer value", or for a sign size out of range the refusal naming
// the range; *field says which, and nothing is returned.
enum class SetupField { None, Width, Height, Left, Top, Right, Bottom };
struct SetupValues {
    QString width, height;
    int aviStretch = 1;
    bool windowsFonts = false;
    QString dir1, dir2, dir3;
    QString left, top, right, bottom;
};
std::optional<settings::FramixSettings> applySetup(const settings::FramixSettings& current,
                                                   const SetupValues& values, QString* error,
                                                   SetupField* field = nullptr);
QString notAnIntegerText(const QString& value);

// "Insert Blank Image": whole numbers 1..4096.
std::optional<QSize> blankSize(const QString& width, const QString& height);
// "AVI Options": the interval a whole number 0..999999999 (what a hold code's nine digits
// hold), the capture rate a whole number >= 1. Empty when both read, else the refusal.
inline constexpr int kLargestInterval = 999999999;
QString videoOptionsRefusal(const QString& interval, const QString& rate, int* intervalMs,
                            int* captureRate);

inline constexpr int kMaxZoom = 8;
// The zoom display: Z x 100 followed by "%".
QString zoomText(int zoom);

} // namespace framix
