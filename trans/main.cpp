/*
 * Entry point of Sign Communication. It answers help, or runs the windowless --seed-settings path
 * under a core application. Otherwise it keeps to one running instance and builds the main window
 * with a Qt clock and the default prompter. It then routes the score editor's held-line requests
 * on the instance channel to the transfer window.
 */
#include "common/link/scorecommand.h"
#include "common/platform/clock.h"
#include "common/platform/instance.h"
#include "common/platform/paths.h"
#include "common/settings/transini.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/startup.h"
#include "common/ui/toolsmenu.h"
#include "trans/core/firstrun.h"
#include "trans/tcommform.h"
#include "trans/tmainform.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

const char kUsage[] =
    "Usage: signsuite-trans\n"
    "       signsuite-trans --seed-settings [MEDIA_FOLDER]\n"
    "\n"
    "Opens Sign Communication, which sends files and commands to the signs of the sign table.\n"
    "A second start brings the running window to the front.\n"
    "\n"
    "  --seed-settings [MEDIA_FOLDER]\n"
    "                  without a window: when TRANS.INI does not exist yet, write one whose\n"
    "                  sign table reaches the virtual sign (127.0.0.1, ID 1, TCP/IP), with the\n"
    "                  local pane on MEDIA_FOLDER; settings that exist are kept\n";

// "trans --seed-settings [MEDIA_FOLDER]": prepares the first run (no window); the local
// pane then opens on the media folder, when one is given and exists.
int seedSettings(const QString& mediaFolder) {
    // Every message, success included, goes to stderr. The exit code is 1 only when the settings
    // folder or file cannot be written.
    QTextStream err(stderr);
    QString error;
    if (!platform::ensureSettingsFolder(&error)) {
        err << "trans: " << error << "\n";
        return 1;
    }
    settings::TransIni ini;
    // Existing settings count as success, and nothing is written.
    if (ini.exists()) {
        err << "trans: settings kept: " << ini.file().path() << "\n";
        return 0;
    }
    // The default start folder gives way only to a media folder that exists as a directory. That
    // folder is made absolute and given a trailing slash.
    QString start = platform::defaultLocalFolder(platform::programFolder());
    if (!mediaFolder.isEmpty() && QFileInfo(mediaFolder).isDir())
        start = platform::withTrailingSlash(QFileInfo(mediaFolder).absoluteFilePath());
    if (!trans::seedFirstRunSettings(ini, start, &error)) {
        err << "trans: cannot write the settings: " << error << "\n";
        return 1;
    }
    err << "trans: settings prepared for the virtual sign: " << ini.file().path() << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto rc = ui::answerHelp(argc, argv, kUsage))
        return *rc;
    // The option is found at any position. The single argument right after it, if there is one, is
    // taken as the media folder whatever it holds.
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--seed-settings")) {
            // A core application without widgets, so seeding opens no window.
            QCoreApplication core(argc, argv);
            return seedSettings(i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString());
        }

    QApplication app(argc, argv);
    ui::setDesktopIdentity(QStringLiteral("trans"));
    // One Trans at a time: a second start brings the first to the front and ends.
    platform::InstanceChannel channel;
    // HandOver means a running instance took the start over. This process then ends with 0 before
    // any window is built.
    if (toolswitch::singleInstanceStart(toolswitch::Program::Trans, channel) ==
        toolswitch::StartDecision::HandOver) {
        QTextStream(stderr) << "trans: Sign Communication is already running; its window was "
                               "brought to the front.\n";
        return 0;
    }

    platform::QtClock clock(platform::QtClock::Wake::OnTime);
    TransEnv env;
    env.clock = &clock;
    env.prompter = &ui::defaultPrompter();
    env.programFolder = platform::withTrailingSlash(platform::programFolder());
    env.followCurrentFolder = true;
    TMainForm form(env);
    // Activation requests arriving on the channel raise this form.
    ui::bringToFrontOnActivation(channel, &form);
    // The score editor hands its bytes over while the modem holds the line.
    channel.setRequestHandler(
        [&form](const QByteArray& kind, const QByteArray& payload) -> QByteArray {
            // Other request kinds get an empty reply. A held-line request gets whatever
            // handOverToHeldLine answers. The lambda holds form by reference, and form outlives
            // app.exec.
            if (kind != signlink::kHeldLineRequest)
                return QByteArray();
            return form.commForm()->handOverToHeldLine(payload);
        });
    form.show();
    return app.exec();
}
