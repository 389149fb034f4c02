#pragma once
// Small pieces the console dialogs share.
#include <QFont>

#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace ui {

// "OK" (the default button) and "Cancel" in a row at the right. OK runs onOk, or accepts
// the dialog when onOk is empty; Cancel rejects it.
QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancel,
                         std::function<void()> onOk = {});

// The fixed-pitch font of the sign listing and the play log ("Courier New" where present).
QFont listingFont();

} // namespace ui
