#pragma once
// The one rule by which every main window and dialog of the suite takes its size and place:
// the size the documents give it where its controls fit in that size, otherwise no larger
// than the controls need, and never beyond the screen's available area; controls that do
// not fit even there scroll. Sizes are given in device pixels, as the documents measure
// screens; they are turned into Qt's device-independent pixels here.
#include <QSize>
#include <QString>

#include <initializer_list>

class QAbstractButton;
class QWidget;

namespace ui {

// The screen a window opens on, as the documents measure it: device pixels and dots per inch.
struct ScreenMetrics {
    int width = 0;
    int height = 0;
    double dpi = 96;
};
// The screen of window (the primary screen when window is null or not yet on one).
ScreenMetrics screenMetrics(const QWidget* window = nullptr);

// "A screen 800 pixels wide with 120 or more pixels per inch": where windows take their
// larger sizes.
bool largeFontScreen(const ScreenMetrics& screen);
// Where the consoles and the score editor start maximised: a screen 640 pixels wide, or a
// large-font screen.
bool maximisingScreen(const ScreenMetrics& screen);

enum class Placement {
    Keep,          // not moved (dialogs: Qt centres them over their owner when shown)
    Centred,       // centred on the available area
    CentredRaised, // centred horizontally, 15 pixels above the vertical centre
    Top,           // centred horizontally, at the top of the available area
};

// Sizes window by the rule above (partSize in device pixels; an empty size means "what the
// controls need") and places it. A window whose size was fixed keeps a fixed size. When the
// controls need more room than the screen has, the window's contents are put into a scroll
// area first (a main window's central widget, another window's layout).
void fitWindow(QWidget* window, QSize partSize, Placement placement = Placement::Keep);
// The object name of the scroll area fitWindow puts a window's contents into.
inline constexpr const char* kScrollName = "windowFitScroll";
// The same rule with a size in Qt's pixels (empty: what the controls need).
void fitWindowSize(QWidget* window, QSize size, Placement placement = Placement::Keep);
// The rule applied to a window as it stands (the size it was given, else what its controls
// ask for) just before it shows; every modal dialog passes through it.
void keepOnScreen(QWidget* window);

// Lets a layout narrow each button down to what its caption needs, below the least width a
// style asks of push buttons (80 pixels in some), so a row of short commands fits a small
// screen; their preferred width stays the style's.
void compactButtons(std::initializer_list<QAbstractButton*> buttons);

// The width a window needs for its whole caption in the title bar, with the bar's buttons.
int captionWidth(const QString& caption);

// The room a window's frame may take on window's screen (the available area less the frame
// the window manager draws around it), in Qt's pixels.
QSize windowRoom(const QWidget* window);

} // namespace ui
