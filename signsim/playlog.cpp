/*
 * Keeps a bounded list of timestamped entries and renders its newest tail within a byte budget.
 */
#include "signsim/playlog.h"

namespace signsim {

void PlayLog::add(const QDateTime& when, const QString& what) {
    QString line = when.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss ")) + what;
    line.replace(QLatin1Char('>'), QLatin1Char(')'));
    line.remove(QLatin1Char('\n'));
    line.remove(QLatin1Char('\r'));
    m_lines.append(line);
    while (m_lines.size() > maxLines)
        m_lines.removeFirst();
    ++m_version;
}

void PlayLog::clear() {
    m_lines.clear();
    ++m_version;
}

QByteArray PlayLog::text(int maxBytes) const {
    QByteArray out;
    // Walks back from the newest entry and stops at the first one that does not fit. With 40-byte
    // lines and 100 bytes, only the newest two are sent.
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        const QByteArray line = m_lines[i].toLatin1() + "\n\r";
        if (out.size() + line.size() > maxBytes)
            break;
        out.prepend(line);
    }
    return out;
}

} // namespace signsim
