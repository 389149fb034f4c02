#include "trans/core/statusline.h"

namespace trans {

// Formats the status bar's first panel. The tcp flag picks the address/port form or the COM/baud
// form, and debugMode prints DEBUG instead of NORMAL.
QString statusLineText(const LinkSummary& s) {
    const QString mode = s.debugMode ? QStringLiteral("DEBUG") : QStringLiteral("NORMAL");
    if (s.tcp)
        return QStringLiteral("IP Address=%1 , Port=%2 , Dir Mode=%3")
            .arg(s.ipAddress)
            .arg(s.tcpPort)
            .arg(mode);
    return QStringLiteral("Com Port=%1 , Baud Rate=%2 , Dir Mode=%3")
        .arg(s.comPort)
        .arg(s.baudRate)
        .arg(mode);
}

} // namespace trans
