// The real transports on a real event loop: TCP over loopback to the virtual sign's logic,
// and the serial port over a pseudo-terminal. Waits are on events, bounded by deadlines.
#include "common/link/modem.h"
#include "common/link/serialtransport.h"
#include "common/link/tcptransport.h"
#include "common/link/transferengine.h"
#include "qtprint.h"
#include "signsim/signcore.h"
#include "signsim/signsession.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace signlink;

namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "link_transport_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

struct Host : TransferHost {
    QStringList messages;
    std::optional<Result> result;
    void showStatus(const QString&) override {}
    void setGauge(int) override {}
    void showMessage(const QString& t, const QString& c) override { messages << c + "|" + t; }
    bool askQuestion(const QString&, const QString&) override { return true; }
    std::optional<DateTimeEntry> askDateTime(DateTimeGroup) override { return std::nullopt; }
    void finished(Result r) override { result = r; }
};

// A transport connected over loopback to a server socket of the test.
struct LoopbackLink {
    QTcpServer server;
    TcpTransport tcp;
    QTcpSocket* peer = nullptr;
    bool connect() {
        if (!server.listen(QHostAddress::LocalHost))
            return false;
        tcp.setAddress("127.0.0.1", server.serverPort());
        bool connected = false;
        tcp.setConnectedHandler([&] { connected = true; });
        if (!tcp.open() ||
            !QTest::qWaitFor([&] { return connected && server.hasPendingConnections(); }, 10000))
            return false;
        peer = server.nextPendingConnection();
        return true;
    }
};

// n bytes in a pattern that shows a lost or reordered piece.
QByteArray pattern(qsizetype n) {
    QByteArray big(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + (i >> 16));
    return big;
}

// The master end of a new pseudo-terminal (the sign's end), or -1.
int openMaster() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0)
        return -1;
    return master;
}

} // namespace

TEST(TcpTransport, EngineTalksToTheSignOverLoopback) {
    app();
    platform::QtClock clock;
    QTemporaryDir disk;
    signsim::SignConfig cfg;
    cfg.diskFolder = disk.path();
    signsim::SignCore core(clock, cfg);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    std::unique_ptr<signsim::SignSession> session;
    QTcpSocket* peer = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        session = std::make_unique<signsim::SignSession>(
            core, [&](const QByteArray& b) { peer->write(b); });
        QObject::connect(peer, &QTcpSocket::readyRead, [&] { session->receive(peer->readAll()); });
    });

    Host host;
    TcpTransport tcp;
    tcp.setAddress("127.0.0.1", server.serverPort());
    TransferEngine engine(clock, host);
    engine.attach(&tcp);
    ASSERT_TRUE(engine.start(Operation::Replay));
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.result.has_value(); }, 10000));
    EXPECT_EQ(host.result, Result::TransOk);
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(";").toStdString();
    EXPECT_FALSE(tcp.isOpen());
}

TEST(TcpTransport, RefusedConnectionFailsAfterOneCycle) {
    app();
    platform::QtClock clock;
    QTcpServer server; // take a free port, then close it so nobody listens there
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();

    Host host;
    TcpTransport tcp;
    tcp.setAddress("127.0.0.1", port);
    TransferEngine engine(clock, host);
    engine.attach(&tcp);
    ASSERT_TRUE(engine.start(Operation::Replay));
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.result.has_value(); }, 10000));
    EXPECT_EQ(host.result, Result::ConnectFail);
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith("Error|"));
}

TEST(TcpTransport, WritesMoreThanTheKernelTakesInOrder) {
    app();
    LoopbackLink link;
    ASSERT_TRUE(link.connect());
    // Far more than loopback buffers hold while nobody reads: the rest waits in the
    // socket's queue and follows in order, after a second write queued behind it.
    const QByteArray big = pattern(32 << 20);
    ASSERT_TRUE(link.tcp.write(big));
    ASSERT_TRUE(link.tcp.write("end"));
    QByteArray got;
    QObject::connect(link.peer, &QTcpSocket::readyRead, [&] { got += link.peer->readAll(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= big.size() + 3; }, 20000));
    EXPECT_TRUE(got == big + "end");
}

