#pragma once
// Settings files with the rules of the Windows private-profile functions: section and key
// names match without regard to case, blanks around names and values are trimmed, one pair
// of enclosing quotes is removed on reading, values are read whole (a caller that keeps a
// stored format's 200-byte buffer asks for the cut), integers are read as
// GetPrivateProfileInt reads them, and a write changes one key in place, creating file,
// section or key as needed and leaving every other line as it was. Lines may end in CR LF,
// LF or CR alone; a line without "=" holds no key; only the first section of a name is
// searched; a default comes back without its trailing spaces. Written lines end in CR LF;
// text is kept in Windows-1252 bytes.
//
// Every call reads (or rewrites) the file afresh: there is no cache, so the last writer
// wins, as with the profile functions.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace settings {

// The longest value a read through the profile functions' 200-byte buffer returns (the NUL
// takes the last byte); formats stored that way (the multi-line page file) ask for it.
inline constexpr int kProfileValueMax = 199;
// No cut: the value as long as the file holds it.
inline constexpr int kWholeValue = -1;

namespace detail {
struct ParsedIni;
}

// A settings file's content at one moment, read with the rules of IniFile. Reading many keys
// (a whole sign table) from one snapshot reads the file once.
class IniSnapshot {
public:
    explicit IniSnapshot(const QByteArray& bytes);
    QString readString(const QString& section, const QString& key, const QString& def = QString(),
                       int maxChars = kWholeValue) const;
    int readInt(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    std::shared_ptr<const detail::ParsedIni> m_parsed;
};

// Outcome of a write.
enum class WriteStatus {
    Ok,
    FolderError, // the folder could not be created
    WriteError,  // the file could not be written (read-only, disk full, ...)
};

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    // True when the file exists (an empty file exists).
    bool exists() const;

    // The value of key in section, or def (without trailing spaces) when the file, section
    // or key is missing. Blanks trimmed, one pair of enclosing quotes removed; cut to
    // maxChars characters when one is given, as a fixed buffer cuts it.
    QString readString(const QString& section, const QString& key, const QString& def = QString(),
                       int maxChars = kWholeValue) const;
    // The value read as GetPrivateProfileInt reads it (see parseProfileInt); def when the
    // key is missing.
    int readInt(const QString& section, const QString& key, int def) const;
    // readInt(...) != 0.
    bool readBool(const QString& section, const QString& key, bool def) const;
    // True when section holds key (names compared without regard to case).
    bool hasKey(const QString& section, const QString& key) const;
    // Section names in file order, as written in the file.
    QStringList sections() const;
    // Key names of section in file order (first spelling of each).
    QStringList keys(const QString& section) const;

    // Writes key=value into section in place. A missing file, section or key is created
    // (new sections go to the end, new keys after the section's last key line).
    WriteStatus writeString(const QString& section, const QString& key, const QString& value);
    // Writes the decimal text of value.
    WriteStatus writeInt(const QString& section, const QString& key, int value);
    // Writes "1" or "0".
    WriteStatus writeBool(const QString& section, const QString& key, bool value);
    // One key=value of a batch.
    struct Write {
        QString section;
        QString key;
        QString value;
    };
    // Applies writes in order and stores the file once: it ends as the same writes made
    // key by key would leave it, and a failure leaves it as it was.
    WriteStatus writeAll(const QList<Write>& writes);
    // Removes key from section (no-op when missing).
    WriteStatus removeKey(const QString& section, const QString& key);
    // Removes section with all its lines (no-op when missing).
    WriteStatus removeSection(const QString& section);

    // The file as it is now (empty when missing or unreadable).
    IniSnapshot snapshot() const;

    // A clear sentence about the last failed write ("Cannot write /x/TRANS.INI: ...").
    const QString& lastError() const { return m_lastError; }

    // GetPrivateProfileInt's reading of a value: leading blanks skipped, an optional sign,
    // "0x"/"0X" then hex digits, otherwise decimal digits up to the first non-digit;
    // no digits gives 0; the result wraps to 32 bits as the Windows reader does.
    static int parseProfileInt(const QString& text);
    // Bytes of a settings file to text (Windows-1252) and back (unmappable characters
    // become "?").
    static QString decode(const QByteArray& bytes);
    static QByteArray encode(const QString& text);
    // The value of key in section within bytes (a whole file), or def; the reading rules of
    // readString. Reads any input without failing; the fuzz target drives this.
    static QString lookup(const QByteArray& bytes, const QString& section, const QString& key,
                          const QString& def);
    // bytes with key=value written in place, as writeString does to the file.
    static QByteArray withValue(const QByteArray& bytes, const QString& section, const QString& key,
                                const QString& value);
    // bytes with every write applied in order, as withValue one after the other would leave
    // them, in one pass.
    static QByteArray withValues(const QByteArray& bytes, const QList<Write>& writes);

private:
    QByteArray readAll() const;
    WriteStatus store(const QByteArray& bytes);

    QString m_path;
    QString m_lastError;
};

} // namespace settings
