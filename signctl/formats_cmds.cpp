// signctl anx/seq/sch: look into messages and play lists, make messages from pictures.
#include "signctl/subcommands.h"

#include "common/anx/anx.h"
#include "common/anx/jpeg.h"
#include "common/anx/rgb332.h"
#include "common/playlist/playlist.h"
#include "common/playlist/timeline.h"

#include <QDate>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace signctl {

namespace {

// One stream each for stdout and stderr, shared by every function here; runFormatCommand flushes
// both before it returns.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// Every usage error prints the reason and the full usage and returns 2, unlike the 1 used for file
// and content failures.
int usageError(const QString& why) {
    err() << "signctl: " << why << "\n" << formatUsage();
    err().flush();
    return 2;
}

QString speedText(std::uint8_t speed) {
    // A nonzero speed is shown as the character with that code, e.g. 67 prints as C; zero prints a
    // dash.
    return speed ? QString(QChar(speed)) : QStringLiteral("-");
}

int anxInfo(const QStringList& args) {
    if (args.size() != 1)
        return usageError(QStringLiteral("anx info takes one file"));
    QFile f(args.first());
    if (!f.open(QIODevice::ReadOnly)) {
        err() << args.first() << ": " << f.errorString() << "\n";
        return 1;
    }
    const QByteArray bytes = f.readAll();
    // The tag is checked before decoding, so a file of another kind gets its own message.
    if (!anx::hasTag(bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        err() << args.first() << ": not an ANX message (no TAVO tag)\n";
        return 1;
    }
    anx::Message message;
    if (const anx::IoResult r = anx::decodeAnx(bytes, nullptr, message); !r.ok()) {
        err() << args.first() << ": " << r.message << "\n";
        return 1;
    }
    out() << args.first() << ": " << message.frames.size() << " frame(s)\n";
    // A positive field width right-aligns and a negative one left-aligns, so the functions column
    // pads on its right like the rows below.
    out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                 .arg("index", 5)
                 .arg("X", 4)
                 .arg("Y", 4)
                 .arg("W", 4)
                 .arg("H", 4)
                 .arg("functions", -10)
                 .arg("speed", 5)
                 .arg("go-to", 5)
                 .arg("loop", 4)
                 .arg("background", 10);
    for (const anx::Frame& frame : message.frames) {
        const anx::FrameRecord& r = frame.record;
        QString functions = QString::fromLatin1(r.functions);
        if (functions.isEmpty())
            functions = QStringLiteral("-");
        out() << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                     .arg(r.index, 5)
                     .arg(r.x, 4)
                     .arg(r.y, 4)
                     .arg(r.w, 4)
                     .arg(r.h, 4)
                     .arg(functions, -10)
                     .arg(speedText(r.speed), 5)
                     .arg(r.gotoTarget, 5)
                     .arg(r.loopCount, 4)
                     .arg(r.background, 10);
        // A frame outside the screen is still listed, followed by this note.
        if (!r.fitsScreen())
            out() << "  (outside 512 x 256: players stop here)";
        out() << "\n";
    }
    return 0;
}

// Loads a BMP, PNG or JPEG picture as 32-bit colours.
bool loadPicture(const QString& path, anx::Picture32& picture, QString& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Data that starts with these two bytes goes to the JPEG decoder; every other picture goes
    // through QImage.
    if (bytes.startsWith("\xFF\xD8"))
        return anx::decodeJpeg(bytes, picture, &error);
    QImage image;
    if (!image.loadFromData(bytes)) {
        error = QStringLiteral("not a BMP, PNG or JPEG picture");
        return false;
    }
    // Whatever the source format, the pixels become 32-bit RGB so each row can be copied word by
    // word into argb.
    image = image.convertToFormat(QImage::Format_RGB32);
    picture.width = image.width();
    picture.height = image.height();
    // The product is taken in size_t so large pictures do not overflow int.
    picture.argb.resize(std::size_t(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::copy(line, line + picture.width,
                  picture.argb.begin() + std::ptrdiff_t(y) * picture.width);
    }
    return true;
}

int anxMake(const QStringList& args) {
    QString outPath;
    QByteArray functions;
    // Without --speed every frame gets the letter C.
    std::uint8_t speed = 'C';
    QStringList pictures;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Options may come anywhere; the first other word is the output file and the rest are
        // pictures in frame order.
        if (a == QLatin1String("--func") || a == QLatin1String("--speed")) {
            if (i + 1 >= args.size())
                return usageError(a + QStringLiteral(" needs a value"));
            const QString v = args.at(++i);
            if (a == QLatin1String("--func")) {
                // The length is counted in characters against kFunctionChars; toLatin1 then stores
                // one byte for each.
                if (v.size() > anx::kFunctionChars)
                    return usageError(QStringLiteral("a function string has at most 10 codes"));
                functions = v.toLatin1();
            } else {
                // Only one letter from A to E is accepted, stored as its character code.
                if (v.size() != 1 || v.at(0) < QLatin1Char('A') || v.at(0) > QLatin1Char('E'))
                    return usageError(QStringLiteral("the speed is one letter A to E"));
                speed = static_cast<std::uint8_t>(v.at(0).toLatin1());
            }
        } else if (outPath.isEmpty()) {
            outPath = a;
        } else {
            pictures.append(a);
        }
    }
    if (outPath.isEmpty() || pictures.isEmpty())
        return usageError(QStringLiteral("anx make needs an output file and at least one picture"));

    anx::Message message;
    for (const QString& path : pictures) {
        anx::Picture32 picture;
        QString error;
        if (!loadPicture(path, picture, error)) {
            err() << path << ": " << error << "\n";
            return 1;
        }
        // A picture that is too large ends the command before saveAnx, so no file is written.
        if (picture.width > anx::kScreenWidth || picture.height > anx::kScreenHeight) {
            err() << path << ": " << picture.width << " x " << picture.height
                  << " pixels is larger than the 512 x 256 a sign can show\n";
            return 1;
        }
        anx::Frame frame;
        // Only size, functions and speed are set here; x and y keep the record's own values.
        frame.record.w = static_cast<std::uint16_t>(picture.width);
        frame.record.h = static_cast<std::uint16_t>(picture.height);
        frame.record.functions = functions;
        frame.record.speed = speed;
        frame.picture.resize(picture.argb.size());
        // Each 32-bit pixel becomes one byte, so the frame picture has one entry per pixel.
        anx::reduceToRgb332(picture.argb.data(), frame.picture.data(), picture.argb.size());
        message.frames.append(frame);
    }
    const anx::IoResult r = anx::saveAnx(outPath, message);
    if (!r.ok()) {
        err() << outPath << ": " << r.message << "\n";
        return 1;
    }
    out() << outPath << ": " << message.frames.size() << " frame(s) written\n";
    return 0;
}

// Gives nullopt both for a wrong word count, after the usage message, and for a read failure;
// callers tell the two apart by args.size().
std::optional<QStringList> readListFile(const QStringList& args, const char* what) {
    if (args.size() != 1) {
        usageError(QStringLiteral("%1 check takes one file").arg(QLatin1String(what)));
        return std::nullopt;
    }
    QString error;
    auto lines = playlist::readLines(args.first(), &error);
    if (!lines)
        err() << args.first() << ": " << error << "\n";
    return lines;
}

int seqCheck(const QStringList& args) {
    const auto lines = readListFile(args, "seq");
    if (!lines)
        return args.size() == 1 ? 1 : 2;
    for (const QString& line : *lines)
        out() << line << "\n";
    return 0;
}

// The schedule's rows after the save checks; nullopt (the fault told) when they fail.
std::optional<QList<playlist::ScheduleRow>> checkedSchedule(const QStringList& lines) {
    // The lines are parsed without checks first; checkScheduleEntries then reports the first fault
    // with its row and column.
    QList<playlist::ScheduleRow> rows = playlist::parseSchedule(lines);
    const playlist::CheckResult r = playlist::checkScheduleEntries(rows);
    if (!r.ok()) {
        static const char* const titles[] = {"File Name", "Beg Time", "End Time", "Kind",
                                             "Weeks",     "Days",     "Date"};
        // row counts from zero, so one is added; column indexes the seven titles, e.g. column 2
        // prints End Time.
        err() << r.message << "\n"
              << "(line " << r.row + 1 << ", " << titles[r.column] << ")\n";
        return std::nullopt;
    }
    return rows;
}

int schCheck(const QStringList& args) {
    const auto lines = readListFile(args, "sch");
    if (!lines)
        return args.size() == 1 ? 1 : 2;
    const auto rows = checkedSchedule(*lines);
    if (!rows)
        return 1;
    for (const playlist::ScheduleRow& row : *rows)
        out() << playlist::scheduleLine(row) << "\n";
    return 0;
}

// sch timeline FILE [--from YYYY-MM-DD] [--days N]
int schTimeline(const QStringList& args) {
    QStringList files;
    // Without options the report covers seven days starting today.
    QDate from = QDate::currentDate();
    int days = 7;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--from") || a == QLatin1String("--days")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("%1 needs a value").arg(a));
            const QString v = args[++i];
            bool ok = true;
            // One test below covers both options: ok is only cleared by --days and from only
            // changes with --from, so a bad date or a bad day count fails the same way.
            if (a == QLatin1String("--from"))
                from = QDate::fromString(v, Qt::ISODate);
            else
                days = v.toInt(&ok);
            // A century of days is more than any schedule needs to be looked at.
            if (!ok || !from.isValid() || days < 1 || days > 36600)
                return usageError(QStringLiteral("bad value for %1: %2").arg(a, v));
        } else {
            files << a;
        }
    }
    if (files.size() != 1)
        return usageError(QStringLiteral("sch timeline takes one file"));
    // A day past the calendar's last one has no date to print.
    const QDate lastDay(9999, 12, 31);
    // Example: from 9999-12-25 there are 6 days to the last day, so up to 7 days are accepted and
    // 8 are refused.
    if (from.daysTo(lastDay) < days - 1)
        return usageError(QStringLiteral("the %1 days from %2 end past %3")
                              .arg(days)
                              .arg(from.toString(Qt::ISODate), lastDay.toString(Qt::ISODate)));
    const auto lines = readListFile(files, "sch");
    if (!lines)
        return 1;
    const auto rows = checkedSchedule(*lines);
    if (!rows)
        return 1;
    const playlist::ScheduleTimeline timeline(*rows);
    // A year of a busy schedule is tens of megabytes of text: it goes out as it is made.
    out().flush();
    bool written = true;
    // written turns false at the first short write and stays false; after that && skips fwrite, so
    // later pieces are dropped.
    playlist::writeTimelineReport(timeline, from, days, [&written](QByteArrayView piece) {
        written = written && std::fwrite(piece.data(), 1, std::size_t(piece.size()), stdout) ==
                                 std::size_t(piece.size());
    });
    // errno gives the reason of the last C call that failed, printed with the message.
    if (std::fflush(stdout) != 0 || !written) {
        err() << "signctl: the timeline could not be written: " << std::strerror(errno) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int runFormatCommand(const QStringList& args) {
    const QString family = args.value(0);
    const QString verb = args.value(1);
    const QStringList rest = args.mid(2);
    // Every branch below sets rc; the 2 is only its starting value.
    int rc = 2;
    if (family == QLatin1String("anx") && verb == QLatin1String("info"))
        rc = anxInfo(rest);
    else if (family == QLatin1String("anx") && verb == QLatin1String("make"))
        rc = anxMake(rest);
    else if (family == QLatin1String("seq") && verb == QLatin1String("check"))
        rc = seqCheck(rest);
    else if (family == QLatin1String("sch") && verb == QLatin1String("check"))
        rc = schCheck(rest);
    else if (family == QLatin1String("sch") && verb == QLatin1String("timeline"))
        rc = schTimeline(rest);
    else
        rc = usageError(QStringLiteral("unknown command: ") + args.join(QLatin1Char(' ')));
    // Both static streams are flushed here so everything is out before the caller returns or
    // exits.
    out().flush();
    err().flush();
    return rc;
}

QString formatUsage() {
    return QStringLiteral(
        "Documents:\n"
        "  anx info FILE                  list the frames of an ANX message (index, X, Y, W, H,\n"
        "                                 functions, speed, go-to, loop, background)\n"
        "  anx make OUT.ANX [--func F] [--speed L] PICTURE...\n"
        "                                 one frame per BMP, PNG or JPEG picture at (0, 0), with\n"
        "                                 the .ANA and .ANB companions (speed A..E, default C)\n"
        "  seq check FILE                 print a sequence's entries as they would be saved\n"
        "  sch check FILE                 apply a schedule's save checks and print its lines,\n"
        "                                 or the first fault's message (exit code 1)\n"
        "  sch timeline FILE [--from YYYY-MM-DD] [--days N]\n"
        "                                 after the save checks, the stretches of each day\n"
        "                                 (default today, 7 days) and which rows play in them\n");
}

} // namespace signctl
