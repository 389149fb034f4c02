#pragma once
// A Trans main window on virtual time, with scripted answers, temporary folders and the
// virtual sign's logic in-process behind every serial port and TCP connection it opens.
#include "common/link/transport.h"
#include "common/platform/clock.h"
#include "common/settings/transini.h"
#include "common/ui/prompter.h"
#include "signsim/signcore.h"
#include "signsim/signsession.h"
#include "trans/tmainform.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

struct OpenedLink {
    QString device;                          // serial port name, or "host:port" for TCP
    int speed = 0;                           // serial baud rate, 0 for TCP
    const signlink::Transport* pc = nullptr; // identity only: the window may have freed it
    QByteArray received;                     // every byte the sign got on this link
};

class SignFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        QDir(m_tmp.path()).mkpath(QStringLiteral("prog"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("work"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("win"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("sign"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("media"));
        signsim::SignConfig cfg;
        cfg.diskFolder = path(QStringLiteral("sign"));
        cfg.freeBytes = 1234567;
        m_sign = std::make_unique<signsim::SignCore>(m_clock, cfg);
    }
    void TearDown() override {
        m_form.reset();
        m_sessions.clear();
        m_ends.clear();
    }

    QString path(const QString& rel) const { return QDir(m_tmp.path()).filePath(rel); }
    QString iniPath() const { return path(QStringLiteral("win/TRANS.INI")); }
    QString mediaFolder() const { return path(QStringLiteral("media")) + QLatin1Char('/'); }

    void writeFile(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readFile(const QString& file) const {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray signFile(const QString& name) const { return readFile(m_sign->disk().pathOf(name)); }
    QStringList signFiles() const {
        QStringList names;
        for (const auto& e : m_sign->disk().entries())
            names << e.name;
        return names;
    }

    // TRANS.INI holding one sign reached over TCP, the local folder set to media/.
    void seedTcpSettings(int dirMode = 0) {
        settings::TransIni ini(iniPath());
        settings::TransSettings s;
        s.commKind = 1;
        s.ipAddress = QStringLiteral("127.0.0.1");
        s.dirMode = dirMode;
        s.localPath = mediaFolder();
        settings::SignTable table;
        table[0].name = QStringLiteral("Virtual sign");
        table[0].ip = QStringLiteral("127.0.0.1");
        table[0].id = QStringLiteral("1");
        ASSERT_EQ(ini.save(s, table), settings::WriteStatus::Ok);
    }

    // The same for a sign on the serial port COM1 at 9600 bit/s.
    void seedSerialSettings() {
        seedTcpSettings();
        settings::TransIni ini(iniPath());
        ASSERT_EQ(ini.file().writeInt("System", "Communication Kind", 0),
                  settings::WriteStatus::Ok);
    }

    // A sign of its own at a TCP address other than the current one (a member of a group).
    signsim::SignCore& addSignAt(const QString& host) {
        signsim::SignConfig cfg;
        cfg.diskFolder = path(QStringLiteral("signs/") + host);
        QDir().mkpath(cfg.diskFolder);
        auto& core = m_hostSigns[host];
        core = std::make_unique<signsim::SignCore>(m_clock, cfg);
        return *core;
    }

    std::unique_ptr<signlink::Transport> connectToSign(const QString& device, int speed) {
        if (m_onLinkOpened)
            m_onLinkOpened(m_links.size());
        auto [pc, sign] = signlink::MemoryTransport::pair();
        const QString host = device.section(QLatin1Char(':'), 0, 0);
        signsim::SignCore* core = m_hostSigns.count(host) ? m_hostSigns[host].get() : m_sign.get();
        if (m_deadHosts.contains(host))
            pc->setConnectInBackground(true); // nobody answers there
        m_lastPc = pc.get();
        signlink::MemoryTransport* signEnd = sign.get();
        signEnd->open();
        const size_t index = m_links.size();
        // A serial line at another speed than the sign's carries nothing readable back.
        auto session = std::make_unique<signsim::SignSession>(
            *core, [this, core, signEnd, index](const QByteArray& b) {
                const int speed = m_links[index].speed;
                if (speed == 0 || std::uint32_t(speed) == core->baudRate())
                    signEnd->write(b);
            });
        signsim::SignSession* s = session.get();
        signEnd->setReceiveHandler([this, s, index](QByteArrayView chunk) {
            m_links[index].received += chunk.toByteArray();
            s->receive(chunk);
        });
        m_links.push_back({device, speed, pc.get(), {}});
        m_sessions.push_back(std::move(session));
        m_ends.push_back(std::move(sign));
        return std::move(pc);
    }

    TMainForm& createForm() {
        TransEnv env;
        env.clock = &m_clock;
        env.prompter = &m_prompter;
        env.programFolder = path(QStringLiteral("prog")) + QLatin1Char('/');
        env.workFolder = path(QStringLiteral("work")) + QLatin1Char('/');
        env.iniPath = iniPath();
        env.makeSerial = [this](const QString& portName, int baud) {
            return connectToSign(portName, baud);
        };
        env.setSerialRate = [this](signlink::Transport& port, int baud) {
            for (auto l = m_links.rbegin(); l != m_links.rend(); ++l)
                if (l->pc == &port) {
                    l->speed = baud;
                    break;
                }
        };
        env.makeTcp = [this](const QString& host, int port) {
            return connectToSign(host + QLatin1Char(':') + QString::number(port), 0);
        };
        env.waitUntil = [this](const std::function<bool()>& done) {
            ASSERT_TRUE(m_clock.runUntil(done)) << "the transfer did not end";
        };
        env.viewFile = [this](const QString& p) {
            m_viewed << p;
        };
        m_form = std::make_unique<TMainForm>(env);
        return *m_form;
    }

    QStringList remoteLines() const {
        QStringList lines;
        for (int i = 0; i < m_form->DirList->count(); ++i)
            lines << m_form->DirList->item(i)->text();
        return lines;
    }

    QTemporaryDir m_tmp;
    platform::VirtualClock m_clock;
    ui::ScriptedPrompter m_prompter;
    std::unique_ptr<signsim::SignCore> m_sign;
    std::map<QString, std::unique_ptr<signsim::SignCore>> m_hostSigns; // addSignAt()
    QStringList m_deadHosts;                       // TCP addresses where no connection ever comes
    signlink::MemoryTransport* m_lastPc = nullptr; // the window's end of the newest link
    std::vector<std::unique_ptr<signsim::SignSession>> m_sessions;
    std::vector<std::unique_ptr<signlink::MemoryTransport>> m_ends;
    std::vector<OpenedLink> m_links;
    QStringList m_viewed;
    std::function<void(size_t index)> m_onLinkOpened; // before each link the window opens
    std::unique_ptr<TMainForm> m_form;
};
