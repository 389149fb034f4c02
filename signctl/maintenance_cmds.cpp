// The maintenance link from a shell: the maintenance program's transfer engine (20-tick
// time-out, its texts, the port held open at 9600 bit/s) and its one-byte poll, over the
// serial line of the options or MENDO.INI. Each command runs whether or not the sign
// answered a poll, so a silent sign shows the time-out.
#include "common/link/linksettings.h"
#include "common/link/serialtransport.h"
#include "common/platform/paths.h"
#include "common/settings/mendoini.h"
#include "signctl/linkoptions.h"
#include "signctl/signrunner.h"
#include "signctl/subcommands.h"

namespace signctl {

namespace {
// The maintenance link always runs at this speed. --baud is refused.
constexpr int kBaudRate = 9600;
} // namespace

// Returns the help for the maintenance link.
QString maintenanceUsage() {
    return QStringLiteral(
        "Maintenance link: signctl --maintenance [--serial COMn|DEVICE] [--id N] [--yes]\n"
        "                                        COMMAND ...\n"
        "  poll                   up to four polls: \"On Line\" (exit 0) or \"Off Line\" (1)\n"
        "  comtest                the link test (the sign starts its playing again)\n"
        "  restart                reboot the sign\n"
        "  restore [--yes]        restore the sign to factory defaults, deleting its files\n"
        "                         (asks on a terminal; --yes answers; refused otherwise)\n"
        "  disconnect             end the sign's link program\n"
        "  date [M-D-YYYY]        set the sign's date (default: today)\n"
        "  time [H:M:S]           set the sign's time (default: now)\n"
        "  dir                    print the sign's listing, every line\n"
        "  send FILE...           send files as they are, under their 8.3 names\n"
        "  get NAME... [--to DIR] fetch files (into DIR, default: here)\n"
        "  delete NAME            delete a file on the sign\n"
        "  9600 bit/s, 10 s time-out. Without --serial and --id the port and sign ID come\n"
        "  from MENDO.INI as the Sign Maintenance program keeps them. Exit status as for\n"
        "  the sign operations.\n");
}

// Parses the options and the command, reads MENDO.INI, opens the serial port at 9600 and runs the
// command with the maintenance engine settings.
int runMaintenanceCommand(const QStringList& argsIn) {
    QStringList args = argsIn;
    LinkOptions opt;
    if (const QString error = takeLinkOptions(args, opt); !error.isEmpty())
        return usageError(error);
    // Only --serial, --id and --yes apply here. A TCP host or a baud rate is a usage error.
    if (!opt.tcpHost.isEmpty() || opt.baud > 0)
        return usageError(QStringLiteral("the maintenance link is a serial line at 9600 bit/s: "
                                         "--tcp and --baud do not apply"));
    SignCommand cmd;
    if (const QString error = parseSignCommand(LinkFamily::Maintenance, args, cmd);
        !error.isEmpty())
        return usageError(error);

    const settings::MendoSettings saved =
        settings::MendoIni().load(platform::withTrailingSlash(platform::programFolder()));
    // A saved ID is clamped to 1 to 255, so 0 becomes 1 and 300 becomes 255. An --id given on the
    // command line is used as is, from 0 to 255.
    const int signId = opt.signId >= 0 ? opt.signId : std::clamp(saved.signId, 1, 255);
    auto port = std::make_unique<signlink::SerialTransport>();
    port->setPortName(opt.serial.isEmpty() ? saved.comPort : opt.serial);
    // The speed is fixed and ignores any rate kept in MENDO.INI.
    port->setBaudRate(kBaudRate);
    const QString linkText = serialLinkText(port->portName(), port->deviceName(), kBaudRate) +
                             QStringLiteral(", sign ID %1").arg(signId);
    // The maintenance engine settings carry the chosen sign ID.
    SignRunner runner(std::move(port), linkText,
                      signlink::maintenanceEngineSettings(std::uint8_t(signId)));
    // --yes answers the link's questions, such as the one asked by restore.
    runner.host().answerYes = opt.yes;
    return runSignCommand(cmd, runner);
}

} // namespace signctl
