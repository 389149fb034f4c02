#pragma once
// A folder into which nothing can be written and from which nothing can be deleted, holding
// one file: a temporary folder made read-only, or, where permissions do not bind (root),
// a folder of the kernel's own file system that refuses both to everyone.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

struct ReadOnlyFolder {
    explicit ReadOnlyFolder(const QTemporaryDir& base) {
        const QString made = QDir(base.path()).filePath(QStringLiteral("read-only"));
        QDir().mkpath(made);
        QFile held(QDir(made).filePath(QStringLiteral("HELD.BMP")));
        if (held.open(QIODevice::WriteOnly))
            held.write("held");
        held.close();
        QFile::setPermissions(made, QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(QDir(made).filePath(QStringLiteral("probe")));
        if (!probe.open(QIODevice::WriteOnly)) {
            folder = made;
            file = QStringLiteral("HELD.BMP");
            m_restore = made;
            return;
        }
        probe.remove();
        QFile::setPermissions(made, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder = QStringLiteral("/sys/kernel");
        file = QStringLiteral("notes");
    }
    ~ReadOnlyFolder() {
        // The temporary folder must be writable again to be removed.
        if (!m_restore.isEmpty())
            QFile::setPermissions(m_restore,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    QString folder; // absolute, without a trailing "/"
    QString file;   // the name of a file in it

private:
    QString m_restore;
};
