#pragma once
// The editor's work without a window: export a message's sign text, send a message to a
// sign over the LINEX.INI link, and prepare LINEX.INI for the virtual sign.
#include <QStringList>

class QTextStream;

namespace linex {

// "--export FILE.LNX [OUT] [--id NN] [--tx2]"
int runExport(const QStringList& args, QTextStream& out, QTextStream& err);
// "--send FILE.LNX [--sign NAME] [--id NN] [--tx2]": needs a running event loop's
// application object; returns the exit code (0 only when every record was written).
int runSend(const QStringList& args, QTextStream& out, QTextStream& err);
// "--seed-settings": writes LINEX.INI when it does not exist.
int seedSettings(QTextStream& err);

} // namespace linex