TEST(TcpTransport, CloseLetsWhatWasWrittenLeaveFirst) {
    app();
    LoopbackLink link;
    ASSERT_TRUE(link.connect());
    // More than the system takes at once, closed right after the write: the rest is still
    // queued in the socket when close() returns.
    const QByteArray big = pattern(8 << 20);
    ASSERT_TRUE(link.tcp.write(big));
    ASSERT_TRUE(link.tcp.write("end"));
    link.tcp.close();
    EXPECT_FALSE(link.tcp.isOpen());
    QByteArray got;
    bool ended = false;
    QObject::connect(link.peer, &QTcpSocket::readyRead, [&] { got += link.peer->readAll(); });
    QObject::connect(link.peer, &QTcpSocket::disconnected, [&] { ended = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
    got += link.peer->readAll();
    EXPECT_TRUE(got == big + "end") << got.size();
}

TEST(SerialTransport, CarriesBytesBothWaysOverAPseudoTerminal) {
    app();
    const int master = openMaster();
    ASSERT_GE(master, 0);
    const QString slave = QString::fromLocal8Bit(ptsname(master));

    SerialTransport port;
    port.setPortName(slave);
    port.setBaudRate(19200);
    EXPECT_EQ(port.deviceName(), slave);
    QByteArray received;
    port.setReceiveHandler([&](QByteArrayView c) { received += c.toByteArray(); });
    // A pseudo-terminal has no modem control lines; that must not surface as a link error.
    QStringList errors;
    port.setErrorHandler([&](const QString& e) { errors << e; });
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    EXPECT_FALSE(port.open()); // already open

    ASSERT_TRUE(port.write("@@@@@@@@@@<"));
    QByteArray atMaster;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            char buf[64];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                atMaster.append(buf, n);
            return atMaster.size() >= 11;
        },
        5000));
    EXPECT_EQ(atMaster, "@@@@@@@@@@<");

    ASSERT_EQ(::write(master, "@@@@@<", 6), 6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= 6; }, 5000));
    EXPECT_EQ(received, "@@@@@<");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    port.close();
    EXPECT_FALSE(port.write("x"));
    ::close(master);

    SerialTransport missing;
    missing.setPortName("/nonexistent/ttyS9");
    EXPECT_FALSE(missing.open());
    EXPECT_TRUE(missing.errorString().startsWith("/nonexistent/ttyS9: "));
    // The first start without a usable port says what to do, naming the device tried.
    SerialTransport com;
    com.setPortName("COM9");
    EXPECT_FALSE(com.open());
    const QString why = com.errorString();
    EXPECT_TRUE(why.contains("COM9 is the device /dev/ttyS8") && why.contains("[Ports]") &&
                why.contains("dialout"))
        << why.toStdString();
}

TEST(SerialTransport, AFarEndThatGoesAwayIsReportedOnceAndClosesThePort) {
    app();
    const int master = openMaster();
    ASSERT_GE(master, 0);
    QTemporaryDir dir;
    const QString link = dir.filePath("ttysign");
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(ptsname(master)), link));

    SerialTransport port;
    port.setPortName(link);
    QStringList errors;
    port.setErrorHandler([&](const QString& e) { errors << e; });
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    ASSERT_TRUE(port.write("F"));
    ::close(master); // the sign's process ends
    // Writes keep coming (the poll); each would fail at the device.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            port.write("F");
            return !port.isOpen();
        },
        5000));
    for (int i = 0; i < 100; ++i) // a failing port would report again meanwhile
        QCoreApplication::processEvents();
    EXPECT_EQ(errors, QStringList{"The serial line " + link + " was lost."});
    EXPECT_TRUE(port.lost());
    EXPECT_FALSE(port.write("F"));
    // The named port shows the device it maps to.
    SerialTransport com;
    com.setPortName("COM1");
    EXPECT_EQ(com.lostText(), "The serial line COM1 (/dev/ttyS0) was lost.");
}

TEST(SerialTransport, HangUpsLastCommandLeavesBeforeThePortCloses) {
    app();
    const int master = openMaster();
    ASSERT_GE(master, 0);
    SerialTransport port;
    port.setPortName(QString::fromLocal8Bit(ptsname(master)));
    ASSERT_TRUE(port.open());

    struct : ModemHost {
        void showPanel(int, const QString&) override {}
        void showMessage(const QString&, const QString&) override {}
        void closeDialog(bool) override {}
    } host;
    platform::VirtualClock clock;
    ModemLine modem(clock, port, host);
    bool done = false;
    modem.hangUp([&] { done = true; });
    // Virtual time: the writes are still queued in the port when it closes.
    ASSERT_TRUE(clock.runUntil([&] { return done; }));
    EXPECT_FALSE(port.isOpen());
    QByteArray atModem;
    char buf[64];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
        atModem.append(buf, n);
    EXPECT_EQ(atModem, "+++ATH0\r");
    ::close(master);
}
