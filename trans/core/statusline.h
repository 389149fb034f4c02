#pragma once
// The first panel of the main window's status bar.
#include <QString>

namespace trans {

struct LinkSummary {
    bool tcp = false; // communication kind TCP/IP, else RS232
    QString comPort;
    int baudRate = 9600;
    QString ipAddress;
    int tcpPort = 3001;
    bool debugMode = false;
};

// "Com Port=%s , Baud Rate=%d , Dir Mode=%s" or "IP Address=%s , Port=%d , Dir Mode=%s".
QString statusLineText(const LinkSummary& s);

} // namespace trans
