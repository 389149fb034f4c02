#include "common/settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <unordered_map>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace settings {

namespace detail {

// A line of the file: [start, end) is its text without the line end; next is where the
// following line begins.
struct Line {
    qsizetype start;
    qsizetype end;
    qsizetype next;
};

// Offsets into the file's bytes: a large file (a page file of 22 MB) is indexed, not copied.
struct Entry {
    qsizetype line;     // index into ParsedIni::lines
    qsizetype keyStart; // the key, trimmed; also where a rewrite of the line splices
    qsizetype keyEnd;
    qsizetype valueStart; // the value, trimmed
    qsizetype valueEnd;
};

struct Section {
    QString name;
    qsizetype headerLine;
    qsizetype lastLine; // last non-blank line that belongs to the section
    std::vector<Entry> entries;
};

struct ParsedIni {
    QByteArray bytes; // Windows-1252: one character a byte, so offsets are text positions
    std::vector<Line> lines;
    std::vector<Section> sections; // section "" holds lines before the first header
    // Snapshots that serve many reads index their sections by case-folded name.
    bool indexed = false;
    QHash<QString, std::vector<std::size_t>> bySection;
};

} // namespace detail

using detail::Entry;
using detail::Line;
using detail::Section;
using Parsed = detail::ParsedIni;

namespace {

// Windows-1252 is one byte per character, so a decoded file keeps its byte offsets: the
// text index of a line is its byte index, which lets a write splice bytes in place.
struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;
    // The byte of each character below 256 (-1: none), so the common characters need no
    // hash look-up.
    std::array<std::int16_t, 256> lowBytes{};

    CodePage() {
        QStringDecoder dec("windows-1252", QStringConverter::Flag::Stateless);
        for (int b = 0; b < 256; ++b) {
            char16_t u = char16_t(b);
            if (b >= 0x80 && dec.isValid()) {
                const char byte = char(b);
                const QString s = dec.decode(QByteArrayView(&byte, 1));
                // Bytes the code page leaves undefined keep their own value, as Windows does.
                if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                    u = s.at(0).unicode();
            }
            toUnicode[b] = u;
            fromUnicode.insert(u, char(b));
        }
        for (int u = 0; u < 256; ++u) {
            const auto it = fromUnicode.constFind(char16_t(u));
            lowBytes[std::size_t(u)] =
                it == fromUnicode.constEnd() ? std::int16_t(-1) : std::int16_t(std::uint8_t(*it));
        }
    }
};

const CodePage& codePage() {
    static const CodePage cp;
    return cp;
}

bool isBlank(QChar c) {
    return c.unicode() <= u' ';
}

QStringView trimmed(QStringView v) {
    qsizetype a = 0, b = v.size();
    while (a < b && isBlank(v[a]))
        ++a;
    while (b > a && isBlank(v[b - 1]))
        --b;
    return v.mid(a, b - a);
}

// [a, b) of the bytes without the blanks at either end. Every byte up to 0x20 decodes to
// itself, so a blank byte is a blank character.
std::pair<qsizetype, qsizetype> trimmedRange(const char* d, qsizetype a, qsizetype b) {
    while (a < b && std::uint8_t(d[a]) <= 0x20)
        ++a;
    while (b > a && std::uint8_t(d[b - 1]) <= 0x20)
        --b;
    return {a, b};
}

