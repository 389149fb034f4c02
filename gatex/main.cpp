#include "common/platform/instance.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/toolsmenu.h"
#include "gatex/tmainform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // One launcher at a time: a second start brings the first to the front and ends.
    platform::InstanceChannel channel;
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
