#pragma once
// What status panel 3 says for a while after a sign command: what was written, where and
// when. The score editor reads nothing back, so it never claims the sign took the data;
// only a Clear's answer, when one came within its wait, is mentioned.
#include "common/link/scorecommand.h"

#include <QString>
#include <QTime>

namespace tallo {

// How long the text stays before the port text comes back.
inline constexpr int kCommandStatusMs = 5000;

// "Sent 451 bytes to COM1 at 09:31:12" (a Clear adds whether the sign answered); a failure
// "Nothing sent to COM1 at 09:31:12: <reason>". where: the port name, or the held line.
QString commandStatusText(const signlink::ScoreCommandResult& result, const QString& where,
                          const QTime& at);

// Where the bytes go in direct port mode.
inline const QString kHeldLineName = QStringLiteral("the modem line of Sign Communication");

} // namespace tallo
