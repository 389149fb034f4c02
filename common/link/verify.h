#pragma once
// A sent file checked against the copy fetched back from the sign, byte for byte.
#include <QString>

namespace signlink {

struct VerifyOutcome {
    bool same = false;
    qint64 firstDifference = -1; // offset of the first differing byte (or the shorter size)
    qint64 localSize = -1;
    qint64 signSize = -1;
    QString error; // a file could not be read
};

VerifyOutcome compareWithSignCopy(const QString& localFile, const QString& fetchedCopy);

// "Verify of NAME failed: ..." for a difference or an unreadable file; empty when same.
QString verifyFailureText(const QString& signName, const VerifyOutcome& outcome);

} // namespace signlink
