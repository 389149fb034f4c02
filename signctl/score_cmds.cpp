// The console's score commands: a score file's sign text, the import back into a score
// file, and the score editor's Send, Clear and Delete, with its bytes and waits.
#include "common/link/scorecommand.h"
#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/platform/clock.h"
#include "common/settings/transini.h"
#include "common/signtext/scoredoc.h"
#include "signctl/linkoptions.h"
#include "signctl/subcommands.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace signctl {

namespace {

// Exit statuses of the score commands, as the usage text lists them: wrong command line, file
// error, and a line that failed or refused the bytes.
constexpr int kUsageExit = 64;
constexpr int kFileExit = 1;
constexpr int kLinkExit = 10;

// Prints the message on stderr with the program prefix and a pointer to --help, then yields the
// usage status so callers can return the call directly.
int usageError(const QString& text) {
    QTextStream(stderr) << "signctl: " << text << "\n(see signctl --help)\n";
    return kUsageExit;
}

// Prints the text on stderr as given, with no prefix, and yields status 1.
int fileError(const QString& text) {
    QTextStream(stderr) << text << "\n";
    return kFileExit;
}

// Reads a score file, reporting as the editor's Open does.
bool loadScore(const QString& path, signtext::ScoreDocument& doc, int* exitCode) {
    // On Ok, each line in doc.corrected is reported on stderr after the path, and loading still
    // counts as success. On a failure the status goes to *exitCode and the result is false. The
    // final return also covers a status value outside the three cases.
    switch (doc.load(path)) {
    case signtext::ScoreLoadStatus::Ok:
        for (const QString& line : doc.corrected)
            QTextStream(stderr) << path << ": " << line << "\n";
        return true;
    case signtext::ScoreLoadStatus::OpenError:
        *exitCode = fileError(QStringLiteral("signctl: cannot open %1").arg(path));
        return false;
    case signtext::ScoreLoadStatus::FormatError:
        *exitCode = fileError(QStringLiteral("SCR File format error!!!"));
        return false;
    }
    return false;
}

int exportCommand(const QStringList& args) {
    // Takes the score file and an optional output path. No arguments, or three or more, is a usage
    // error.
    if (args.isEmpty() || args.size() > 2)
        return usageError(QStringLiteral("score export needs FILE.SCR [OUT.TX2]"));
    signtext::ScoreDocument doc;
    int code = 0;
    // loadScore has already printed the reason, so only its status is passed on.
    if (!loadScore(args[0], doc, &code))
        return code;
    const QByteArray text = doc.exportText();
    // With no output path the text is written byte for byte to stdout with fwrite, not through a
    // QTextStream.
    if (args.size() == 1) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fflush(stdout);
        return 0;
    }
    QFile out(args[1]);
    // Truncate replaces any existing file. A short write or a failed flush also counts as a
    // failure, and the message carries QFile's errorString.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size() ||
        !out.flush())
        return fileError(
            QStringLiteral("signctl: cannot write %1: %2").arg(args[1], out.errorString()));
    return 0;
}

int importCommand(const QStringList& args) {
    // Exactly two arguments are needed; an output of "-" means standard output.
    if (args.size() != 2)
        return usageError(QStringLiteral("score import needs IN.TX2 OUT.SCR"));
    QFile in(args[0]);
    if (!in.open(QIODevice::ReadOnly))
        return fileError(QStringLiteral("File open error !!!"));
    signtext::ScoreDocument doc;
    // Any import status other than Ok gets the same format error message; which status it was is
    // not shown.
    if (doc.importText(in.readAll()) != signtext::ScoreImportStatus::Ok)
        return fileError(QStringLiteral("TXT File format error!!!"));
    // With "-", the score file's bytes go to stdout; a short fwrite or a failed fflush gives
    // status 1.
    if (args[1] == QLatin1String("-")) {
        const QByteArray bytes = doc.fileBytes();
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) !=
                size_t(bytes.size()) ||
            std::fflush(stdout) != 0)
            return fileError(QStringLiteral("Cannot write the score file to standard output."));
        return 0;
    }
    // save supplies its own error text, which is printed as it is.
    const signtext::ScoreFileResult saved = doc.save(args[1]);
    if (!saved.ok)
        return fileError(saved.error);
    return 0;
}

