#pragma once
// A group publisher on virtual time with virtual signs in-process: every IP address may hold
// several signs (one per ID, all hearing the same line), an address without signs never
// completes a connection, and every link records when it wrote and when answers came.
#include "common/link/transport.h"
#include "common/platform/clock.h"
#include "common/publish/publisher.h"
#include "signsim/signcore.h"
#include "signsim/signsession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/link/qtprint.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace publishtest {

using signlink::Operation;
using signlink::Result;

// What one link carried, with virtual times.
struct LinkTrace {
    QString host;
    std::vector<std::int64_t> writes;  // each write of the PC
    std::vector<std::int64_t> answers; // each chunk the PC received
    // Both in the order they happened: (time, true for a write of the PC).
    std::vector<std::pair<std::int64_t, bool>> events;
    std::vector<signlink::Packet> packets;
    QByteArray sent; // every byte the PC wrote
};

class PublishFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        QDir(m_tmp.path()).mkpath(QStringLiteral("pc"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("work"));
    }
    void TearDown() override {
        m_publisher.reset();
        m_sessions.clear();
        m_ends.clear();
    }

    QString path(const QString& rel) const { return QDir(m_tmp.path()).filePath(rel); }

    // A virtual sign with its own disk at host (a serial line is host "COM1").
    signsim::SignCore& addSign(const QString& host, std::uint8_t id = 1,
                               signsim::Fault fault = signsim::Fault::None) {
        signsim::SignConfig cfg;
        cfg.diskFolder =
            path(QStringLiteral("signs/%1-%2").arg(host).arg(id).replace(QLatin1Char(':'), '_'));
        QDir().mkpath(cfg.diskFolder);
        cfg.signId = id;
        cfg.fault = fault;
        cfg.freeBytes = 64 * 1024 * 1024;
        m_signs[host].push_back(std::make_unique<signsim::SignCore>(m_clock, cfg));
        return *m_signs[host].back();
    }
    QByteArray signFile(const QString& host, const QString& name, std::uint8_t id = 1) {
        for (const auto& core : m_signs[host])
            if (core->config().signId == id) {
                QFile f(core->disk().pathOf(name));
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }
        return {};
    }

    QString writeLocal(const QString& name, const QByteArray& data) {
        QFile f(path(QStringLiteral("pc/") + name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    }
    static QByteArray bytes(int n, int seed = 0) {
        QByteArray d(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            d[i] = char((i * 13 + seed * 7 + i / 257) & 0xFF);
        return d;
    }

    // The PC's end of a link to whatever signs sit at host when it is opened; nobody there
    // means a connection that never comes.
    std::unique_ptr<signlink::Transport> link(const QString& host) {
        auto [pc, sign] = signlink::MemoryTransport::pair();
        pc->setDeliveryClock(&m_clock);
        sign->setDeliveryClock(&m_clock);
        const size_t index = m_traces.size();
        m_traces.push_back({});
        m_traces.back().host = host;
        signlink::MemoryTransport* signEnd = sign.get();
        signEnd->open();
        auto sessions = std::make_shared<std::vector<signsim::SignSession*>>();
        auto rx = std::make_shared<signlink::Receiver>();
        signEnd->setReceiveHandler([this, index, sessions, rx](QByteArrayView chunk) {
            LinkTrace& t = m_traces[index];
            t.writes.push_back(m_clock.nowMs());
            t.events.emplace_back(m_clock.nowMs(), true);
            t.sent += chunk.toByteArray();
            rx->feed(chunk, [&t](signlink::Receiver::Event e, const signlink::Packet& p) {
                if (e == signlink::Receiver::Event::Packet)
                    t.packets.push_back(p);
            });
            for (signsim::SignSession* s : *sessions)
                s->receive(chunk);
        });
        signlink::MemoryTransport* pcEnd = pc.get();
        auto beforeOpen = [this, host, pcEnd, signEnd, sessions] {
            const auto& cores = m_signs[host];
            pcEnd->setConnectInBackground(cores.empty());
            for (size_t i = sessions->size(); i < cores.size(); ++i) {
                m_sessions.push_back(std::make_unique<signsim::SignSession>(
                    *cores[i], [signEnd](const QByteArray& b) { signEnd->write(b); }));
                sessions->push_back(m_sessions.back().get());
            }
        };
        m_ends.push_back(std::move(sign));
        return std::make_unique<Traced>(std::move(pc), beforeOpen, [this, index] {
            m_traces[index].answers.push_back(m_clock.nowMs());
            m_traces[index].events.emplace_back(m_clock.nowMs(), false);
        });
    }

    // The serial line: every sign added at "COM1" hears it.
    void useSerialLine() { m_serial = link(QStringLiteral("COM1")); }

    publish::GroupPublisher& publisher(int maxLinks = 16) {
        publish::GroupPublisher::Links links;
        links.makeTcp = [this](const QString& host, quint16) {
            return link(host);
        };
        links.serial = m_serial.get();
        m_publisher = std::make_unique<publish::GroupPublisher>(m_clock, links);
        m_publisher->setMaxLinks(maxLinks);
        m_publisher->setWorkFolder(path(QStringLiteral("work")));
        return *m_publisher;
    }

    static publish::SignTarget serialSign(const QString& name, std::uint8_t id) {
        publish::SignTarget t;
        t.name = name;
        t.portName = QStringLiteral("COM1");
        t.signId = id;
        return t;
    }
    static publish::SignTarget tcpSign(const QString& name, const QString& host,
                                       std::uint8_t id = 1) {
        publish::SignTarget t;
        t.name = name;
        t.tcp = true;
        t.host = host;
        t.port = 3001;
        t.signId = id;
        return t;
    }

    // Runs the publisher until it has finished.
    void runToEnd() {
        ASSERT_TRUE(m_clock.runUntil([this] { return !m_publisher->isRunning(); }, 3600000))
            << "the group did not end";
    }

    // The link as the engine sees it: prepared before each open, noting when answers arrive.
    class Traced : public signlink::Transport {
    public:
        Traced(std::unique_ptr<signlink::MemoryTransport> t, std::function<void()> beforeOpen,
               std::function<void()> onAnswer)
            : m_t(std::move(t)), m_beforeOpen(std::move(beforeOpen)) {
            m_t->setReceiveHandler([this, onAnswer](QByteArrayView b) {
                onAnswer();
                deliver(b);
            });
            m_t->setConnectedHandler([this] { reportConnected(); });
            m_t->setErrorHandler([this](const QString& e) {
                if (m_t->lost())
                    reportLost(e);
                else
                    reportError(e);
            });
        }
        bool open() override {
            m_beforeOpen();
            return m_t->open();
        }
        bool isOpen() const override { return m_t->isOpen(); }
        bool write(QByteArrayView bytes) override { return m_t->write(bytes); }
        void close() override { m_t->close(); }

        signlink::MemoryTransport& inner() { return *m_t; }

    private:
        std::unique_ptr<signlink::MemoryTransport> m_t;
        std::function<void()> m_beforeOpen;
    };

    QTemporaryDir m_tmp;
    platform::VirtualClock m_clock;
    std::map<QString, std::vector<std::unique_ptr<signsim::SignCore>>> m_signs;
    std::vector<std::unique_ptr<signsim::SignSession>> m_sessions;
    std::vector<std::unique_ptr<signlink::MemoryTransport>> m_ends;
    std::vector<LinkTrace> m_traces;
    std::unique_ptr<signlink::Transport> m_serial;
    std::unique_ptr<publish::GroupPublisher> m_publisher;
};

} // namespace publishtest
