#pragma once
// The state one sign keeps whatever link reaches it: its disk, play log, clock, formats,
// dimming and speed, and the fault it was told to show. Sessions (one per link) share it.
#include "common/platform/clock.h"
#include "signsim/playlog.h"
#include "signsim/signdisk.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace signsim {

// Faults the sign can be told to show, to exercise the PC's error paths.
enum class Fault {
    None,
    Crc,      // every packet the sign sends carries a wrong CRC
    Nlen,     // every packet the sign sends carries a wrong NLEN
    Resend,   // every data block is answered "damaged, send again"
    Silent,   // no packet is answered
    Exists,   // every file header is answered "the sign already has the file"
    DiskFull, // every file header is answered "not enough free space"
    OpenErr,  // every file header is answered "cannot open the file"
    Noise,    // answers come after noise bytes and split in two chunks
    Drop,     // the link is dropped at the first data block or command
};

// "crc", "nlen", ... (case-insensitive); nothing for an unknown name.
std::optional<Fault> parseFault(const QString& name);
// The names parseFault takes, separated by "|".
QString faultNames();

// Hears what the sign is told to play; the sign's face (signsim --show, --record) plays it.
class PlayListener {
public:
    virtual ~PlayListener() = default;
    // RUN.SEQ or RUN.SCH was stored: the sign runs that play list from its start.
    virtual void runList(const QString& name) { Q_UNUSED(name); }
    // A held file is to be played once at once (insert play, a sign text message received).
    virtual void playOnce(const QString& name) { Q_UNUSED(name); }
    virtual void replay() {}
    virtual void restart() {}
    virtual void dimmingChanged(int level) { Q_UNUSED(level); }
};

struct SignConfig {
    QString diskFolder;
    std::uint8_t signId = 1;
    qint64 freeBytes = 16 * 1024 * 1024;
    bool modem = false; // a modem answers AT commands before the link reaches the sign
    Fault fault = Fault::None;
};

class SignCore {
public:
    SignCore(platform::Clock& clock, SignConfig config);

    platform::Clock& clock() { return m_clock; }
    const SignConfig& config() const { return m_config; }
    SignDisk& disk() { return m_disk; }
    PlayLog& playLog() { return m_playLog; }

    // The sign's own date and time: the host's, moved by what set-date and set-time said.
    QDateTime signTime() const;
    // The set-date and set-time commands: "%d-%d-%d" (month, day, year) and "%d:%d:%d",
    // blanks around them allowed. False, with nothing changed, for text that is no date or
    // time.
    bool setDateText(QByteArrayView text);
    bool setTimeText(QByteArrayView text);

    void setFormats(const QString& dateCode, const QString& timeCode);
    const QString& dateFormat() const { return m_dateFormat; }
    const QString& timeFormat() const { return m_timeFormat; }
    int dimming() const { return m_dimming; }
    void setDimming(int level);
    // Sets the sign's clock to when (the set-date and set-time commands move it from there).
    void setSignTime(const QDateTime& when);
    std::uint32_t baudRate() const { return m_baud; }
    void setBaudRate(std::uint32_t rate) { m_baud = rate; }

    // After the quit command the sign's link program has ended: nothing more is answered.
    bool linkQuit() const { return m_linkQuit; }
    void setLinkQuit() { m_linkQuit = true; }

    // The play log answer: status 1 with text when something was added since the last
    // request, else status 2 with nothing.
    std::uint8_t playLogAnswer(QByteArray* text);
    // Records that the sign was told to play something, in the play log and the event log.
    void played(const QString& what);
    // A line for the event log (what the sign received and did).
    void note(const QString& event);
    void setEventSink(std::function<void(const QString&)> sink) { m_sink = std::move(sink); }
    // Who plays what the sign is told to (null: nobody; the sign only logs it).
    void setPlayListener(PlayListener* listener) { m_listener = listener; }
    PlayListener* playListener() const { return m_listener; }

private:
    platform::Clock& m_clock;
    SignConfig m_config;
    SignDisk m_disk;
    PlayLog m_playLog;
    qint64 m_offsetSecs = 0;
    QString m_dateFormat = QStringLiteral("M-D-YY!V40");
    QString m_timeFormat = QStringLiteral("h:mm!12!AM!V40");
    int m_dimming = 0;
    std::uint32_t m_baud = 9600;
    bool m_linkQuit = false;
    std::optional<quint64> m_logSent;
    std::function<void(const QString&)> m_sink;
    PlayListener* m_listener = nullptr;
};

} // namespace signsim
