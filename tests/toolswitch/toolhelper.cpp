// A stand-in program for tool-switching tests. It starts as the suite's single-instance
// programs do and reports to the test over a local socket named by $TOOLHELPER_REPORT:
// "ready" once it listens, "activated" for each bring-to-front request, "handover" when it
// found itself already running. It ends after a minute at the latest.
#include "common/platform/instance.h"
#include "common/toolswitch/toolswitch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

namespace {

void report(const QByteArray& word) {
    QLocalSocket s;
    s.connectToServer(qEnvironmentVariable("TOOLHELPER_REPORT"));
    if (!s.waitForConnected(5000))
        return;
    s.write(word + '\n');
    s.waitForBytesWritten(5000);
    s.disconnectFromServer();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString title = toolswitch::titleFromExecutable(
        QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    platform::InstanceChannel channel;
    if (toolswitch::singleInstanceStart(title, channel) == toolswitch::StartDecision::HandOver) {
        report("handover");
        return 0;
    }
    QObject::connect(&channel, &platform::InstanceChannel::activationRequested,
                     [] { report("activated"); });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    report("ready");
    return app.exec();
}
