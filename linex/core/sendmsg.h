#pragma once
// SEND.MSG: the message file the sender walks through, one record per sign text command
// (two bytes of length, low byte first, then the command's characters without a line end).
#include <QByteArray>
#include <QList>
#include <QString>

namespace linex {

inline constexpr char kSendMsgName[] = "SEND.MSG";

// The records of commands, in order. A command longer than 65535 bytes cannot be framed and
// is cut to that length (no builder produces one: a text command is at most a few KiB).
QByteArray encodeSendMsg(const QList<QByteArray>& commands);

// Creates or overwrites path with the records. False with the reason in *error.
bool writeSendMsg(const QString& path, const QList<QByteArray>& commands, QString* error);

// Walks the records of a message file held in memory. A record whose length field or
// characters run past the end ends the walk (truncated() then tells).
class SendMsgReader {
public:
    explicit SendMsgReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // The next whole record, or false at the end or at a truncated record.
    bool next(QByteArray& record);
    // Bytes consumed so far (length fields included) and the file's size.
    qsizetype done() const { return m_pos; }
    qsizetype total() const { return m_bytes.size(); }
    bool truncated() const { return m_truncated; }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
    bool m_truncated = false;
};

// Every whole record of bytes.
QList<QByteArray> decodeSendMsg(const QByteArray& bytes, bool* truncated = nullptr);

} // namespace linex
