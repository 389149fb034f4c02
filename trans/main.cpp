#include "common/platform/clock.h"
#include "common/platform/paths.h"
#include "common/settings/transini.h"
#include "common/ui/prompter.h"
#include "trans/tmainform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::QtClock clock;
    TransEnv env;
    env.clock = &clock;
    env.prompter = &ui::defaultPrompter();
    env.programFolder = platform::withTrailingSlash(platform::programFolder());
    env.followCurrentFolder = true;
    TMainForm form(env);
    form.show();
    return app.exec();
}
