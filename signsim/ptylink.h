#pragma once
// A pseudo-terminal whose far end (printed, optionally linked at a fixed name) a PC program
// opens as its serial port. The near end feeds received bytes to a handler.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace signsim {

class PtyLink : public QObject {
public:
    ~PtyLink() override;

    // Opens a new pseudo-terminal in raw mode; false with *error when it cannot.
    bool open(QString* error);
    // The device a PC program opens ("/dev/pts/N").
    const QString& devicePath() const { return m_path; }
    // Writes to the terminal; bytes the line cannot take now are kept and sent later.
    void write(const QByteArray& bytes);
    void setReceiveHandler(std::function<void(const QByteArray&)> h) { m_onReceive = std::move(h); }

private:
    void readReady();
    void flush();

    int m_master = -1;
    int m_slave = -1; // kept open so the line stays up between PC programs
    QString m_path;
    QByteArray m_pendingOut;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    std::function<void(const QByteArray&)> m_onReceive;
};

} // namespace signsim
