// The recovery file on virtual time: when it is written, what a later start is offered, and
// that two running copies of a program keep out of each other's way.
#include "common/platform/recoveryfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::RecoveryFile;
using platform::VirtualClock;

namespace {

class Recovery : public testing::Test {
protected:
    // A document whose bytes the test changes at will.
    struct Doc {
        QByteArray bytes = "one";
        QString name = QStringLiteral("/home/op/SHOW.ANX");
        int writes = 0;
    };

    std::unique_ptr<RecoveryFile> open(Doc& doc, const QString& program = "Framix") {
        return std::make_unique<RecoveryFile>(
            clock, program,
            [&doc] {
                ++doc.writes;
                return RecoveryFile::Snapshot{doc.name, doc.bytes};
            },
            dir.path());
    }
    QByteArray onDisk(const RecoveryFile& r) const {
        QFile f(r.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    VirtualClock clock;
};

TEST_F(Recovery, ChangeIsOnDiskWithinHalfAMinuteAndWritesAreHalfAMinuteApart) {
    Doc doc;
    auto r = open(doc);
    EXPECT_EQ(QFileInfo(r->path()).fileName(), "Framix.recovery");
    EXPECT_FALSE(r->hasOffer());
    clock.advance(60000);
    EXPECT_EQ(doc.writes, 0); // nothing changed, nothing written

    r->markModified();
    r->markModified(); // a burst of edits is one write
    clock.advance(RecoveryFile::kSettleMs);
    EXPECT_EQ(doc.writes, 1);
    EXPECT_EQ(RecoveryFile::decode(onDisk(*r))->data, "one");

    // A change right after a write waits for the interval, but no longer than it.
    doc.bytes = "two";
    r->markModified();
    clock.advance(RecoveryFile::kMinIntervalMs - 1);
    EXPECT_EQ(doc.writes, 1);
    clock.advance(1);
    EXPECT_EQ(doc.writes, 2);
    EXPECT_EQ(RecoveryFile::decode(onDisk(*r))->data, "two");

    // Saved: the copy goes and no write is left pending.
    doc.bytes = "three";
    r->markModified();
    r->markClean();
    EXPECT_FALSE(QFile::exists(r->path()));
    clock.advance(RecoveryFile::kMaxDelayMs * 2);
    EXPECT_EQ(doc.writes, 2);

    // A normal close leaves nothing behind, lock included, and ends the writes.
    r->markModified();
    clock.advance(RecoveryFile::kMaxDelayMs);
    EXPECT_EQ(doc.writes, 3);
    r->close();
    r->markModified();
    clock.advance(RecoveryFile::kMaxDelayMs);
    EXPECT_EQ(doc.writes, 3);
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

// A run that ended without closing, as after "kill -9": its lock file names a process that
// no longer exists.
TEST_F(Recovery, NextStartOffersWhatACrashedRunLeft) {
    Doc doc;
    doc.bytes = QByteArray("\0\x01\nbinary\n\n", 11);
    {
        auto crashed = open(doc);
        crashed->markModified();
        clock.advance(RecoveryFile::kMaxDelayMs);
        ASSERT_EQ(doc.writes, 1);
    }
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QFile lock(dir.filePath("Framix.recovery.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\ntrue\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    Doc next;
    auto r = open(next);
    ASSERT_TRUE(r->hasOffer());
    EXPECT_NE(QFileInfo(r->path()).fileName(), "Framix.recovery"); // the offer is not overwritten
    const auto taken = r->take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->documentName, "/home/op/SHOW.ANX");
    EXPECT_EQ(taken->data, doc.bytes);
    EXPECT_FALSE(r->hasOffer());
    // Taken back, it stays on disk under this run until saved or closed.
    EXPECT_EQ(RecoveryFile::decode(onDisk(*r))->data, doc.bytes);
    EXPECT_FALSE(QFile::exists(dir.filePath("Framix.recovery")));
    r->close();
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();

    // Discarded, it is gone; the next start offers nothing.
    {
        auto crashed = open(doc);
        crashed->writeNow();
    }
    open(next)->discard();
    EXPECT_FALSE(open(next)->hasOffer());
}

TEST_F(Recovery, RunningCopiesKeepToTheirOwnSlots) {
    Doc a, b;
    auto first = open(a);
    first->writeNow();
    auto second = open(b);
    EXPECT_FALSE(second->hasOffer()); // the first copy is alive
    EXPECT_EQ(QFileInfo(second->path()).fileName(), "Framix-2.recovery");
    b.bytes = "second";
    second->writeNow();
    second->close();
    EXPECT_EQ(RecoveryFile::decode(onDisk(*first))->data, "one");
    // Other programs are not involved.
    Doc c;
    EXPECT_EQ(QFileInfo(open(c, "Pixlet")->path()).fileName(), "Pixlet.recovery");
}

TEST_F(Recovery, UnreadableLeftoverIsNotOffered) {
    QFile f(dir.filePath("Framix.recovery"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("half a docu");
    f.close();
    Doc doc;
    auto r = open(doc);
    ASSERT_TRUE(r->hasOffer());
    EXPECT_FALSE(r->peekOffer());
    EXPECT_FALSE(r->take());
    EXPECT_FALSE(QFile::exists(dir.filePath("Framix.recovery")));

    for (const QByteArray& bytes : {QByteArray(), QByteArray("SignSuite recovery 1\n"),
                                    QByteArray("SignSuite recovery 1\nDocument: x\n")})
        EXPECT_FALSE(RecoveryFile::decode(bytes)) << bytes.toStdString();
    const RecoveryFile::Snapshot s{QStringLiteral("a\nb"), "\n\n"};
    EXPECT_EQ(RecoveryFile::decode(RecoveryFile::encode(s))->data, "\n\n");
}

} // namespace
