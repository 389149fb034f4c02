#include "common/link/serialtransport.h"

#include "common/settings/transini.h"

namespace signlink {

namespace {
constexpr int kCloseDrainMs = 500;
} // namespace

SerialTransport::SerialTransport(QObject* parent) : QObject(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, &SerialTransport::readAvailable);
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // Open failures are reported by open(); later ones (device unplugged) here. A line
        // without modem control lines (a pseudo-terminal, some adapters) refuses DTR/RTS,
        // which costs the link nothing.
        if (e == QSerialPort::NoError || e == QSerialPort::OpenError ||
            e == QSerialPort::UnsupportedOperationError || e == QSerialPort::DeviceNotFoundError ||
            e == QSerialPort::PermissionError || e == QSerialPort::TimeoutError || !m_port.isOpen())
            return;
        portFailed();
    });
}

void SerialTransport::portFailed() {
    // A serial port that fails a read or write has lost its device (unplugged, or the far
    // end of a pseudo-terminal gone): the port would retry the failed write at every turn
    // of the loop and report each retry. It is closed once, outside the port's own
    // notification, and the loss reported once.
    if (m_failing)
        return;
    m_failing = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_failing = false;
            if (!m_port.isOpen())
                return;
            m_port.close();
            reportLost(lostText());
        },
        Qt::QueuedConnection);
}

QString SerialTransport::lostText() const {
    if (m_portName == deviceName())
        return QStringLiteral("The serial line %1 was lost.").arg(m_portName);
    return QStringLiteral("The serial line %1 (%2) was lost.").arg(m_portName, deviceName());
}

SerialTransport::~SerialTransport() {
    close();
}

QString SerialTransport::deviceName() const {
    return settings::comPortDevice(m_portName);
}

bool SerialTransport::open() {
    if (m_port.isOpen()) {
        setErrorString(QStringLiteral("%1: the port is already open").arg(m_portName));
        return false;
    }
    m_port.setPortName(deviceName());
    m_port.setBaudRate(m_baud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    // Output never waits for XON. (The probe port's XON/XOFF on input matters only when the
    // PC's input buffer fills, which a few answer bytes never do.)
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        QString text = QStringLiteral("%1: %2").arg(m_portName, m_port.errorString());
        // A first start on a Linux desktop: say which device was tried and how to get at it.
        if (m_portName != deviceName())
            text += QStringLiteral("\n%1 is the device %2. Map the port to your device in "
                                   "section [Ports] of TRANS.INI, and make sure you may use it "
                                   "(usually membership of the dialout group).")
                        .arg(m_portName, deviceName());
        else
            text += QStringLiteral("\nMake sure you may use the device (usually membership of "
                                   "the dialout group).");
        setErrorString(text);
        return false;
    }
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    m_port.clearError();
    m_failing = false;
    clearLost();
    return true;
}

bool SerialTransport::write(QByteArrayView bytes) {
    if (!m_port.isOpen() || m_failing)
        return false;
    return m_port.write(bytes.data(), bytes.size()) == bytes.size();
}

void SerialTransport::close() {
    if (!m_port.isOpen())
        return;
    // The port queues what is written; closing would drop it (a modem's "ATH0" written
    // just before). It goes to the device first, within a bound.
    if (!m_failing && m_port.bytesToWrite() > 0)
        m_port.waitForBytesWritten(kCloseDrainMs);
    m_port.close();
}

void SerialTransport::readAvailable() {
    const QByteArray chunk = m_port.readAll();
    if (!chunk.isEmpty())
        deliver(chunk);
}

} // namespace signlink