Parsed parse(const QByteArray& bytes) {
    Parsed p;
    p.bytes = bytes;
    const char* d = bytes.constData();
    const qsizetype size = bytes.size();
    // Room for every line at once: a large file's index is not copied as it grows.
    p.lines.reserve(std::size_t(std::count(d, d + size, '\n')) + 1);
    qsizetype pos = 0;
    while (pos < size) {
        // A line ends in CR LF, LF or CR alone.
        qsizetype end = pos;
        while (end < size && d[end] != '\n' && d[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < size)
            next += (d[next] == '\r' && next + 1 < size && d[next + 1] == '\n') ? 2 : 1;
        p.lines.push_back({pos, end, next});
        pos = next;
    }
    p.sections.push_back({QString(), -1, -1, {}});
    for (qsizetype i = 0; i < qsizetype(p.lines.size()); ++i) {
        const Line& l = p.lines[size_t(i)];
        const auto [a, b] = trimmedRange(d, l.start, l.end);
        if (a == b)
            continue;
        if (d[a] == '[') {
            qsizetype close = b - 1;
            while (close > a && d[close] != ']')
                --close;
            if (close > a) {
                const auto [na, nb] = trimmedRange(d, a + 1, close);
                p.sections.push_back(
                    {IniFile::decode(bytes.mid(na, nb - na)), i, i, std::vector<Entry>{}});
                continue;
            }
        }
        Section& s = p.sections.back();
        s.lastLine = i;
        const char* eq = static_cast<const char*>(std::memchr(d + l.start, '=', l.end - l.start));
        if (!eq) // a line without "=" holds no key
            continue;
        const auto [ka, kb] = trimmedRange(d, l.start, eq - d);
        const auto [va, vb] = trimmedRange(d, eq - d + 1, l.end);
        s.entries.push_back(Entry{i, ka, kb, va, vb});
    }
    return p;
}

// The key of an entry as text.
QString keyOf(const Parsed& p, const Entry& e) {
    return IniFile::decode(p.bytes.mid(e.keyStart, e.keyEnd - e.keyStart));
}

// Whether the entry's key is name, without regard to case (as sameName), without copying.
bool keyIs(const Parsed& p, const Entry& e, QStringView name) {
    const qsizetype n = e.keyEnd - e.keyStart;
    if (n != name.size()) // case folding keeps the length of the text
        return false;
    QVarLengthArray<char16_t, 64> text(n);
    const CodePage& cp = codePage();
    for (qsizetype i = 0; i < n; ++i)
        text[i] = cp.toUnicode[std::uint8_t(p.bytes[e.keyStart + i])];
    return QStringView(text.data(), n).compare(name, Qt::CaseInsensitive) == 0;
}

bool sameName(const QString& a, QStringView b) {
    return QStringView(a).compare(b, Qt::CaseInsensitive) == 0;
}

// The first section of that name; a later section of the same name is never searched.
const Section* findSection(const Parsed& p, QStringView section) {
    if (p.indexed) {
        const auto it = p.bySection.constFind(section.toString().toCaseFolded());
        if (it == p.bySection.constEnd())
            return nullptr;
        for (const std::size_t i : *it) {
            const Section& s = p.sections[i];
            if (s.headerLine < 0 && !section.isEmpty())
                continue;
            return &s;
        }
        return nullptr;
    }
    for (const Section& s : p.sections) {
        if (s.headerLine < 0 && !section.isEmpty())
            continue;
        if (sameName(s.name, section))
            return &s;
    }
    return nullptr;
}

const Entry* findEntry(const Parsed& p, QStringView section, QStringView key) {
    if (const Section* s = findSection(p, section))
        for (const Entry& e : s->entries)
            if (keyIs(p, e, key))
                return &e;
    return nullptr;
}

// The profile functions' copy into a caller's buffer: one leading quote (' or ") is
// dropped, the rest is cut to fit (maxChars < 0: no cut), and the matching closing quote
// is dropped only when the whole value fitted.
QString copyValue(const QString& value, int maxChars) {
    QStringView v(value);
    bool quoted = false;
    if (v.size() > 1 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) {
        quoted = true;
        v = v.mid(1);
    }
    if (maxChars < 0 || v.size() <= maxChars) {
        if (quoted)
            v.chop(1);
        return v.toString();
    }
    return v.left(maxChars).toString();
}

std::optional<QString> findValue(const Parsed& p, const QString& section, const QString& key,
                                 int maxChars) {
    const Entry* e = findEntry(p, trimmed(section), trimmed(key));
    if (!e)
        return std::nullopt;
    return copyValue(IniFile::decode(p.bytes.mid(e->valueStart, e->valueEnd - e->valueStart)),
                     maxChars);
}

// Text that a value line may hold: line ends would split the line into two.
QString oneLine(const QString& value) {
    QString v = value;
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const {
    return QFileInfo(m_path).isFile();
}

QByteArray IniFile::readAll() const {
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString IniFile::decode(const QByteArray& bytes) {
    const CodePage& cp = codePage();
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(cp.toUnicode[std::uint8_t(bytes[i])]);
    return s;
}

QByteArray IniFile::encode(const QString& text) {
    const CodePage& cp = codePage();
    QByteArray out(text.size(), Qt::Uninitialized);
    char* o = out.data();
    for (QChar c : text) {
        if (c.unicode() < 256) {
            const std::int16_t b = cp.lowBytes[c.unicode()];
            *o++ = b < 0 ? '?' : char(b);
            continue;
        }
        auto it = cp.fromUnicode.constFind(c.unicode());
        *o++ = it == cp.fromUnicode.constEnd() ? '?' : *it;
    }
    return out;
}

IniSnapshot::IniSnapshot(const QByteArray& bytes) {
    auto parsed = std::make_shared<detail::ParsedIni>(parse(bytes));
    for (std::size_t i = 0; i < parsed->sections.size(); ++i)
        parsed->bySection[parsed->sections[i].name.toCaseFolded()].push_back(i);
    parsed->indexed = true;
    m_parsed = std::move(parsed);
}

QString IniSnapshot::readString(const QString& section, const QString& key, const QString& def,
                                int maxChars) const {
    if (std::optional<QString> v = findValue(*m_parsed, section, key, maxChars))
        return *std::move(v);
    qsizetype n = def.size();
    while (n > 0 && def[n - 1] == u' ')
        --n;
    return def.left(n);
}

int IniSnapshot::readInt(const QString& section, const QString& key, int def) const {
    const std::optional<QString> v = findValue(*m_parsed, section, key, kProfileValueMax);
    if (!v || v->isEmpty())
        return def;
    return IniFile::parseProfileInt(*v);
}

bool IniSnapshot::readBool(const QString& section, const QString& key, bool def) const {
    return readInt(section, key, def ? 1 : 0) != 0;
}

bool IniSnapshot::hasKey(const QString& section, const QString& key) const {
    return findEntry(*m_parsed, trimmed(section), trimmed(key)) != nullptr;
}

QStringList IniSnapshot::sections() const {
    QStringList out;
    for (const Section& s : m_parsed->sections)
        if (s.headerLine >= 0)
            out << s.name;
    return out;
}

QStringList IniSnapshot::keys(const QString& section) const {
    QStringList out;
    const Section* s = findSection(*m_parsed, trimmed(section));
    if (!s || s->headerLine < 0)
        return out;
    for (const Entry& e : s->entries) {
        bool seen = false;
        for (const QString& k : out)
            seen = seen || keyIs(*m_parsed, e, k);
        if (!seen)
            out << keyOf(*m_parsed, e);
    }
    return out;
}

IniSnapshot IniFile::snapshot() const {
    return IniSnapshot(readAll());
}

QString IniFile::lookup(const QByteArray& bytes, const QString& section, const QString& key,
                        const QString& def) {
    return IniSnapshot(bytes).readString(section, key, def);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def,
                            int maxChars) const {
    return snapshot().readString(section, key, def, maxChars);
}

int IniFile::parseProfileInt(const QString& text) {
    // The integer reader takes a short buffer, so very long values are cut before reading.
    QStringView s = QStringView(text).left(29);
    qsizetype i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i + 1 < s.size() && s[i] == u'0') {
        const char16_t p = s[i + 1].toLower().unicode();
        if (p == u'x')
            base = 16;
        else if (p == u'o')
            base = 8;
        else if (p == u'b')
            base = 2;
        if (base != 10)
            i += 2;
    }
    std::uint32_t value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].toLower().unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'z')
            digit = c - u'a' + 10;
        else
            break;
        if (digit >= base)
            break;
        value = value * std::uint32_t(base) + std::uint32_t(digit); // wraps as the reader does
    }
    if (negative)
        value = 0u - value;
    return std::int32_t(value);
}

