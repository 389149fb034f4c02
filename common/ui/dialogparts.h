#pragma once
// Small pieces the console dialogs share.
#include <QFont>
#include <QIcon>
#include <QStringList>

#include <functional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QToolButton;
class QPushButton;
class QSize;
class QWidget;

namespace ui {

class Prompter;

// "OK" (the default button) and "Cancel" in a row at the right. OK runs onOk, or accepts
// the dialog when onOk is empty; Cancel rejects it.
QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancel,
                         std::function<void()> onOk = {});

// The fixed-pitch font of the sign listing and the play log ("Courier New" where present).
QFont listingFont();

// Places a main window as the consoles start: sized by fitWindow (size where the controls
// fit in it), centred horizontally and 15 pixels above the vertical centre, and maximised on
// a screen 640 pixels wide, or 800 wide with at least 120 pixels per inch.
void placeMainWindow(QWidget* window, const QSize& size);

// The consoles' top panel: the label and the sign selector, "Dial", "Hang Up", and "Close"
// (hint "Close System") at the right. The buttons are made here.
QHBoxLayout* consoleTopPanel(const QString& label, QWidget* selector, QPushButton** dial,
                             QPushButton** hangUp, QPushButton** close);

// The suite's own icon of that name ("delete", "get", "send", "dimming", "dir"); a null icon
// when there is none or SVG pictures cannot be drawn.
QIcon suiteIcon(const QString& name);

// A glyph button of the remote pane: icon only, the hint says what it does. The icon is the
// suite's own icon named by the lower-case text, else the theme's icon of that name, else
// the style's fallback.
QToolButton* glyphButton(const QString& text, const QString& hint, const char* themeIcon,
                         int fallbackPixmap);

// The remote pane's right-aligned free-space label ("Sign's disk free space").
QLabel* freeSpaceLabel();

// The remote pane after a listing: list emptied, then filled with the entries of the
// listing file at path (every file line in Debug mode, else media lines only) and the
// free-space label set; a missing or empty listing leaves the list empty.
void showListingIn(QListWidget* list, QLabel* freeSpace, const QString& path, bool debugMode);

// Before files go to a sign: when two of paths would reach it as one 8.3 name, a warning
// (caption) names them and true is returned; the caller then sends nothing.
bool warnSignNameClash(Prompter& prompter, QWidget* parent, const QString& caption,
                       const QStringList& paths);

} // namespace ui
