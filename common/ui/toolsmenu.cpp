/*
 * Builds a program's Tools menu from the toolswitch table and sends each chosen entry through
 * switchToTool, which reports any outcome message through the prompter. It can also bring a window
 * to the front, either at once or whenever the instance channel asks for activation.
 */
#include "common/ui/toolsmenu.h"

#include "common/platform/instance.h"
#include "common/ui/prompter.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace ui {

toolswitch::SwitchOutcome switchToTool(Prompter& prompter, QWidget* parent, const QString& command,
                                       toolswitch::Family family, const QString& callerFolder) {
    const toolswitch::SwitchOutcome out = toolswitch::switchToTool(command, family, callerFolder);
    // A box appears only when the outcome carries a message. It has a warning icon for the First
    // family and no icon otherwise.
    if (out.showsMessage())
        prompter.message(parent, out.caption, out.message,
                         family == toolswitch::Family::First ? Icon::Warning : Icon::None,
                         Button::Ok, Button::Ok);
    return out;
}

QMenu* buildToolsMenu(QWidget* parent, toolswitch::Program owner, Prompter& prompter,
                      std::function<QString()> graphicsEditorPath, const QString& callerFolder) {
    auto* menu = new QMenu(toolswitch::toolsMenuCaption(owner), parent);
    const toolswitch::Family family = toolswitch::familyOf(owner);
    const QList<toolswitch::ToolEntry> entries = toolswitch::toolsMenu(owner, QString());
    for (const toolswitch::ToolEntry& e : entries) {
        QAction* a = menu->addAction(e.caption);
        // The entry's functionKey becomes its shortcut, so functionKey 1 gives F1. The window
        // context limits it to the window that holds the action.
        a->setShortcut(QKeySequence(QStringLiteral("F%1").arg(e.functionKey)));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(e.enabled);
        // The F1 entry is treated as the graphics editor. Its command is fetched through
        // graphicsEditorPath when triggered, so a path changed after the menu was built is used.
        const bool isGraphicsEditor = e.functionKey == 1;
        const QString command = e.command;
        QPointer<QWidget> owningWindow(parent);
        // The prompter is captured by reference, so it must outlive the menu. The window is
        // captured as a QPointer and is null once the window is deleted.
        QObject::connect(a, &QAction::triggered, menu,
                         [&prompter, owningWindow, family, command, isGraphicsEditor,
                          graphicsEditorPath, callerFolder] {
                             const QString cmd = isGraphicsEditor && graphicsEditorPath
                                                     ? graphicsEditorPath()
                                                     : command;
                             switchToTool(prompter, owningWindow, cmd, family, callerFolder);
                         });
    }
    // Shortcuts work while the menu is closed only when the window holds the actions.
    if (parent)
        parent->addActions(menu->actions());
    return menu;
}

void bringToFront(QWidget* window) {
    if (!window)
        return;
    if (window->isMinimized()) {
        // Clearing the minimized bit and adding active before showNormal restores the window
        // instead of leaving it iconified.
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->showNormal();
    } else {
        window->show();
    }
    window->raise();
    window->activateWindow();
}

void bringToFrontOnActivation(platform::InstanceChannel& channel, QWidget* window) {
    QPointer<QWidget> w(window);
    // The window is the connection's context, so the connection ends when the window is destroyed.
    // The QPointer also hands bringToFront a null, which it ignores.
    QObject::connect(&channel, &platform::InstanceChannel::activationRequested, window,
                     [w] { bringToFront(w); });
}

} // namespace ui
