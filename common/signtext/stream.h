#pragma once
// The character stream of sign text readers: carriage returns and line feeds are skipped
// wherever they stand, inside commands too. Internal to the sign text library.
#include <QByteArray>

#include <cstdint>

namespace signtext::detail {

inline constexpr int kEof = -1;

inline bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// A fixed-width decimal field; -1 when it is empty or any character is not a digit.
inline int digits(const QByteArray& field) {
    int v = 0;
    for (char c : field) {
        if (!isDigit(static_cast<std::uint8_t>(c)))
            return -1;
        v = v * 10 + (c - '0');
    }
    return field.isEmpty() ? -1 : v;
}

// The sign text stream as every reader sees it: carriage returns and line feeds do not
// exist, wherever they stand.
class Stream {
public:
    explicit Stream(const QByteArray& bytes) : m_bytes(bytes) {}

    int get() {
        skipLineEnds();
        if (m_pos >= m_bytes.size())
            return kEof;
        return static_cast<std::uint8_t>(m_bytes.at(m_pos++));
    }
    int peek() {
        skipLineEnds();
        if (m_pos >= m_bytes.size())
            return kEof;
        return static_cast<std::uint8_t>(m_bytes.at(m_pos));
    }
    // Reads n characters; false when the stream ends first.
    bool take(int n, QByteArray& out) {
        out.clear();
        for (int i = 0; i < n; ++i) {
            const int c = get();
            if (c == kEof)
                return false;
            out.append(static_cast<char>(c));
        }
        return true;
    }
    // Consumes characters up to and including the next c; false at the end of the stream.
    bool skipPast(char c, QByteArray* skipped = nullptr) {
        for (;;) {
            const int x = get();
            if (x == kEof)
                return false;
            if (x == static_cast<std::uint8_t>(c))
                return true;
            if (skipped)
                skipped->append(static_cast<char>(x));
        }
    }
    std::int64_t pos() const { return m_pos; }

private:
    void skipLineEnds() {
        while (m_pos < m_bytes.size() && (m_bytes.at(m_pos) == '\r' || m_bytes.at(m_pos) == '\n'))
            ++m_pos;
    }
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

} // namespace signtext::detail
