/*
 * Opens a raw pseudo-terminal with a non-blocking master and puts socket notifiers on the master.
 * Reads are drained to the receive handler, writes queue in m_pendingOut, and the write notifier
 * is enabled only while bytes wait. open must succeed before write is called, since flush uses the
 * notifier that open creates.
 */
#include "signsim/ptylink.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace signsim {

PtyLink::~PtyLink() {
    // The notifiers are deleted before the descriptors they watch are closed.
    delete m_readNotifier;
    delete m_writeNotifier;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyLink::open(QString* error) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_path = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Raw mode stops the terminal layer from echoing or translating bytes such as CR and LF.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
    QObject::connect(m_readNotifier, &QSocketNotifier::activated, this, [this] { readReady(); });
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write);
    m_writeNotifier->setEnabled(false);
    QObject::connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] { flush(); });
    return true;
}

void PtyLink::readReady() {
    char buf[4096];
    for (;;) {
        // Reads until the master reports no more data or an error, and retries an interrupted
        // read.
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            if (m_onReceive)
                m_onReceive(QByteArray(buf, n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
}

void PtyLink::write(const QByteArray& bytes) {
    m_pendingOut += bytes;
    flush();
}

void PtyLink::flush() {
    while (!m_pendingOut.isEmpty()) {
        const ssize_t n = ::write(m_master, m_pendingOut.constData(), m_pendingOut.size());
        if (n > 0) {
            // After a partial write, the rest stays queued for the next writable signal.
            m_pendingOut.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    // A line nobody reads must not hoard answers: a PC program that opens it later starts
    // afresh, as after a power cycle of the cable.
    if (m_pendingOut.size() > 1024 * 1024)
        m_pendingOut.clear();
    // Enabling it only while bytes are pending stops it firing on every loop while the line is
    // writable.
    m_writeNotifier->setEnabled(!m_pendingOut.isEmpty());
}

} // namespace signsim
