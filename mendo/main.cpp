/*
 * Starts Sign Maintenance. A help request is answered before Qt starts, and a start that finds a
 * running copy hands over to it and ends with 0. Otherwise the window gets the real clock and the
 * default prompter, and its local pane's folder becomes the process's current folder. The channel
 * then raises the window when a later start signals it.
 */
#include "common/platform/clock.h"
#include "common/platform/instance.h"
#include "common/platform/paths.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/startup.h"
#include "common/ui/toolsmenu.h"
#include "mendo/tmainform.h"

#include <QApplication>

namespace {

const char kUsage[] =
    "Usage: signsuite-mendo\n"
    "\n"
    "Opens Sign Maintenance, the serial-only console with the sign's service commands. A second\n"
    "start brings the running window to the front.\n";

} // namespace

int main(int argc, char** argv) {
    // When answerHelp yields a code, main ends with it before any QApplication or window exists.
    if (const auto rc = ui::answerHelp(argc, argv, kUsage))
        return *rc;
    QApplication app(argc, argv);
    ui::setDesktopIdentity(QStringLiteral("mendo"));
    // One Sign Maintenance at a time: a second start brings the first to the front and ends.
    platform::InstanceChannel channel;
    if (toolswitch::singleInstanceStart(toolswitch::Program::Mendo, channel) ==
        toolswitch::StartDecision::HandOver)
        return 0;

    platform::QtClock clock(platform::QtClock::Wake::OnTime);
    MendoEnv env;
    env.clock = &clock;
    env.prompter = &ui::defaultPrompter();
    env.followCurrentFolder = true;
    TMainForm form(env);
    ui::bringToFrontOnActivation(channel, &form);
    form.show();
    return app.exec();
}
