// Direct port mode across the two programs: the score editor's bytes reach the running
// communication program over its instance channel, which writes them to the modem line it
// holds one byte per millisecond, and refuses them when it holds none.
#include "common/link/scorecommand.h"
#include "common/platform/instance.h"
#include "common/ui/prompter.h"
#include "tallo/core/heldline.h"
#include "trans/tcommform.h"
#include "trans/tmainform.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class HeldLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "tallo_heldline_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        QDir(m_tmp.path()).mkpath(QStringLiteral("win"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("prog"));
        // The channel's name depends on the settings folder: this test's own.
        qputenv("SIGNSUITE_WINDIR", (m_tmp.path() + QStringLiteral("/win")).toLocal8Bit());
        qputenv("SIGNSUITE_WORKDIR", (m_tmp.path() + QStringLiteral("/prog")).toLocal8Bit());
    }

    // Writes bytes through a HeldLine from another thread (the request waits for its
    // answer) while this thread serves the channel.
    bool handOver(const QByteArray& bytes, QString* error) {
        std::atomic<bool> done = false;
        bool ok = false;
        std::thread t([&] {
            tallo::HeldLine line;
            ok = line.write(bytes);
            *error = line.errorString();
            m_waited = line.waits();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        t.join();
        return ok;
    }

    QTemporaryDir m_tmp;
    bool m_waited = false;
    platform::VirtualClock m_clock;
    ui::ScriptedPrompter m_prompter;
};

TEST_F(HeldLineTest, BytesGoOverTheChannelToTheHolder) {
    QString error;
    EXPECT_FALSE(handOver("abc", &error)); // nobody listens
    EXPECT_EQ(error, tallo::kNoHeldLine);

    platform::InstanceChannel channel;
    ASSERT_TRUE(channel.listen(QStringLiteral("TRANS")));
    QByteArray got;
    bool held = true;
    channel.setRequestHandler([&](const QByteArray& kind, const QByteArray& payload) {
        EXPECT_EQ(kind, signlink::kHeldLineRequest);
        got += payload;
        return held ? signlink::kHeldLineTaken : signlink::kHeldLineNone;
    });
    const QByteArray bytes = signlink::scoreClearBytes(7) + QByteArray("\0\n\xff", 3);
    EXPECT_TRUE(handOver(bytes, &error));
    EXPECT_EQ(got, bytes);
    // Taken to go out after the holder's transfer: taken all the same, and the line says so.
    QByteArray reply = signlink::kHeldLineQueued;
    channel.setRequestHandler([&](const QByteArray&, const QByteArray&) { return reply; });
    EXPECT_TRUE(handOver("x", &error));
    EXPECT_TRUE(m_waited);
    reply = signlink::kHeldLineTaken;
    EXPECT_TRUE(handOver("x", &error));
    EXPECT_FALSE(m_waited);
    held = false;
    channel.setRequestHandler([&](const QByteArray&, const QByteArray&) {
        return held ? signlink::kHeldLineTaken : signlink::kHeldLineNone;
    });
    EXPECT_FALSE(handOver("x", &error));
    EXPECT_EQ(error, tallo::kNoHeldLine);
}

TEST_F(HeldLineTest, TransPacesBytesOntoItsHeldLine) {
    signlink::MemoryTransport* port = nullptr;
    TransEnv env;
    env.clock = &m_clock;
    env.prompter = &m_prompter;
    env.programFolder = m_tmp.path() + QStringLiteral("/prog/");
    env.iniPath = m_tmp.path() + QStringLiteral("/win/TRANS.INI");
    env.makeSerial = [&port](const QString&, int) {
        auto t = std::make_unique<signlink::MemoryTransport>();
        port = t.get();
        return t;
    };
    TMainForm form(env);
    TCommForm& comm = *form.commForm();
    EXPECT_EQ(comm.handOverToHeldLine("abc"), signlink::kHeldLineNone); // no modem line
    ASSERT_TRUE(comm.serialLink()->open());
    comm.setModemOnLine(true);
    ASSERT_EQ(comm.handOverToHeldLine("abc"), signlink::kHeldLineTaken);
    ASSERT_EQ(comm.handOverToHeldLine("d"), signlink::kHeldLineTaken); // behind the first
    EXPECT_EQ(port->written(), "a");
    m_clock.advance(1);
    EXPECT_EQ(port->written(), "ab");
    m_clock.advance(2);
    EXPECT_EQ(port->written(), "abcd");
    EXPECT_EQ(port->writes().size(), 4u);
}

} // namespace
