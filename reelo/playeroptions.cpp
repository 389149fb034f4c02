#include "reelo/playeroptions.h"

#include <algorithm>

namespace reelo {

namespace {

// StrToInt's reading: optional sign and decimal digits, nothing else.
bool toInt(const QString& text, int& value, QString& error) {
    bool ok = false;
    const QString t = text.trimmed();
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok || t.isEmpty() || t.contains(QLatin1Char(' '))) {
        error = QStringLiteral("'%1' is not a valid integer value").arg(text);
        return false;
    }
    value = int(std::clamp<qlonglong>(v, -1000000, 1000000));
    return true;
}

} // namespace

PlayerOptions parseArguments(const QStringList& argsIn) {
    PlayerOptions o;
    QStringList args = argsIn;
    if (!args.isEmpty() &&
        (args[0] == QLatin1String("--frames") || args[0] == QLatin1String("--gif"))) {
        o.run = args[0] == QLatin1String("--frames") ? PlayerOptions::Run::Frames
                                                     : PlayerOptions::Run::Gif;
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
    if (!toInt(args.value(1), w, o.error) || !toInt(args.value(2), h, o.error))
        return o;
    // The screen plane holds at most 512 x 256; a size below 1 would leave nothing to show.
    o.signWidth = std::clamp(w, 1, 512);
    o.signHeight = std::clamp(h, 1, 256);
    o.preview = o.run == PlayerOptions::Run::Window && args.value(3) == QLatin1String("0");
    return o;
}

int clientHeightForWidth(int clientWidth, int signWidth, int signHeight, int toolBarHeight) {
    return clientWidth * signHeight / std::max(signWidth, 1) + toolBarHeight;
}

QSize activationClientSize(QSize screen, int signWidth, int signHeight, int toolBarHeight) {
    const int w = screen.width() * signWidth / 320;
    return QSize(w, clientHeightForWidth(w, signWidth, signHeight, toolBarHeight));
}

int progressBarWidth(int clientWidth, int playPauseWidth, int stopWidth, int separatorWidth,
                     int pageWidth) {
    return std::max(0,
                    clientWidth - playPauseWidth - stopWidth - 2 * separatorWidth - pageWidth - 5);
}

} // namespace reelo
