#pragma once
// The serial link: a QSerialPort with the transfer window's fixed settings (8 data bits, no
// parity, 1 stop bit, no hardware flow control, DTR and RTS held on, no software flow
// control for output). The port name ("COM1") is mapped to its device through the suite's
// COM-port table.
#include "common/link/transport.h"

#include <QObject>
#include <QSerialPort>

namespace signlink {

class SerialTransport : public QObject, public Transport {
    Q_OBJECT
public:
    explicit SerialTransport(QObject* parent = nullptr);
    ~SerialTransport() override;

    // Port name as the settings hold it ("COM1".."COM5", or a device path) and speed; take
    // effect at the next open().
    void setPortName(const QString& portName) { m_portName = portName; }
    QString portName() const { return m_portName; }
    void setBaudRate(std::int32_t baud) { m_baud = baud; }
    std::int32_t baudRate() const { return m_baud; }
    // The device the port name maps to (settings::comPortDevice, or the name if it is a path).
    QString deviceName() const;

    // "The serial line COM1 (/dev/ttyUSB0) was lost.": what a lost device is reported as.
    QString lostText() const;

    bool open() override;
    bool isOpen() const override { return m_port.isOpen(); }
    bool write(QByteArrayView bytes) override;
    // Lets what was written leave (bounded) before the port closes.
    void close() override;

private:
    void readAvailable();
    void portFailed();

    QSerialPort m_port;
    QString m_portName = QStringLiteral("COM1");
    std::int32_t m_baud = 9600;
    bool m_failing = false; // the device failed; the port closes at the next turn of the loop
};

} // namespace signlink
