/*
 * Starts the Score Editor as a single instance. A start with a file first asks a running editor to
 * open it. Without a file, or when nobody answers, the single-instance check may still hand over
 * and exit. The surviving instance builds the window, answers later open requests on its channel,
 * and opens the command-line file once the event loop runs.
 */
#include "common/platform/clock.h"
#include "common/platform/instance.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/startup.h"
#include "common/ui/toolsmenu.h"
#include "tallo/tmainform.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

const char kUsage[] =
    "Usage: signsuite-tallo [FILE.SCR]\n"
    "\n"
    "Opens the Score Editor, on FILE.SCR when given. A second start hands its file to the\n"
    "running editor, which comes to the front.\n";

const QByteArray kOpenRequest = QByteArrayLiteral("open");

} // namespace

int main(int argc, char** argv) {
    // Help is answered before QApplication exists; a returned code ends the program.
    if (const auto rc = ui::answerHelp(argc, argv, kUsage))
        return *rc;
    QApplication app(argc, argv);
    ui::setDesktopIdentity(QStringLiteral("tallo"));
    const QString title = toolswitch::applicationTitle(toolswitch::Program::Tallo);
    QApplication::setApplicationName(title);
    const QStringList args = app.arguments().mid(1);
    // Made absolute because the running instance resolves the path against its own working folder.
    const QString file = args.isEmpty() ? QString() : QFileInfo(args.first()).absoluteFilePath();

    // One Score Editor at a time: a second start hands its file (if any) to the first.
    platform::InstanceChannel channel;
    // Returns only when a running editor answered the open request.
    if (!file.isEmpty() && platform::requestRunningInstance(title, kOpenRequest, file.toUtf8()))
        return 0;
    if (toolswitch::singleInstanceStart(toolswitch::Program::Tallo, channel) ==
        toolswitch::StartDecision::HandOver)
        return 0;

    platform::QtClock clock(platform::QtClock::Wake::OnTime);
    TalloEnv env;
    env.clock = &clock;
    env.prompter = &ui::defaultPrompter();
    TMainForm form(env);
    ui::bringToFrontOnActivation(channel, &form);
    channel.setRequestHandler([&form](const QByteArray& kind, const QByteArray& payload) {
        // Any other request kind gets an empty reply.
        if (kind != kOpenRequest)
            return QByteArray();
        // Answered at once; the save question may wait for the operator.
        const QString path = QString::fromUtf8(payload);
        // The path is copied into the lambda because payload does not outlive the handler.
        QTimer::singleShot(0, &form, [&form, path] {
            ui::bringToFront(&form);
            form.openRequested(path);
        });
        return QByteArrayLiteral("ok");
    });
    form.show();
    // Deferred until the event loop runs, so the window is up before any load message or question.
    if (!file.isEmpty())
        QTimer::singleShot(0, &form, [&form, file] { form.openRequested(file); });
    return app.exec();
}
