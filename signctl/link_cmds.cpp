// The console's sign operations over the communication program's link: the transfer engine
// driven on real time, over TCP or a serial line from the options or TRANS.INI.
#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/platform/paths.h"
#include "common/settings/transini.h"
#include "signctl/linkoptions.h"
#include "signctl/signrunner.h"
#include "signctl/subcommands.h"

#include <QTextStream>

namespace signctl {

// Returns the help for single-sign operations, with the shared exit status table appended.
QString linkUsage() {
    return QStringLiteral(
               "Sign operations: signctl [--tcp HOST[:PORT] | --serial COMn|DEVICE] [--baud N]\n"
               "                         [--id N] [--yes] COMMAND ...\n"
               "  dir                    list the sign's files (the listing DIR.TMP)\n"
               "  send [--verify] [--replace] FILE...\n"
               "                         send files to the sign under their 8.3 names\n"
               "                         (--verify: fetch each back and compare byte for byte;\n"
               "                         --replace: a file the sign holds is deleted there and\n"
               "                         sent anew)\n"
               "  run [--replace] FILE.SEQ|FILE.SCH\n"
               "                         send a sequence or schedule with every file it names, as\n"
               "                         RUN.SEQ or RUN.SCH; the sign then plays it. The files "
               "the\n"
               "                         sign kept from before are named (exit 6: older copies "
               "may\n"
               "                         play); --replace sends them anew\n"
               "  short PATH...          print each file's short (8.3) path, as the sign knows it\n"
               "  get NAME... [--to DIR] fetch files from the sign (into DIR, default: here)\n"
               "  delete NAME...         delete files on the sign\n"
               "  play FILE              send a file, then make the sign play it at once\n"
               "  replay                 the sign starts its playing again\n"
               "  restart                reboot the sign\n"
               "  date [M-D-YYYY]        set the sign's date (default: today)\n"
               "  time [H:M:S]           set the sign's time (default: now)\n"
               "  formats                send the date and time format codes of TRANS.INI\n"
               "  dim auto|low|high      set the sign's dimming\n"
               "  baud RATE              set the sign's speed (9600, 19200, 28800, 38400, 57600);\n"
               "                         use --baud RATE for the operations after it\n"
               "  log [--follow]         print the sign's play log (--follow: keep polling until\n"
               "                         interrupted)\n"
               "  Without --tcp or --serial the link, speed and sign ID come from TRANS.INI as "
               "the\n"
               "  Sign Communication program uses them; PORT defaults to 3001.\n"
               "  Status texts go to stdout (a progress bar on a terminal), messages to stderr.\n"
               "  A question of the sign link (sending a file that is no media file in Debug "
               "mode)\n"
               "  is asked on the terminal; --yes (before the command) answers it with OK, and\n"
               "  without a terminal or --yes it is refused.\n") +
           exitTableText();
}

// Steps in order: leading link options, then the command, then commands that need no sign, then
// TRANS.INI settings, then a TCP or serial link, and finally the SignRunner that carries out the
// command.
int runLinkCommand(const QStringList& argsIn) {
    QStringList args = argsIn;
    LinkOptions opt;
    if (const QString error = takeLinkOptions(args, opt); !error.isEmpty())
        return usageError(error);
    SignCommand cmd;
    if (const QString error = parseSignCommand(LinkFamily::Communication, args, cmd);
        !error.isEmpty())
        return usageError(error);
    // A command handled without a sign returns its code here, before TRANS.INI is read or any link
    // is opened. An empty optional means the sign is needed.
    if (const std::optional<int> code = runOffLineCommand(cmd))
        return *code;

    settings::TransIni ini;
    settings::TransSettings s = ini.load(platform::programFolder(), false);
    const settings::FormatCodes codes = ini.formatCodes();
    signlink::EngineSettings es;
    // --id overrides the INI's ID. takeLinkOptions limits it to 0 to 255, so the byte cast keeps
    // its value.
    es.signId = std::uint8_t(opt.signId >= 0 ? opt.signId : s.signId);
    es.debugDirMode = s.dirMode == 1;
    es.baudRate = std::uint32_t(s.baudRate);
    es.dateFormat = codes.date;
    es.timeFormat = codes.time;

    std::unique_ptr<signlink::Transport> link;
    QString linkText;
    // TCP is used when --tcp is given, or when neither --tcp nor --serial is given and TRANS.INI's
    // comm kind is 1. --serial forces the serial line whatever the INI says.
    const bool tcp = !opt.tcpHost.isEmpty() || (opt.serial.isEmpty() && s.commKind == 1);
    if (tcp) {
        auto t = std::make_unique<signlink::TcpTransport>();
        if (!opt.tcpHost.isEmpty())
            t->setAddress(opt.tcpHost, opt.tcpPort);
        else
            t->setAddress(s.ipAddress, quint16(s.tcpPort));
        // The text is built from the transport's own host and port, so it shows what the link will
        // really use.
        linkText = QStringLiteral("TCP %1:%2").arg(t->host()).arg(t->port());
        link = std::move(t);
    } else {
        auto t = std::make_unique<signlink::SerialTransport>();
        t->setPortName(opt.serial.isEmpty() ? s.comPort : opt.serial);
        // --baud overrides the INI's speed only for the serial transport.
        t->setBaudRate(opt.baud > 0 ? opt.baud : s.baudRate);
        linkText = serialLinkText(t->portName(), t->deviceName(), t->baudRate());
        link = std::move(t);
    }
    linkText += QStringLiteral(", sign ID %1").arg(es.signId);
    SignRunner runner(std::move(link), linkText, es);
    // --yes lets the console answer the link's questions with OK.
    runner.host().answerYes = opt.yes;
    return runSignCommand(cmd, runner);
}

} // namespace signctl
