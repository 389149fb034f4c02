#pragma once
// The link as TRANS.INI describes it: what the engine, the serial port, the TCP socket and
// the modem take from the communication settings, read at every operation.
#include "common/link/modem.h"
#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/link/transferengine.h"
#include "common/settings/transini.h"

namespace signlink {

// Engine settings of the communication program; with the modem on line the serial port is
// held open and each operation starts with the wake-up burst.
EngineSettings engineSettings(const settings::TransSettings& s, bool modemOnLine);
// Engine settings of the maintenance program: its own sign ID, the port always held open.
EngineSettings maintenanceEngineSettings(std::uint8_t signId);
ModemSettings modemSettings(const settings::TransSettings& s);
// Port name and speed for the serial port.
void applySettings(SerialTransport& port, const settings::TransSettings& s);
// Current IP address and TCP port for the socket.
void applySettings(TcpTransport& socket, const settings::TransSettings& s);
// The transport of the communication kind (0 serial, 1 TCP/IP), configured.
Transport& transportFor(const settings::TransSettings& s, SerialTransport& port,
                        TcpTransport& socket);

} // namespace signlink
