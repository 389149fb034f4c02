#pragma once
// Small file helpers of the sign tests: deterministic sample bytes, whole-file read and write.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace signsim::testing {

// n bytes that differ from block to block (and from seed to seed), so a block sent twice,
// dropped or reordered shows.
inline QByteArray sample(int n, int seed = 0) {
    QByteArray b;
    while (b.size() < n)
        b += QCryptographicHash::hash(QByteArray::number(seed) + ':' + QByteArray::number(b.size()),
                                      QCryptographicHash::Sha256);
    b.truncate(n);
    return b;
}

inline bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace signsim::testing
