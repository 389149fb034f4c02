#pragma once
// The Tools menu as a QMenu, and what a window does when asked to come to the front.
#include "common/toolswitch/toolswitch.h"

#include <functional>

class QMenu;
class QWidget;

namespace platform {
class InstanceChannel;
}

namespace ui {

class Prompter;

// switch_to_tool with its failure shown through the prompter: a warning box captioned
// "Warning" (first family) or a box captioned "Warning..." (second family), OK button.
toolswitch::SwitchOutcome switchToTool(Prompter& prompter, QWidget* parent, const QString& command,
                                       toolswitch::Family family,
                                       const QString& callerFolder = QString());

// The seven-entry Tools menu of owner: captions, F1..F7, the owner's entry disabled.
// graphicsEditorPath is asked for the F1 command each time that entry is chosen (the
// first family reads it at every use, the second keeps what it read). The menu is a child
// of parent.
QMenu* buildToolsMenu(QWidget* parent, toolswitch::Program owner, Prompter& prompter,
                      std::function<QString()> graphicsEditorPath,
                      const QString& callerFolder = QString());

// Restores window when minimised, otherwise raises and activates it.
void bringToFront(QWidget* window);

// Brings window to the front whenever channel receives an activation request.
void bringToFrontOnActivation(platform::InstanceChannel& channel, QWidget* window);

} // namespace ui
