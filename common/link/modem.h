#pragma once
// The dial-up modem on the serial port: initialising, dialling with countdown and redial,
// reading the modem's responses, break, hang-up, and the "MODEM.SET" marker that tells the
// Score Editor the line is up. The dialling window shows what ModemHost receives.
#include "common/link/transferengine.h"
#include "common/link/transport.h"
#include "common/platform/clock.h"

#include <QString>

#include <functional>
#include <memory>

namespace signlink {

// Modem settings of TRANS.INI (section Modem).
struct ModemSettings {
    int speakerVolume = 1;  // 0 Low, 1 Middle, 2 High
    int speakerControl = 1; // 0 OFF, 1 off when on line, 2 ON
    int connectTime = 60;   // seconds before a redial, 1 to 255
    bool checkDialTone = true;
};

inline const QString kModemMarkerName = QStringLiteral("MODEM.SET");
inline const QByteArray kModemMarkerText = QByteArrayLiteral("Modem On Line");
inline const QString kRs232FirstMessage = QStringLiteral("Please active RS232 mode first");
// The dialling window's panel while the modem is being set up, and after a Dial meanwhile.
inline const QString kModemSettingUp = QStringLiteral("Setting up the modem ...");
inline const QString kModemDialWhenReady =
    QStringLiteral("Setting up the modem ... dialling when it is ready");

// Writes "MODEM.SET" ("Modem On Line", no line end) into folder; false with a reason on error.
bool writeModemMarker(const QString& folder, QString* error = nullptr);
// Deletes the marker from folder; true when it is gone.
bool removeModemMarker(const QString& folder);
// Whether folder holds the marker.
bool modemMarkerPresent(const QString& folder);

class ModemHost {
public:
    virtual ~ModemHost() = default;
    // The dialling window's status bar: panel 1 for messages, panel 2 for the countdown.
    virtual void showPanel(int panel, const QString& text) = 0;
    // A modal message box (" Dialer is already dialing !!! ").
    virtual void showMessage(const QString& text, const QString& caption) = 0;
    // The dialling window should close now with Yes (on line) or No.
    virtual void closeDialog(bool onLine) = 0;
};

class ModemLine {
public:
    // port is the serial port the transfer engine uses too. The maintenance variant keeps
    // its port open all the time and uses fixed speaker settings.
    ModemLine(platform::Clock& clock, Transport& port, ModemHost& host,
              Variant variant = Variant::Communication);
    ~ModemLine();

    void setSettings(const ModemSettings& s) { m_settings = s; }
    const ModemSettings& settings() const { return m_settings; }

    // "Dial" in the main window, before the dialling window opens: open the port, send the
    // reset, speaker control and volume commands with their pauses, close the port; then
    // done(). False (done is not called) when the port does not open.
    bool initialise(std::function<void()> done);
    // The dialling window is shown: opens the port (the maintenance variant sends its fixed
    // initialisation first) and enters modem mode.
    void activate();
    // "Dial" in the dialling window (also Enter in the number field). While the modem is
    // still being set up, the dial starts when the set-up has finished.
    void dial(const QString& number);
    bool settingUp() const { return m_settingUp; }
    // "Break": abandon the call attempt.
    void breakCall();
    // "Cancel": break, drop the on-line state and close the window with No.
    void cancelDial();
    // The dialling window closes: leaves modem mode, closes the port unless on line. Returns
    // whether the line is up (the window's modal result).
    bool closeDialog();
    // A chunk from the serial port while in modem mode is a modem response.
    void onReceived(QByteArrayView chunk);
    // "Hang Up": 1.2 s of silence, "+++", three seconds, "ATH0"; the line is down
    // afterwards; then done(). Nothing else may write to the port meanwhile.
    void hangUp(std::function<void()> done);
    // The silence before the escape.
    static constexpr int kEscapeGuardMs = 1200;

    bool onLine() const { return m_onLine; }
    bool dialling() const { return m_dialling; }
    bool modemMode() const { return m_modemMode; }
    // The number of the last dial attempt (empty when none was made in this window).
    QString lastDialledNumber() const { return m_lastNumber; }
    int countdown() const { return m_countdown; }

private:
    void after(std::int64_t ms, std::function<void()> fn);
    void startDial();
    void startCountdown();
    void tick(std::uint64_t gen);
    void panel(int n, const QString& text) { m_host.showPanel(n, text); }

    platform::Clock& m_clock;
    Transport& m_port;
    ModemHost& m_host;
    Variant m_variant;
    ModemSettings m_settings;
    QString m_number;
    QString m_lastNumber;
    bool m_onLine = false;
    bool m_dialling = false;
    bool m_modemMode = false;
    bool m_connecting = false;    // "CONNECT" seen, the window is about to close
    bool m_settingUp = false;     // the initialising commands are still going out
    bool m_dialWhenReady = false; // "Dial" was pressed during the set-up
    int m_countdown = 0;
    std::uint64_t m_timerGen = 0; // one-second timer generation
    std::uint64_t m_epoch = 0;    // bumped by break/close: voids pending dial steps
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace signlink
