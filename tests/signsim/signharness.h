#pragma once
// A virtual sign on virtual time with a recording link, and the PC's side of a packet
// exchange with it: frames go in, the sign's answers come back as parsed packets.
#include "common/link/packet.h"
#include "common/platform/clock.h"
#include "signsim/signcore.h"
#include "signsim/signsession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace signsim::testing {

// A sign configuration with one setting changed: configWith([](SignConfig& c) { ... }).
template <typename F> SignConfig configWith(F change) {
    SignConfig c;
    change(c);
    return c;
}

struct SignHarness {
    QTemporaryDir tmp;
    platform::VirtualClock clock;
    std::unique_ptr<SignCore> core;
    std::unique_ptr<SignSession> session;
    std::vector<QByteArray> chunks; // every write of the sign, in order
    QStringList events;
    int drops = 0;

    explicit SignHarness(SignConfig cfg = {}) {
        cfg.diskFolder = disk();
        QDir().mkpath(cfg.diskFolder);
        core = std::make_unique<SignCore>(clock, cfg);
        core->setEventSink([this](const QString& e) { events << e; });
        session = std::make_unique<SignSession>(
            *core, [this](const QByteArray& b) { chunks.push_back(b); }, [this] { ++drops; });
    }

    QString disk() const { return tmp.path() + QStringLiteral("/disk"); }
    QString diskFile(const QString& name) const { return disk() + QLatin1Char('/') + name; }
    void putFile(const QString& name, const QByteArray& data) const {
        QFile f(diskFile(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
    QByteArray readFile(const QString& name) const {
        QFile f(diskFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QByteArray written() const {
        QByteArray all;
        for (const QByteArray& c : chunks)
            all += c;
        return all;
    }

    // Feeds raw bytes, lets the sign's answers go out, and returns the packets in them.
    std::vector<signlink::Packet> feed(QByteArrayView bytes) {
        chunks.clear();
        session->receive(bytes);
        clock.advance(100);
        std::vector<signlink::Packet> got;
        signlink::Receiver rx;
        rx.feed(written(), [&](signlink::Receiver::Event ev, const signlink::Packet& p) {
            if (ev == signlink::Receiver::Event::Packet)
                got.push_back(p);
        });
        return got;
    }
    // One frame from the PC (long preamble and packet) to sign id.
    std::vector<signlink::Packet> send(std::uint8_t type, QByteArrayView payload,
                                       std::uint8_t id = 1) {
        return feed(signlink::longPreamble() + signlink::buildPacket(type, id, payload));
    }
    std::vector<signlink::Packet> command(std::uint8_t sub, QByteArrayView args = {},
                                          std::uint8_t id = 1) {
        return feed(signlink::longPreamble() + signlink::buildCommand(id, sub, args));
    }
    // The status of the only answer, checked to be of the given type; -1 otherwise.
    static int statusOf(const std::vector<signlink::Packet>& got, std::uint8_t type) {
        return got.size() == 1 && got[0].type() == type ? got[0].status() : -1;
    }
};

} // namespace signsim::testing
