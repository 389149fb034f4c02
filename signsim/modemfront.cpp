/*
 * Answers AT command lines through the writer until a dial command. After that it passes bytes
 * through while watching for a guarded '+++' escape. A clock timer checks for silence after the
 * third '+', so the destructor cancels that timer.
 */
#include "signsim/modemfront.h"

namespace signsim {

ModemFront::ModemFront(platform::Clock& clock, Writer write)
    : m_clock(clock), m_write(std::move(write)) {}

ModemFront::~ModemFront() {
    if (m_escapeTimer)
        m_clock.cancel(m_escapeTimer);
}

QByteArray ModemFront::feed(QByteArrayView chunk) {
    QByteArray through;
    for (char c : chunk) {
        const std::int64_t now = m_clock.nowMs();
        if (m_online) {
            through.append(c);
            // A '+' counts when it continues a run or follows guardMs of silence. A fourth '+' or
            // any other byte resets the run. The '+' bytes still reach the sign either way.
            if (c == '+' && (m_plus > 0 || now - m_lastByte >= guardMs) && m_plus < 3)
                ++m_plus;
            else
                m_plus = 0;
            m_lastByte = now;
            if (m_plus == 3) {
                if (m_escapeTimer)
                    m_clock.cancel(m_escapeTimer);
                const std::int64_t third = now;
                m_escapeTimer = m_clock.callAfter(guardMs, [this, third] {
                    m_escapeTimer = 0;
                    // Data mode ends only if no byte came after the third '+', because any later
                    // byte moves m_lastByte.
                    if (m_online && m_plus == 3 && m_lastByte == third) {
                        m_online = false;
                        m_plus = 0;
                        m_line.clear();
                        m_write(QByteArrayLiteral("\r\nOK\r\n"));
                    }
                });
            }
            continue;
        }
        m_lastByte = now;
        if (c == '\r') {
            commandLine(std::exchange(m_line, QByteArray()));
        } else if (c != '\n' && m_line.size() < 256) {
            m_line.append(c);
        }
    }
    return through;
}

void ModemFront::commandLine(QByteArray line) {
    line = line.trimmed().toUpper();
    if (line.isEmpty())
        return;
    // Text before 'AT' is dropped, and any AT command other than a dial is answered OK.
    const qsizetype at = line.indexOf("AT");
    if (at < 0) {
        m_write(QByteArrayLiteral("\r\nERROR\r\n"));
        return;
    }
    const QByteArray cmd = line.mid(at);
    if (cmd.startsWith("ATD")) {
        m_online = true;
        m_plus = 0;
        m_write(QByteArrayLiteral("\r\nCONNECT 9600\r\n"));
        return;
    }
    m_write(QByteArrayLiteral("\r\nOK\r\n"));
}

} // namespace signsim
