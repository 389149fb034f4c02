/*
 * A byte-driven state machine for brace commands. begin() enters Letter, and the first byte must
 * be one of P F W T A K E S, or the command aborts. Body then collects bytes up to a closing "}",
 * which for T must be followed by a blank, ";" or "{". On CompletedRedo and Aborted the caller
 * must feed the same byte again outside the command.
 */
#include "signsim/signtextparser.h"

namespace signsim {

void SignTextParser::begin() {
    m_state = State::Letter;
    m_cmd = Command();
}

SignTextParser::Result SignTextParser::feed(char c, Command* out) {
    if (c == '\r' || c == '\n')
        return m_state == State::Idle ? Result::Aborted : Result::Consumed;
    switch (m_state) {
    case State::Idle:
        return Result::Aborted;
    case State::Letter:
        if (!QByteArrayView("PFWTAKES").contains(c)) {
            m_state = State::Idle;
            return Result::Aborted;
        }
        m_cmd.letter = c;
        m_state = State::Body;
        return Result::Consumed;
    case State::Escape:
        m_cmd.body.append(c);
        m_state = State::Body;
        return Result::Consumed;
    // For example, in "{T,...a}b" the "b" after "}" is not a closer, so "}" joins the body and "b"
    // is fed again as body text.
    case State::ClosePending:
        if (c == ' ' || c == ';' || c == '{') {
            m_state = State::Idle;
            *out = std::move(m_cmd);
            return Result::CompletedRedo;
        }
        // A "}" inside the text: both characters are ordinary text.
        m_cmd.body.append('}');
        m_state = State::Body;
        return feed(c, out);
    case State::Body:
        break;
    }
    const bool text = m_cmd.letter == 'T';
    if (c == '}') {
        if (text) {
            m_state = State::ClosePending;
            return Result::Consumed;
        }
        m_state = State::Idle;
        *out = std::move(m_cmd);
        return Result::Completed;
    }
    // Only text content may hold a "<"; elsewhere it is the start of a packet.
    if ((!text && c == '<') || m_cmd.body.size() >= maxBody) {
        m_state = State::Idle;
        return Result::Aborted;
    }
    m_cmd.body.append(c);
    // The "/" stays in the body, and the byte after it is kept whatever it is, even "}" or "<".
    if (text && c == '/')
        m_state = State::Escape;
    return Result::Consumed;
}

} // namespace signsim
