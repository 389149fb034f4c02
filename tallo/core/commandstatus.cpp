/*
 * Builds the status text for a finished sign command. A failure gives the reason. A success gives
 * the byte count, the destination and the time, plus the sign's answer when one was awaited.
 */
#include "tallo/core/commandstatus.h"

namespace tallo {

QString commandStatusText(const signlink::ScoreCommandResult& result, const QString& where,
                          const QTime& at) {
    const QString when = at.toString(QStringLiteral("HH:mm:ss"));
    if (!result.ok)
        return QStringLiteral("Nothing sent to %1 at %2: %3").arg(where, when, result.error);
    QString text = QStringLiteral("Sent %1 bytes to %2 at %3").arg(result.written).arg(where, when);
    // NotAwaited adds nothing, so only a command that waited for an answer says whether one came.
    switch (result.answer) {
    case signlink::ScoreAnswer::Seen:
        text += QStringLiteral(", the sign answered");
        break;
    case signlink::ScoreAnswer::None:
        text += QStringLiteral(", no answer seen");
        break;
    case signlink::ScoreAnswer::NotAwaited:
        break;
    }
    return text;
}

} // namespace tallo
