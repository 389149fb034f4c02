/*
 * Checks the Setup dialog's sign ID and TCP port text as bounded decimal integers. It also builds
 * the messages shown when a value is refused.
 */
#include "trans/core/setupchecks.h"

namespace trans {

namespace {

std::optional<int> parseInRange(const QString& text, int low, int high) {
    bool ok = false;
    // Only base 10 with blanks trimmed: " 12 " gives 12. "0x1F", an empty cell or "256" as an ID
    // give nullopt. Both bounds are inclusive.
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

} // namespace

std::optional<int> parseSignIdCell(const QString& text) {
    return parseInRange(text, 1, 255);
}

std::optional<int> parseTcpPort(const QString& text) {
    return parseInRange(text, 1, 65535);
}

QString badSignIdMessage(int row, const QString& text) {
    return QStringLiteral("The ID '%1' in row %2 of the sign table is not a number from 1 to 255.")
        .arg(text, QString::number(row));
}

QString badTcpPortMessage(const QString& text) {
    return QStringLiteral("The TCP/IP port '%1' is not a number from 1 to 65535.").arg(text);
}

} // namespace trans
