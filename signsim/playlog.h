#pragma once
// What the sign was told to play, with the sign's time of each entry, and the text it
// sends in answer to a play log request.
#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace signsim {

class PlayLog {
public:
    // Adds one entry "MM-DD-YYYY HH:MM:SS what"; the oldest go beyond maxLines.
    void add(const QDateTime& when, const QString& what);
    void clear();
    const QStringList& lines() const { return m_lines; }
    // Grows with every change, so a request can tell whether anything is new.
    quint64 version() const { return m_version; }
    // The newest entries that fit into maxBytes, oldest first, each ended by LF CR (the PC
    // skips the byte after each line feed). ">" never occurs in it.
    QByteArray text(int maxBytes) const;

    static constexpr int maxLines = 200;

private:
    QStringList m_lines;
    quint64 m_version = 0;
};

} // namespace signsim
