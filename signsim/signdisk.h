#pragma once
// The sign's disk: a folder of 8.3-named files, a free-space figure that shrinks and grows
// with what is stored, and the MS-DOS style listing the sign sends as DIR.TMP.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class QSaveFile;

namespace signsim {

class SignDisk {
public:
    struct Entry {
        QString name; // upper-case 8.3 name as the sign lists it
        qint64 size = 0;
        QDateTime modified;
    };

    // folder must exist; freeBytes is what the sign reports free before anything is stored.
    SignDisk(QString folder, qint64 freeBytes);

    const QString& folder() const { return m_folder; }
    qint64 freeBytes() const { return m_free; }

    // The name a packet asked for, upper-cased, when the sign takes it: a bare 8.3 name
    // (no drive, folder or "..", nothing the short-name rules forbid). Empty when refused.
    static QString acceptName(const QString& requested);

    // Files the sign holds (valid 8.3 names only), by name; case-insensitive duplicates
    // are listed once.
    QList<Entry> entries() const;
    // The real path of a held file matched without regard to case; empty when absent.
    QString pathOf(const QString& name) const;
    bool exists(const QString& name) const { return !pathOf(name).isEmpty(); }

    // Starts writing name into a temporary file (null when it cannot be created); the file
    // appears only when commitWrite succeeds, so a broken transfer leaves nothing behind.
    std::unique_ptr<QSaveFile> openForWrite(const QString& name) const;
    // Makes a finished write visible, replacing a held file of the same name, and updates
    // the free space; the file carries stored (the sign's clock) as its time, in the listing
    // and when it is fetched. False when the data could not be written.
    bool commitWrite(QSaveFile& file, const QString& name, const QDateTime& stored);

    // Deletes one held file; false when it is not there or cannot be removed.
    bool remove(const QString& name);
    // Deletes the held files whose names match an MS-DOS pattern ("*.TX2", "A?.BMP");
    // returns how many went. A pattern with a path in it matches nothing.
    int removeMatching(const QString& pattern);
    // Deletes every held file (restore to factory defaults).
    int removeAll();

    // The listing in the MS-DOS directory style: heading lines that begin with a blank, one
    // line per file (name, extension, size, date, time), the "file(s)" line and the free-space
    // line. when supplies the time stamp of the "." and ".." lines.
    QByteArray listing(const QDateTime& when) const;

private:
    QString m_folder;
    qint64 m_free;
};

// A number with thousands separators, as MS-DOS prints sizes ("1,234,567").
QString groupedNumber(qint64 n);

} // namespace signsim
