#pragma once
// Shared fixtures of the graphics editor tests: a temporary settings, work and program
// folder, and a small VOR font.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace pixlettest {

// Folders of one test, set as the suite's settings, work and program folders.
class Folders {
public:
    Folders() {
        qputenv("SIGNSUITE_WINDIR", m_dir.filePath("win").toLocal8Bit());
        qputenv("SIGNSUITE_WORKDIR", m_dir.filePath("work").toLocal8Bit());
        qputenv("SIGNSUITE_PROGDIR", m_dir.filePath("prog").toLocal8Bit());
        QDir(m_dir.path()).mkpath("win");
        QDir(m_dir.path()).mkpath("prog");
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString win(const QString& name) const { return m_dir.filePath("win/" + name); }
    QString prog(const QString& name) const { return m_dir.filePath("prog/" + name); }
    QString work(const QString& name) const { return m_dir.filePath("work/" + name); }

private:
    QTemporaryDir m_dir;
};

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A VOR font file: height at 34, the offset table at 65, then {code: {width word, bits}}.
inline QByteArray vorFile(int height, const std::map<int, std::pair<int, QByteArray>>& glyphs) {
    QByteArray bytes(65 + 512, '\0');
    bytes[34] = char(height);
    for (const auto& [code, g] : glyphs) {
        const int at = int(bytes.size());
        bytes[65 + 2 * code] = char(at & 0xFF);
        bytes[65 + 2 * code + 1] = char(at >> 8);
        bytes.append(char(g.first & 0xFF)).append(char(g.first >> 8)).append(g.second);
    }
    return bytes;
}

// 'A' 5 x 7 with every column lit in full; 'i' 1 x 7 lit in its top row only.
inline QByteArray smallVor() {
    return vorFile(7, {{'A', {5, QByteArray(5, '\x7F')}}, {'i', {1, QByteArray(1, '\x01')}}});
}

} // namespace pixlettest
