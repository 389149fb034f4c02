// Framix, the message editor: composes animated ANX messages frame by frame.
#include "common/fonts/fontsettings.h"
#include "common/fonts/textrender.h"
#include "common/platform/instance.h"
#include "common/platform/paths.h"
#include "common/settings/framixini.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/startup.h"
#include "common/ui/toolsmenu.h"
#include "framix/core/script.h"
#include "framix/tfrmmain.h"

#include <QApplication>

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Printed to the standard error by usage() and handed to ui::answerHelp. It states the script
// mode's exit statuses: 1 when the editor refuses a line, 2 when a line is no command.
const char kUsage[] =
    "Usage: signsuite-framix [FILE.ANX]\n"
    "       signsuite-framix --script FILE|-\n"
    "\n"
    "Opens the Message Editor, on FILE.ANX when given.\n"
    "\n"
    "  --script FILE|-  run the editor's operations, one a line, from FILE (- for the standard\n"
    "                   input) without a window; Framix.INI is read, never written. Exit status\n"
    "                   1 when the editor refuses a line, 2 for a line that is no command.\n";

// "framix --script FILE|-": Framix.INI is read, never written; no display is needed.
int runHeadless(int argc, char** argv, const QString& file) {
    // System fonts still render without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QGuiApplication, not a QApplication, because script mode builds no widgets. The platform
    // variable above has to be set before this constructor runs.
    QGuiApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QFile input;
    // A lone "-" reads the standard input instead of a file. Both open failures return 2, the same
    // status as a line that is no command.
    if (file == QLatin1String("-")) {
        if (!input.open(stdin, QIODevice::ReadOnly | QIODevice::Text)) {
            err << "framix: cannot read the standard input" << Qt::endl;
            return 2;
        }
    } else {
        input.setFileName(file);
        if (!input.open(QIODevice::ReadOnly | QIODevice::Text)) {
            err << "framix: " << file << ": " << input.errorString() << Qt::endl;
            return 2;
        }
    }
    // The settings are loaded, and nothing in this path saves them. Any corrections made while
    // loading are only noted on the standard error; the run goes on.
    const settings::FramixSettings ini = settings::FramixIni().load(settings::FramixUser::Framix);
    if (const QString notice = settings::correctionNotice(ini.corrected); !notice.isEmpty())
        err << "note: " << notice << Qt::endl;
    framix::ScriptSettings s;
    s.sign = QSize(ini.signWidth, ini.signHeight);
    s.fontFolder = platform::programFolder();
    s.margins = fonts::vorMargins(ini);
    // A nonzero aviStretch in the INI turns video stretching on.
    s.videoStretch = ini.aviStretch != 0;
    platform::ensureWorkFolder();
    s.workFolder = platform::workFolder();
    const QStringList fontList = fonts::editorFontList(s.fontFolder, ini.windowsFont != 0);
    const int first = fonts::initialFontIndex(fontList, ini.windowsFont != 0,
                                              fonts::SizeListOwner::MessageEditor);
    // initialFontIndex can return a negative index. In that case defaultFont keeps whatever
    // ScriptSettings holds by default.
    if (first >= 0)
        s.defaultFont = fontList.at(first);
    QTextStream in(&input);
    // runScript's result becomes the process exit status.
    return framix::runScript(in, s, out, err);
}

int usage() {
    QTextStream(stderr) << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // answerHelp returns a value only when it has handled the command line itself; main then exits
    // with that code.
    if (const auto rc = ui::answerHelp(argc, argv, kUsage))
        return *rc;
    // Every argument is scanned, so --script counts wherever it stands. The argument after it is
    // the script file. A missing file name prints the usage and exits with 2.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--script")) {
            if (i + 1 >= argc)
                return usage();
            return runHeadless(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
        }
    }
    // Without --script, the window is started.
    QApplication app(argc, argv);
    ui::setDesktopIdentity(QStringLiteral("framix"));
    // Announced under its title, so the Tools menus of the other programs find it.
    platform::InstanceChannel channel;
    toolswitch::announce(toolswitch::applicationTitle(toolswitch::Program::Framix), channel);
    framix::FramixEnv env;
    env.programFolder = platform::programFolder();
    env.workFolder = platform::workFolder();
    const QStringList args = QCoreApplication::arguments();
    // Only the first argument after the program name is taken, as the message to open on start.
    if (args.size() > 1)
        env.openOnStart = args.at(1);
    framix::TfrmMain form(env);
    // Links the instance channel announced above to this window, so an activation through the
    // channel brings it to the front.
    ui::bringToFrontOnActivation(channel, &form);
    form.show();
    return app.exec();
}
