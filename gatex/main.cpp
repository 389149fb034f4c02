/*
 * Starts the launcher. A help request is answered before any Qt object exists, with its exit code
 * returned. A running launcher is handed over to when there is one. Otherwise the main window is
 * built with the default prompter and shown.
 */
#include "common/platform/instance.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/startup.h"
#include "common/ui/toolsmenu.h"
#include "gatex/tmainform.h"

#include <QApplication>

namespace {

const char kUsage[] =
    "Usage: signsuite\n"
    "\n"
    "Opens \"Sign Suite\", the launcher of the sign suite: a button for each program chosen in\n"
    "File > Setup, and the Tools menu (F1 to F7) for all of them. A second start brings the\n"
    "running launcher to the front.\n";

} // namespace

int main(int argc, char** argv) {
    if (const auto rc = ui::answerHelp(argc, argv, kUsage))
        return *rc;
    QApplication app(argc, argv);
    ui::setDesktopIdentity(QStringLiteral("gatex"));
    // One launcher at a time: a second start brings the first to the front and ends.
    platform::InstanceChannel channel;
    // Decided before the form is built, so a second start returns without creating or showing any
    // window.
    if (toolswitch::singleInstanceStart(toolswitch::Program::Gatex, channel) ==
        toolswitch::StartDecision::HandOver)
        return 0;

    GatexEnv env;
    env.prompter = &ui::defaultPrompter();
    TMainForm form(env);
    ui::bringToFrontOnActivation(channel, &form);
    form.show();
    return app.exec();
}
