#include "common/platform/clock.h"
#include "common/platform/instance.h"
#include "common/platform/paths.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/toolsmenu.h"
#include "mendo/tmainform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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