int IniFile::readInt(const QString& section, const QString& key, int def) const {
    return snapshot().readInt(section, key, def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return snapshot().readBool(section, key, def);
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return snapshot().hasKey(section, key);
}

QStringList IniFile::sections() const {
    return snapshot().sections();
}

QStringList IniFile::keys(const QString& section) const {
    return snapshot().keys(section);
}

QByteArray IniFile::withValue(const QByteArray& bytes, const QString& section, const QString& key,
                              const QString& value) {
    const Parsed p = parse(bytes);
    const QString sec = trimmed(section).toString();
    const QString k = trimmed(key).toString();
    const QByteArray v = encode(oneLine(value));
    if (const Entry* e = findEntry(p, sec, k)) {
        // Keep the key as spelled in the file and everything before it on the line.
        const Line& l = p.lines[size_t(e->line)];
        QByteArray out = bytes.left(e->keyEnd);
        out += '=';
        out += v;
        // A rewritten last line that had no line end gets CR LF, as Windows writes it.
        out += l.next > l.end ? bytes.mid(l.end) : QByteArray("\r\n");
        return out;
    }
    const QByteArray newLine = encode(k) + '=' + v + "\r\n";
    const auto endLine = [](QByteArray& out) { // a last line without line end gets CR LF
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out += "\r\n";
    };
    const Section* s = findSection(p, QStringView(sec));
    if (s && s->headerLine >= 0) {
        const Line& last = p.lines[size_t(s->lastLine)];
        QByteArray out = bytes.left(last.next);
        endLine(out);
        out += newLine;
        out += bytes.mid(last.next);
        return out;
    }
    // A new section follows the last line directly.
    QByteArray out = bytes;
    endLine(out);
    out += '[' + encode(sec) + "]\r\n" + newLine;
    return out;
}

WriteStatus IniFile::store(const QByteArray& bytes) {
    const QFileInfo fi(m_path);
    if (!QDir().mkpath(fi.absolutePath())) {
        m_lastError = QStringLiteral("Cannot create the folder %1 for %2.")
                          .arg(QDir::toNativeSeparators(fi.absolutePath()), fi.fileName());
        return WriteStatus::FolderError;
    }
    // A file marked read-only stays as it is, as the profile functions leave it.
    constexpr QFile::Permissions anyWrite =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (fi.exists() && !(fi.permissions() & anyWrite)) {
        m_lastError = QStringLiteral("Cannot write the settings file %1: it is read-only.")
                          .arg(QDir::toNativeSeparators(m_path));
        return WriteStatus::WriteError;
    }
    QSaveFile f(m_path);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        m_lastError = QStringLiteral("Cannot write the settings file %1: %2")
                          .arg(QDir::toNativeSeparators(m_path), f.errorString());
        return WriteStatus::WriteError;
    }
    m_lastError.clear();
    return WriteStatus::Ok;
}

