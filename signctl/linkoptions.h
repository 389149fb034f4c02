#pragma once
// The link options that lead a sign command line: --tcp HOST[:PORT], --serial COMn|DEVICE,
// --baud N, --id N and --yes.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace signctl {

struct LinkOptions {
    QString tcpHost;
    quint16 tcpPort = 3001;
    QString serial;
    std::int32_t baud = 0;
    int signId = -1;  // -1: not given
    bool yes = false; // --yes: a question of the link is answered with OK
};

// Takes the options from the front of args into opt. Empty on success, else what is wrong
// with the command line.
QString takeLinkOptions(QStringList& args, LinkOptions& opt);

} // namespace signctl
