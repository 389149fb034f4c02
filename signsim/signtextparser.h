#pragma once
// Cuts sign text written straight to the link into its brace commands ("{P,N=01,M=ZOR}",
// "{T,X=000,Y=000,...}", "{E}", ...), byte by byte, as the sign's reader does: line ends
// are skipped everywhere, "/" escapes one character inside a text command, and a text
// command ends only at a "}" followed by a blank, ";" or "{".
#include <QByteArray>

namespace signsim {

class SignTextParser {
public:
    struct Command {
        char letter = 0;
        QByteArray body; // what stands between the letter and the closing "}"
        QByteArray raw() const { return '{' + QByteArray(1, letter) + body + '}'; }
    };

    enum class Result {
        Consumed,      // the byte belongs to the command being read
        Completed,     // the byte closed the command: *out holds it
        CompletedRedo, // the command ended before this byte: *out holds it; feed the byte again
        Aborted,       // not a command after all: nothing is kept; feed the byte again
    };

    // Starts a command after its "{".
    void begin();
    bool busy() const { return m_state != State::Idle; }
    // Forgets a command in progress.
    void reset() { m_state = State::Idle; }
    // Takes the next byte of a command in progress.
    Result feed(char c, Command* out);

    static constexpr int maxBody = 4096;

private:
    enum class State { Idle, Letter, Body, Escape, ClosePending };
    State m_state = State::Idle;
    Command m_cmd;
};

} // namespace signsim
