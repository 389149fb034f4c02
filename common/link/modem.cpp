/*
 * Drives the modem with timed AT command chains built from after(). after() runs a step only while
 * the object lives and m_epoch is unchanged, and breakCall() and closeDialog() bump the epoch to
 * void a chain. A dial writes ATDT and starts a one-second countdown that redials when it runs
 * out. m_timerGen lets a CONNECT, a break or a newer countdown silence older ticks. onReceived()
 * turns the modem's text into panel messages and, on CONNECT, into the on-line state.
 */
#include "common/link/modem.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <utility>

namespace signlink {

bool writeModemMarker(const QString& folder, QString* error) {
    // QSaveFile replaces the marker only on commit, so a failed write leaves no half-written
    // marker.
    QSaveFile f(QDir(folder).filePath(kModemMarkerName));
    if (!f.open(QIODevice::WriteOnly) || f.write(kModemMarkerText) != kModemMarkerText.size() ||
        !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool removeModemMarker(const QString& folder) {
    const QString path = QDir(folder).filePath(kModemMarkerName);
    // A marker that is already absent counts as removed.
    return !QFile::exists(path) || QFile::remove(path);
}

bool modemMarkerPresent(const QString& folder) {
    return QFile::exists(QDir(folder).filePath(kModemMarkerName));
}

ModemLine::ModemLine(platform::Clock& clock, Transport& port, ModemHost& host, Variant variant)
    : m_clock(clock), m_port(port), m_host(host), m_variant(variant) {}

ModemLine::~ModemLine() = default;

void ModemLine::after(std::int64_t ms, std::function<void()> fn) {
    const std::uint64_t epoch = m_epoch;
    std::weak_ptr<bool> alive = m_alive;
    m_clock.callAfter(ms, [this, epoch, alive, fn = std::move(fn)] {
        if (!alive.expired() && epoch == m_epoch)
            fn();
    });
}

bool ModemLine::initialise(std::function<void()> done) {
    if (!m_port.isOpen() && !m_port.open())
        return false;
    // Responses to these commands are not read.
    const QByteArray speaker = "ATM" + QByteArray::number(m_settings.speakerControl) + "\r";
    // The settings hold volume 0 to 2 and the command takes that plus one, so Middle (1) sends
    // "ATL2".
    const QByteArray volume = "ATL" + QByteArray::number(m_settings.speakerVolume + 1) + "\r";
    // Timeline: ATZ at 100 ms, the speaker command 750 ms later, the volume 200 ms after that, the
    // close 200 ms later and done 100 ms after the close, about 1.35 s in all.
    after(100, [this, speaker, volume, done] {
        m_port.write("ATZ\r");
        after(750, [this, speaker, volume, done] {
            m_port.write(speaker);
            after(200, [this, volume, done] {
                m_port.write(volume);
                after(200, [this, done] {
                    m_port.close();
                    after(100, done);
                });
            });
        });
    });
    return true;
}

void ModemLine::activate() {
    m_onLine = false;
    m_dialling = false;
    m_connecting = false;
    m_lastNumber.clear();
    // A countdown left from an earlier window stops ticking.
    ++m_timerGen;
    if (m_variant == Variant::Maintenance) {
        // The modem is set up first; a Dial meanwhile starts when it is ready, so that its
        // "CONNECT" is read as the modem's.
        m_settingUp = true;
        m_dialWhenReady = false;
        panel(1, kModemSettingUp);
        after(0, [this] {
            m_port.write("ATZ\r");
            after(750, [this] {
                m_port.write("ATM1\r");
                after(200, [this] {
                    m_port.write("ATL1\r");
                    after(200, [this] {
                        m_settingUp = false;
                        m_modemMode = true;
                        panel(1, QString());
                        if (std::exchange(m_dialWhenReady, false))
                            startDial();
                    });
                });
            });
        });
        return;
    }
    // The communication variant only makes sure the port is open and enters modem mode at once.
    if (!m_port.isOpen())
        m_port.open();
    m_modemMode = true;
}

void ModemLine::dial(const QString& number) {
    // The maintenance variant has no such guard, so a second Dial starts a new attempt.
    if (m_variant == Variant::Communication && m_dialling) {
        m_host.showMessage(QStringLiteral(" Dialer is already dialing !!! "), kWarningCaption);
        return;
    }
    m_number = number;
    if (m_settingUp) {
        m_dialWhenReady = true;
        panel(1, kModemDialWhenReady);
        return;
    }
    startDial();
}

void ModemLine::startDial() {
    m_dialling = true;
    m_lastNumber = m_number;
    panel(1, QStringLiteral("Starting a new dial attempt!"));
    after(100, [this] {
        const QByteArray dialCmd = "ATDT" + m_number.toLatin1() + "\r";
        // Without the dial-tone check, an extra command goes out first and the dial follows 500 ms
        // later.
        if (m_variant == Variant::Communication && !m_settings.checkDialTone) {
            m_port.write("ATB0N0X3\r\n");
            after(500, [this, dialCmd] {
                m_port.write(dialCmd);
                startCountdown();
            });
            return;
        }
        m_port.write(dialCmd);
        startCountdown();
    });
}

void ModemLine::startCountdown() {
    m_countdown = m_variant == Variant::Maintenance ? 60 : m_settings.connectTime;
    const std::uint64_t gen = ++m_timerGen;
    after(1000, [this, gen] { tick(gen); });
}

void ModemLine::tick(std::uint64_t gen) {
    if (gen != m_timerGen)
        return;
    panel(2, QString::number(m_countdown));
    // With connectTime 3 the panel shows 3, 2, 1 and 0 a second apart. After the 0 the count is
    // -1, "Redial !" appears and the dial restarts one second later.
    if (--m_countdown >= 0) {
        after(1000, [this, gen] { tick(gen); });
        return;
    }
    // This voids the current chain; the redial's countdown takes a new generation.
    ++m_timerGen;
    panel(1, QStringLiteral("Redial !"));
    after(1000, [this] {
        m_dialling = false;
        startDial();
    });
}

void ModemLine::onReceived(QByteArrayView chunk) {
    if (!m_modemMode || m_connecting)
        return;
    // Chunks are uppercased from Latin-1, so "connect" in lower case matches too.
    const QString text = QString::fromLatin1(chunk).toUpper();
    if (text.contains(u"CONNECT")) {
        m_connecting = true;
        // This stops the countdown. m_connecting makes later chunks be ignored until the window
        // closes.
        ++m_timerGen;
        panel(1, QStringLiteral("Modem On Line"));
        after(1000, [this] {
            m_onLine = true;
            m_host.closeDialog(true);
        });
        return;
    }
    if (text.contains(u"AT"))
        return; // the echo of a command
    panel(1, text.trimmed());
    // The modem answered (BUSY, NO CARRIER, ...): the countdown starts again.
    m_countdown = m_variant == Variant::Maintenance ? 60 : m_settings.connectTime;
}

void ModemLine::breakCall() {
    m_port.write("\r");
    ++m_timerGen;
    // A set-up under way goes on (it is not a call), but no dial follows it.
    m_dialWhenReady = false;
    // During set-up the epoch stays, so the set-up chain finishes. Otherwise pending dial and
    // redial steps are voided.
    if (!m_settingUp)
        ++m_epoch;
    panel(1, QString());
    panel(2, QString());
    m_dialling = false;
    m_connecting = false;
    if (m_variant == Variant::Maintenance)
        m_onLine = false;
}

void ModemLine::cancelDial() {
    breakCall();
    m_onLine = false;
    m_host.closeDialog(false);
}

bool ModemLine::closeDialog() {
    m_modemMode = false;
    m_settingUp = false;
    m_dialWhenReady = false;
    ++m_timerGen;
    // Both counters are bumped so that no set-up, dial, countdown or hang-up step scheduled
    // earlier runs after the window closes.
    ++m_epoch;
    m_dialling = false;
    m_connecting = false;
    // The maintenance variant keeps its port open, and so does a line that is up.
    if (!m_onLine && m_variant == Variant::Communication)
        m_port.close();
    panel(1, QString());
    panel(2, QString());
    return m_onLine;
}

void ModemLine::hangUp(std::function<void()> done) {
    const bool wasOnLine = m_onLine;
    // Every step goes through after(), so an epoch bump during the hang-up voids the remaining
    // steps and done() is not called.
    auto hang = [this, done] {
        // A modem takes "+++" as its escape only after a second of silence on the line: the
        // caller has stopped everything else that writes to it.
        after(kEscapeGuardMs, [this, done] {
            m_port.write("+++");
            after(3000, [this, done] {
                m_port.write("ATH0\r");
                m_onLine = false;
                m_dialling = false;
                // The maintenance variant keeps the port open and waits a second before done().
                if (m_variant == Variant::Maintenance) {
                    after(1000, done);
                    return;
                }
                // Closing lets "ATH0" leave first.
                m_port.close();
                after(100, done);
            });
        });
    };
    // A closed port is opened first and given 100 ms before the guard silence begins.
    if (!wasOnLine && !m_port.isOpen()) {
        m_port.open();
        after(100, hang);
        return;
    }
    hang();
}

} // namespace signlink
