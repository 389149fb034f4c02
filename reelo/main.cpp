// Reelo, the message player: plays one ANX message or sign text file as the sign would.
#include "common/platform/clock.h"
#include "common/platform/instance.h"
#include "common/platform/paths.h"
#include "common/settings/transini.h"
#include "common/toolswitch/toolswitch.h"
#include "common/ui/prompter.h"
#include "common/ui/startup.h"
#include "reelo/headless.h"
#include "reelo/messageport.h"
#include "reelo/playeroptions.h"
#include "reelo/tmainform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <random>

namespace {

// PTN fonts are looked up in the working directory, where the editors start the player;
// a player started from elsewhere finds them in its program folder.
QString fontFolder() {
    if (QFileInfo::exists(
            platform::resolvePath(QStringLiteral("CUR0507.PTN"), QDir::currentPath())))
        return QDir::currentPath();
    return platform::programFolder();
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    reelo::PlayerOptions options = reelo::parseArguments(args);
    QTextStream out(stdout), err(stderr);
    if (options.help) {
        out << reelo::usage();
        return 0;
    }
    if (!options.file.isEmpty())
        options.file = platform::resolvePath(options.file, QDir::currentPath());
    if (options.run != reelo::PlayerOptions::Run::Window) {
        if (!options.error.isEmpty()) {
            err << options.error << Qt::endl;
            return 1;
        }
        QCoreApplication app(argc, argv);
        const settings::FormatCodes codes = settings::TransIni().formatCodes();
        return reelo::renderHeadless(options, fontFolder(), codes.date, codes.time, out, err);
    }

    QApplication app(argc, argv);
    ui::setDesktopIdentity(QStringLiteral("reelo"));
    QApplication::setApplicationName(QStringLiteral("~Reelo"));
    platform::InstanceChannel channel;
    if (toolswitch::singleInstanceStart(toolswitch::Program::Reelo, channel) ==
        toolswitch::StartDecision::HandOver)
        return 0;
    QApplication::setApplicationName(QStringLiteral("Reelo"));
    ui::WidgetsPrompter prompter;
    if (!options.error.isEmpty()) {
        // A size that is not a number ends the start with the conversion error.
        err << options.error << Qt::endl;
        prompter.warning(nullptr, QStringLiteral("Reelo"), options.error);
        return 1;
    }
    if (!QFileInfo(options.file).isFile()) {
        // The window would close at once; a shell user learns why.
        err << QDir::toNativeSeparators(options.file) << " not found" << Qt::endl;
        return 1;
    }
    const settings::FormatCodes codes = settings::TransIni().formatCodes();

    platform::QtClock clock;
    player::SeededRandom random(std::random_device{}());
    reelo::TMainForm form(options, clock, random, prompter);
    form.engine().setFontFolder(fontFolder());
    form.engine().setFormatCodes(codes.date, codes.time);
    QObject::connect(&channel, &platform::InstanceChannel::activationRequested, &form,
                     &reelo::TMainForm::bringToFront);
    reelo::MessagePort port([&form] { return form.wmUser105(); });
    port.listen(QStringLiteral("Reelo"));
    form.show();
    return app.exec();
}
