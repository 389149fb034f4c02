/*
 * Frames commands as length-prefixed records, writes them to a file, and reads them back from
 * memory, where a walk stops at the first record that runs past the end.
 */
#include "linex/core/sendmsg.h"

#include <QSaveFile>

#include <limits>

namespace linex {

QByteArray encodeSendMsg(const QList<QByteArray>& commands) {
    QByteArray out;
    for (const QByteArray& c : commands) {
        // A 300-byte command gets the length bytes 0x2C, 0x01; anything over 65535 bytes is cut so
        // the count fits in two bytes.
        const qsizetype n = std::min<qsizetype>(c.size(), std::numeric_limits<quint16>::max());
        out.append(char(n & 0xFF));
        out.append(char((n >> 8) & 0xFF));
        out.append(c.constData(), n);
    }
    return out;
}

bool writeSendMsg(const QString& path, const QList<QByteArray>& commands, QString* error) {
    QSaveFile file(path);
    const QByteArray bytes = encodeSendMsg(commands);
    // QSaveFile writes a temporary file and commit() replaces path, so a failure leaves the old
    // file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool SendMsgReader::next(QByteArray& record) {
    // Once truncated, every later call returns false.
    if (m_truncated || m_pos >= m_bytes.size())
        return false;
    if (m_bytes.size() - m_pos < 2) {
        m_truncated = true;
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.constData() + m_pos);
    const qsizetype n = qsizetype(p[0]) | (qsizetype(p[1]) << 8);
    // A length field promising 10 bytes with only 4 left sets truncated and leaves the position
    // unchanged.
    if (m_bytes.size() - m_pos - 2 < n) {
        m_truncated = true;
        return false;
    }
    record = m_bytes.mid(m_pos + 2, n);
    m_pos += 2 + n;
    return true;
}

QList<QByteArray> decodeSendMsg(const QByteArray& bytes, bool* truncated) {
    SendMsgReader reader(bytes);
    QList<QByteArray> out;
    QByteArray record;
    while (reader.next(record))
        out.append(record);
    if (truncated)
        *truncated = reader.truncated();
    return out;
}

} // namespace linex
