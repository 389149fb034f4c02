/*
 * Turns TRANS.INI settings into engine, modem and transport settings; nothing is kept, so each
 * call reads s afresh.
 */
#include "common/link/linksettings.h"

namespace signlink {

EngineSettings engineSettings(const settings::TransSettings& s, bool modemOnLine) {
    EngineSettings e;
    e.variant = Variant::Communication;
    e.signId = s.signId;
    e.debugDirMode = s.dirMode == 1;
    e.baudRate = std::uint32_t(s.baudRate);
    e.dateFormat = s.dateFormat;
    e.timeFormat = s.timeFormat;
    // Any commKind other than 1 counts as serial: the held-open line and the wake burst need both
    // a serial link and the modem on line.
    const bool serial = s.commKind != 1;
    e.linkHeldOpen = serial && modemOnLine;
    e.wakeBurst = e.linkHeldOpen;
    return e;
}

EngineSettings maintenanceEngineSettings(std::uint8_t signId) {
    EngineSettings e;
    e.variant = Variant::Maintenance;
    e.signId = signId;
    // The maintenance engine always runs at 9600 bps, whatever TRANS.INI holds.
    e.baudRate = 9600;
    e.linkHeldOpen = true;
    return e;
}

ModemSettings modemSettings(const settings::TransSettings& s) {
    // The order follows ModemSettings: volume, speaker control, connect time, dial-tone check.
    return {s.modemVolume, s.modemSpeakerControl, s.modemConnectTime, s.checkDialTone};
}

void applySettings(SerialTransport& port, const settings::TransSettings& s) {
    port.setPortName(s.comPort);
    port.setBaudRate(s.baudRate);
}

void applySettings(TcpTransport& socket, const settings::TransSettings& s) {
    socket.setAddress(s.ipAddress, quint16(s.tcpPort));
}

Transport& transportFor(const settings::TransSettings& s, SerialTransport& port,
                        TcpTransport& socket) {
    // commKind 1 selects the socket. Only the chosen transport is configured; the other keeps its
    // settings.
    if (s.commKind == 1) {
        applySettings(socket, s);
        return socket;
    }
    applySettings(port, s);
    return port;
}

} // namespace signlink
