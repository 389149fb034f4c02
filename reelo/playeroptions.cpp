/*
 * Turns the player's command line into PlayerOptions and computes the preview window's sizes.
 * parseArguments handles a lone --help first. It then removes one --max-seconds pair, which only
 * headless forms allow, and then takes off --frames or --gif with its output. Finally it reads
 * FILE, WIDTH, HEIGHT and MODE. The first error is returned in o.error, with the remaining fields
 * left at their defaults. The size helpers are integer arithmetic guarded against division by
 * zero.
 */
#include "reelo/playeroptions.h"

#include <algorithm>

namespace reelo {

namespace {

// StrToInt's reading: optional sign and decimal digits, nothing else.
bool toInt(const QString& text, int& value, QString& error) {
    bool ok = false;
    const QString t = text.trimmed();
    const qlonglong v = t.toLongLong(&ok, 10);
    // The trimmed text must parse wholly as a decimal number, e.g. " 42 " gives 42 while "" and "4
    // 2" fail.
    if (!ok || t.isEmpty() || t.contains(QLatin1Char(' '))) {
        error = QStringLiteral("'%1' is not a valid integer value").arg(text);
        return false;
    }
    // Clamping to ±1000000 keeps the conversion to int from overflowing, e.g. "99999999999" gives
    // 1000000, later cut to 512 or 256.
    value = int(std::clamp<qlonglong>(v, -1000000, 1000000));
    return true;
}

} // namespace

QString usage() {
    return QStringLiteral(
        "Usage: signsuite-reelo FILE WIDTH HEIGHT [MODE]\n"
        "       signsuite-reelo --frames DIR [--max-seconds N] FILE WIDTH HEIGHT\n"
        "       signsuite-reelo --gif OUT.gif [--max-seconds N] FILE WIDTH HEIGHT\n"
        "\n"
        "Plays an ANX message (.ANX) or a sign text file (.TXT) as a sign of WIDTH x HEIGHT\n"
        "pixels (at most 512 x 256) would. MODE 0 opens the preview window with its tool bar;\n"
        "any other mode, or none, the borderless sign window.\n"
        "--frames writes every screen shown as DIR/frame-NNNNNN.png with DIR/manifest.csv;\n"
        "--gif writes an animated GIF. Both render on virtual time without a display and stop\n"
        "after --max-seconds of sign time (default 600).\n");
}

PlayerOptions parseArguments(const QStringList& argsIn) {
    PlayerOptions o;
    QStringList args = argsIn;
    if (args.size() == 1 &&
        (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        o.help = true;
        return o;
    }
    const bool headless = !args.isEmpty() && (args[0] == QLatin1String("--frames") ||
                                              args[0] == QLatin1String("--gif"));
    // In headless forms the scan starts after the flag and its output, so an output named
    // "--max-seconds" is not taken; only the first match is used.
    for (qsizetype i = headless ? 2 : 0; i < args.size(); ++i) {
        if (args[i] != QLatin1String("--max-seconds"))
            continue;
        if (!headless) {
            o.error = QStringLiteral("--max-seconds goes with --frames or --gif");
            return o;
        }
        int seconds = 0;
        // A flag with no value yields an empty string, which fails the conversion.
        if (!toInt(args.value(i + 1), seconds, o.error))
            return o;
        if (seconds < 1) {
            o.error = QStringLiteral("--max-seconds takes a number of seconds of 1 or more");
            return o;
        }
        o.maxSeconds = seconds;
        // The flag and its value are removed so the positional reading below sees only FILE WIDTH
        // HEIGHT.
        args.remove(i, std::min<qsizetype>(2, args.size() - i));
        break;
    }
    if (!args.isEmpty() &&
        (args[0] == QLatin1String("--frames") || args[0] == QLatin1String("--gif"))) {
        o.run = args[0] == QLatin1String("--frames") ? PlayerOptions::Run::Frames
                                                     : PlayerOptions::Run::Gif;
        // Five entries are needed: the flag, the output, FILE, WIDTH and HEIGHT.
        if (args.size() < 5) {
            o.error =
                QStringLiteral("usage: reelo %1 %2 FILE WIDTH HEIGHT")
                    .arg(args[0], o.run == PlayerOptions::Run::Frames ? QStringLiteral("DIR")
                                                                      : QStringLiteral("OUT.gif"));
            return o;
        }
        o.output = args[1];
        args = args.mid(2);
    }
    o.file = args.value(0);
    int w = 0, h = 0;
    // A missing width or height is an empty string and gives the conversion error.
    if (!toInt(args.value(1), w, o.error) || !toInt(args.value(2), h, o.error))
        return o;
    // The screen plane holds at most 512 x 256; a size below 1 would leave nothing to show.
    o.signWidth = std::clamp(w, 1, 512);
    o.signHeight = std::clamp(h, 1, 256);
    // Preview mode needs MODE exactly "0" in window mode; a missing or other mode gives the sign
    // window.
    o.preview = o.run == PlayerOptions::Run::Window && args.value(3) == QLatin1String("0");
    return o;
}

int clientHeightForWidth(int clientWidth, int signWidth, int signHeight, int toolBarHeight) {
    // For example, width 640 with a 128×32 sign and a 24-pixel tool bar gives 640*32/128+24 = 184;
    // max avoids division by zero.
    return clientWidth * signHeight / std::max(signWidth, 1) + toolBarHeight;
}

QSize activationClientSize(QSize screen, int signWidth, int signHeight, int toolBarHeight) {
    // For example, a 1920-wide screen and a 128-wide sign give 1920*128/320 = 768 before the
    // height follows.
    const int w = screen.width() * signWidth / 320;
    return QSize(w, clientHeightForWidth(w, signWidth, signHeight, toolBarHeight));
}

QSize fitClientSize(QSize client, QSize available, QSize frameExtra, int signWidth, int signHeight,
                    int toolBarHeight) {
    const int maxW = available.width() - frameExtra.width();
    const int maxH = available.height() - frameExtra.height();
    if (client.width() <= maxW && client.height() <= maxH)
        return client;
    const int sw = std::max(signWidth, 1), sh = std::max(signHeight, 1);
    // The widest picture whose window fits both ways.
    const int w = std::max(1, std::min({client.width(), maxW, (maxH - toolBarHeight) * sw / sh}));
    return QSize(w, clientHeightForWidth(w, sw, sh, toolBarHeight));
}

int progressBarWidth(int clientWidth, int playPauseWidth, int stopWidth, int separatorWidth,
                     int pageWidth) {
    // Five more pixels are reserved, and the result never drops below 0.
    return std::max(0,
                    clientWidth - playPauseWidth - stopWidth - 2 * separatorWidth - pageWidth - 5);
}

} // namespace reelo
