// Cuedeck: the Sequence/Scheduler. "cuedeck [FILE]" opens FILE as Open would.
#include "common/platform/instance.h"
#include "common/platform/paths.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/startup.h"
#include "common/ui/toolsmenu.h"
#include "cuedeck/core/cuedeckrules.h"
#include "cuedeck/tfrmmain.h"

#include <QApplication>
#include <QTimer>

namespace {

const char kUsage[] =
    "Usage: signsuite-cuedeck [FILE]\n"
    "\n"
    "Opens the Sequence/Scheduler, on FILE (a sequence or schedule) when given.\n";

} // namespace

int main(int argc, char** argv) {
    // When answerHelp yields a code, main returns it at once, before the QApplication, channel or
    // window exist.
    if (const auto rc = ui::answerHelp(argc, argv, kUsage))
        return *rc;
    QApplication app(argc, argv);
    ui::setDesktopIdentity(QStringLiteral("cuedeck"));
    QApplication::setApplicationName(QLatin1String(cuedeck::kApplicationTitle));
    // Listen under the title so that the other programs' Tools menus find this one.
    platform::InstanceChannel channel;
    toolswitch::announce(QLatin1String(cuedeck::kApplicationTitle), channel);

    CuedeckEnv env;
    env.prompter = &ui::defaultPrompter();
    env.programFolder = platform::programFolder();
    // The form lives on main's stack for the whole event loop, so the activation hook and the
    // deferred open below can refer to it.
    TfrmMain form(env);
    ui::bringToFrontOnActivation(channel, &form);
    form.show();
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty())
        QTimer::singleShot(0, &form, [&form, file = args.first()] { form.openFile(file); });
    return app.exec();
}