WriteStatus IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    return store(withValue(readAll(), section, key, value));
}

QByteArray IniFile::withValues(const QByteArray& bytes, const QList<Write>& writes) {
    // The pre-header lines have no section to append to; such a batch goes key by key.
    for (const Write& w : writes)
        if (trimmed(w.section).isEmpty()) {
            QByteArray out = bytes;
            for (const Write& x : writes)
                out = withValue(out, x.section, x.key, x.value);
            return out;
        }
    // One parse for the whole batch: each write lands where withValue would put it (the
    // first matching key of the first matching sections, else after the last line of the
    // first section of that name, else in a new section at the end), so a message of
    // thousands of keys is saved in one pass instead of one reparse per key.
    const Parsed p = parse(bytes);
    const auto fold = [](QStringView s) {
        return s.toString().toCaseFolded();
    };
    const auto slot = [](const QString& sec, const QString& key) {
        return sec + QChar(u'\n') + key;
    };
    QHash<QString, qsizetype> entryAt;     // section + key -> entry's line
    QHash<QString, std::size_t> sectionAt; // section -> first section with a header
    std::unordered_map<qsizetype, const Entry*> entryOfLine;
    QSet<QString> seen; // only the first section of a name is searched
    for (std::size_t i = 0; i < p.sections.size(); ++i) {
        const Section& sec = p.sections[i];
        if (sec.headerLine < 0)
            continue;
        const QString name = fold(sec.name);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        for (const Entry& e : sec.entries) {
            const QString k = slot(name, fold(keyOf(p, e)));
            if (!entryAt.contains(k))
                entryAt.insert(k, e.line);
            entryOfLine[e.line] = &e;
        }
    }
    // The first section of a name takes new keys.
    for (std::size_t i = p.sections.size(); i-- > 0;)
        if (p.sections[i].headerLine >= 0)
            sectionAt.insert(fold(p.sections[i].name), i);

    struct Added {
        QByteArray key;
        QByteArray value;
    };
    std::vector<Added> pool;                                          // the batch's new lines
    std::unordered_map<qsizetype, QByteArray> replaced;               // line -> new value
    std::unordered_map<qsizetype, std::vector<std::size_t>> appended; // section's last line
    std::vector<std::pair<QByteArray, std::vector<std::size_t>>> created;
    QHash<QString, std::size_t> createdAt;
    QHash<QString, std::size_t> addedAt; // section + key -> index into pool
    for (const Write& w : writes) {
        const QString sec = trimmed(w.section).toString();
        const QString key = trimmed(w.key).toString();
        const QByteArray v = encode(oneLine(w.value));
        const QString k = slot(fold(sec), fold(key));
        if (const auto it = entryAt.constFind(k); it != entryAt.constEnd()) {
            replaced[*it] = v;
            continue;
        }
        if (const auto it = addedAt.constFind(k); it != addedAt.constEnd()) {
            pool[*it].value = v;
            continue;
        }
        std::vector<std::size_t>* lines = nullptr;
        if (const auto it = sectionAt.constFind(fold(sec)); it != sectionAt.constEnd()) {
            lines = &appended[p.sections[*it].lastLine];
        } else {
            auto c = createdAt.constFind(fold(sec));
            if (c == createdAt.constEnd()) {
                c = createdAt.insert(fold(sec), created.size());
                created.push_back({encode(sec), {}});
            }
            lines = &created[*c].second;
        }
        addedAt.insert(k, pool.size());
        lines->push_back(pool.size());
        pool.push_back({encode(key), v});
    }

    QByteArray out;
    out.reserve(bytes.size() + writes.size() * 16);
    for (qsizetype i = 0; i < qsizetype(p.lines.size()); ++i) {
        const Line& l = p.lines[std::size_t(i)];
        if (const auto r = replaced.find(i); r != replaced.end()) {
            const Entry* e = entryOfLine.at(i);
            out += bytes.mid(l.start, e->keyEnd - l.start);
            out += '=';
            out += r->second;
            out += l.next > l.end ? bytes.mid(l.end, l.next - l.end) : QByteArray("\r\n");
        } else {
            out += bytes.mid(l.start, l.next - l.start);
        }
        if (const auto a = appended.find(i); a != appended.end()) {
            if (!out.endsWith('\n') && !out.endsWith('\r')) // the file ends without a line end
                out += "\r\n";
            for (const std::size_t x : a->second)
                out += pool[x].key + '=' + pool[x].value + "\r\n";
        }
    }
    for (const auto& [name, list] : created) {
        // A new section follows the last line directly.
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r'))
            out += "\r\n";
        out += '[' + name + "]\r\n";
        for (const std::size_t x : list)
            out += pool[x].key + '=' + pool[x].value + "\r\n";
    }
    return out;
}

