#pragma once
// Small pieces the console dialogs share.
#include <QFont>

#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QSize;
class QWidget;

namespace ui {

// "OK" (the default button) and "Cancel" in a row at the right. OK runs onOk, or accepts
// the dialog when onOk is empty; Cancel rejects it.
QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancel,
                         std::function<void()> onOk = {});

// The fixed-pitch font of the sign listing and the play log ("Courier New" where present).
QFont listingFont();

// Places a main window as the consoles start: maximised on a screen 640 pixels wide, or 800
// wide with at least 120 pixels per inch (or one with no more than 800 pixels of room);
// otherwise at size (at most the screen's room), centred horizontally and 15 pixels above
// the vertical centre.
void placeMainWindow(QWidget* window, const QSize& size);

} // namespace ui