int lineCommand(const QString& cmd, const QStringList& args, const LinkOptions& opt) {
    QByteArray bytes;
    signlink::ScoreCommandKind kind = signlink::ScoreCommandKind::Send;
    // For clear and delete the sign ID comes from --id, where a negative value means it was not
    // given. send uses the score file's own sign ID instead, and that is the ID the summary line
    // reports.
    int signId = opt.signId;
    if (cmd == QLatin1String("send")) {
        if (args.size() != 1)
            return usageError(QStringLiteral("score send needs FILE.SCR"));
        signtext::ScoreDocument doc;
        int code = 0;
        if (!loadScore(args[0], doc, &code))
            return code;
        signId = doc.signId;
        bytes = signlink::scoreSendBytes(doc.exportText());
    } else {
        if (!args.isEmpty())
            return usageError(QStringLiteral("score %1 takes no arguments").arg(cmd));
        if (signId < 0)
            return usageError(QStringLiteral("score %1 needs --id N").arg(cmd));
        if (cmd == QLatin1String("clear")) {
            // Clear accepts the whole byte range, since the ID is narrowed to uint8. Delete is
            // bounded by signtext::kScoreSignIdMax instead.
            if (signId < 1 || signId > 255)
                return usageError(QStringLiteral("the sign ID of score clear is 1 to 255"));
            kind = signlink::ScoreCommandKind::Clear;
            bytes = signlink::scoreClearBytes(std::uint8_t(signId));
        } else {
            if (signId < 1 || signId > signtext::kScoreSignIdMax)
                return usageError(QStringLiteral("the sign ID of score delete is 1 to 99"));
            kind = signlink::ScoreCommandKind::Delete;
            bytes = signlink::scoreDeleteBytes(signId);
        }
    }

    // Like the score editor: the port and speed of TRANS.INI unless the options name a line.
    std::unique_ptr<signlink::Transport> line;
    QString lineText;
    // A TCP host wins over serial. For serial, the port and the speed each fall back to TRANS.INI
    // on their own. For example, --baud 19200 without --serial uses TRANS.INI's Com Port at 19200.
    if (!opt.tcpHost.isEmpty()) {
        auto t = std::make_unique<signlink::TcpTransport>();
        t->setAddress(opt.tcpHost, opt.tcpPort);
        lineText = QStringLiteral("TCP %1:%2").arg(opt.tcpHost).arg(opt.tcpPort);
        line = std::move(t);
    } else {
        const settings::TransIni ini;
        auto t = std::make_unique<signlink::SerialTransport>();
        t->setPortName(opt.serial.isEmpty() ? ini.comPort() : opt.serial);
        t->setBaudRate(opt.baud > 0 ? opt.baud : ini.baudRate());
        // The text is built from the transport's deviceName and baudRate after they are set, so it
        // names the values actually in use.
        lineText = QStringLiteral("serial %1 at %2").arg(t->deviceName()).arg(t->baudRate());
        line = std::move(t);
    }

    platform::QtClock clock(platform::QtClock::Wake::OnTime);
    signlink::ScoreCommand command(clock);
    QEventLoop loop;
    signlink::ScoreCommandResult result;
    // The callback stores the result and quits the loop. running() is checked first because the
    // command can finish and call back before start returns. Entering exec after that quit would
    // wait for a quit that has already happened.
    command.start(kind, bytes, *line, false, [&](const signlink::ScoreCommandResult& r) {
        result = r;
        loop.quit();
    });
    if (command.running())
        loop.exec();
    // A failure prints the command's error text and gives status 10. A success prints one summary
    // line on stdout.
    if (!result.ok) {
        QTextStream(stderr) << result.error << "\n";
        return kLinkExit;
    }
    QTextStream(stdout) << "score " << cmd << ": " << bytes.size() << " bytes for sign " << signId
                        << " over " << lineText << "\n";
    return 0;
}

} // namespace

QString scoreUsage() {
    return QStringLiteral(
        "Score boards: signctl score export FILE.SCR [OUT.TX2]\n"
        "              signctl score import IN.TX2 OUT.SCR|-\n"
        "              signctl [--serial COMn|DEVICE | --tcp HOST[:PORT]] [--baud N] [--id N]\n"
        "                      score send FILE.SCR | score clear | score delete\n"
        "  export                 the score's sign text (to standard output without OUT)\n"
        "  import                 a score's sign text made into a score file\n"
        "  send                   the score's sign text to its sign (the file's sign ID)\n"
        "  clear                  the sign --id N starts its playing again\n"
        "  delete                 the sign --id N deletes its .TX2 files\n"
        "  Without --serial or --tcp: TRANS.INI's Com Port and Baud Rate. Nothing is read\n"
        "  back from the sign. Exit status: 0 done, 1 a file error, 10 the line did not\n"
        "  open or take the bytes, 64 a wrong command line.\n");
}

int runScoreCommand(const QStringList& argsIn) {
    QStringList args = argsIn;
    // Link options are taken out of the argument list first. What is left must start with "score"
    // followed by a subcommand.
    LinkOptions opt;
    if (const QString error = takeLinkOptions(args, opt); !error.isEmpty())
        return usageError(error);
    if (args.isEmpty() || args.first() != QLatin1String("score"))
        return usageError(QStringLiteral("no score command"));
    args.removeFirst();
    if (args.isEmpty())
        return usageError(QStringLiteral("score needs export, import, send, clear or delete"));
    const QString cmd = args.takeFirst();
    // export and import are refused when anything, such as a link option, came before "score" in
    // the original arguments.
    if (cmd == QLatin1String("export") || cmd == QLatin1String("import")) {
        if (!argsIn.startsWith(QStringLiteral("score")))
            return usageError(QStringLiteral("score %1 takes no link options").arg(cmd));
        return cmd == QLatin1String("export") ? exportCommand(args) : importCommand(args);
    }
    if (cmd == QLatin1String("send") || cmd == QLatin1String("clear") ||
        cmd == QLatin1String("delete"))
        return lineCommand(cmd, args, opt);
    return usageError(QStringLiteral("unknown score command: %1").arg(cmd));
}

} // namespace signctl