WriteStatus IniFile::writeAll(const QList<Write>& writes) {
    return store(withValues(readAll(), writes));
}

WriteStatus IniFile::writeInt(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

WriteStatus IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

WriteStatus IniFile::removeKey(const QString& section, const QString& key) {
    const QByteArray bytes = readAll();
    const Parsed p = parse(bytes);
    const Entry* e = findEntry(p, trimmed(section), trimmed(key));
    if (!e)
        return WriteStatus::Ok;
    const Line& l = p.lines[size_t(e->line)];
    return store(bytes.left(l.start) + bytes.mid(l.next));
}

WriteStatus IniFile::removeSection(const QString& section) {
    const QByteArray bytes = readAll();
    const Parsed p = parse(bytes);
    for (size_t i = 0; i < p.sections.size(); ++i) {
        const Section& s = p.sections[i];
        if (s.headerLine < 0 || !sameName(s.name, trimmed(section)))
            continue;
        const qsizetype from = p.lines[size_t(s.headerLine)].start;
        const qsizetype to = i + 1 < p.sections.size()
                                 ? p.lines[size_t(p.sections[i + 1].headerLine)].start
                                 : bytes.size();
        return store(bytes.left(from) + bytes.mid(to));
    }
    return WriteStatus::Ok;
}

} // namespace settings
