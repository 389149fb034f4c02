/*
 * Implements the message model and its file helpers: the name rule, the mapping from a name to its
 * .TXT and .LNX pair, and the page list operations. It also writes the page file and the sign text
 * file and runs the checks made before output. Message keeps current at -1 only while there are no
 * pages; otherwise current is an index into pages. saveMessage writes the page file and then the
 * sign text through writeSignText. contentWarnings and nameProblem report what that output would
 * lose.
 */
#include "linex/core/message.h"

#include "common/platform/paths.h"
#include "common/settings/inifile.h"
#include "common/signtext/codepage.h"
#include "common/signtext/signtext.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace linex {

// Only the last dot splits the name. "HELLO.TXT" passes with a 5-character base and a 4-character
// extension, while "MY FILE.TXT" and "LONGNAME1.TXT" fail.
bool isValidMessageName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    const QString ext = dot >= 0 ? name.mid(dot) : QString();
    return !base.contains(QLatin1Char(' ')) && base.size() <= 8 && ext.size() <= 4;
}

MessagePaths messagePaths(const QString& path) {
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = fi.dir().filePath(dot >= 0 ? name.left(dot) : name);
    const QString folder = fi.dir().path();
    // A name written in lower case looks for its companion in lower case first, so that
    // hello.lnx beside HELLO.LNX keeps to hello.txt and is itself the page file saved.
    const bool lower = name == name.toLower() && name != name.toUpper();
    const auto companion = [&](const char* ext) {
        const QString e = QString::fromLatin1(ext);
        return platform::resolvePath(stem + (lower ? e.toLower() : e), folder);
    };
    MessagePaths p;
    // For "D:/M/SIGN.lnx" the page file is the existing or given .lnx and the text file SIGN.TXT;
    // for "D:/M/SIGN.TX2" the page file is SIGN.LNX and the text path stays as given.
    if (fi.suffix().compare(QLatin1String("LNX"), Qt::CaseInsensitive) == 0) {
        p.page = platform::resolvePath(path, folder);
        p.text = companion(".TXT");
    } else {
        p.page = companion(".LNX");
        p.text = path;
    }
    return p;
}

QString newMessageName(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("NEW.TXT"));
}

QString Message::proposedPageName() const {
    // With current 2 the new page goes to index 3, so the name is "Page 4"; with no pages it is
    // "Page 1".
    return QStringLiteral("Page %1").arg(current < 0 ? 1 : current + 2);
}

bool Message::addPage(const QString& name) {
    if (full())
        return false;
    signtext::TPageData page;
    page.name = name;
    const int at = current < 0 ? 0 : current + 1;
    pages.insert(at, page);
    current = at;
    modified = true;
    return true;
}

bool Message::deletePage() {
    if (pages.size() < 2 || current < 0 || current >= pages.size())
        return false;
    pages.removeAt(current);
    // Deleting the last of five pages (index 4) leaves four, and current moves back to index 3.
    current = std::min<int>(current, int(pages.size()) - 1);
    modified = true;
    return true;
}

void Message::renamePage(int index, const QString& name) {
    if (index < 0 || index >= pages.size())
        return;
    pages[index].name = name;
    modified = true;
}

void Message::reset(const QString& name, const QString& firstPageName) {
    pages.clear();
    current = -1;
    fileName = name;
    addPage(firstPageName);
    // Cleared after addPage, which marks the message modified.
    modified = false;
}

signtext::BuildOptions buildOptions(const settings::Tsysinfo& info, int signId, bool tx2,
                                    const QString& fileName) {
    signtext::BuildOptions o;
    o.frames = info.frames;
    o.width = info.width;
    o.height = info.height;
    o.signId = signId;
    o.sendImmediately = info.sendImmediately != 0;
    o.tx2 = tx2;
    o.fileName = fileName;
    return o;
}

bool saveMessage(const QList<signtext::TPageData>& pages, const signtext::BuildOptions& options,
                 QString* error) {
    const MessagePaths paths = messagePaths(options.fileName);
    QString why;
    // When the page file fails, the sign text is not touched.
    if (!signtext::writePageFile(paths.page, pages, options.frames, &why)) {
        if (error)
            *error = why;
        return false;
    }
    signtext::BuildOptions o = options;
    // The sign text always goes to the companion .TXT, even when options names the .LNX.
    o.fileName = paths.text;
    return writeSignText(pages, o, error);
}

bool writeSignText(const QList<signtext::TPageData>& pages, const signtext::BuildOptions& options,
                   QString* error) {
    const QString target = options.fileName;
    const QFileInfo fi(target);
    if (!fi.absoluteDir().exists()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: the folder %2 does not exist.")
                         .arg(target, QDir::toNativeSeparators(fi.absolutePath()));
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(target);
    bool ok = file.open(QIODevice::WriteOnly);
    // Written as it is built, a megabyte at a time: the sign text of a large message is
    // more than twice the size of its page file.
    QByteArray buffer;
    const auto flush = [&] {
        // Once a write has failed, ok stays false and later writes are skipped.
        ok = ok && file.write(buffer) == buffer.size();
        buffer.resize(0); // keeps its room for the next megabyte
    };
    signtext::buildSignText(pages, options, [&](const QByteArray& command) {
        buffer += command;
        buffer += "\r\n";
        // Flushes at 1 << 20 = 1,048,576 bytes.
        if (buffer.size() >= (1 << 20))
            flush();
    });
    flush();
    if (!ok || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(target, file.errorString());
        return false;
    }
    return true;
}

signtext::PageFileResult openMessage(const QString& path, int frames) {
    return signtext::readPageFile(messagePaths(path).page, frames);
}

QStringList contentWarnings(const QList<signtext::TPageData>& pages, int frames, int signWidth) {
    QStringList out;
    // Clamped so the frame index stays within the page's arrays.
    frames = std::clamp(frames, 1, signtext::kMaxFrames);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const signtext::TPageData& page = pages.at(p);
        for (int m = 0; m < frames; ++m) {
            const QByteArray& text = page.text[std::size_t(m)];
            if (text.isEmpty())
                continue;
            const QString where = signtext::frameLocation(int(p + 1), page.name, m + 1);
            int w = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                // Reads the digit at the same position in the font or kind cell, which gives
                // per-character codes; a shorter cell or a non-digit counts as 0.
                const auto d = [&](const QByteArray& s) {
                    return i < s.size() && s.at(i) >= '0' && s.at(i) <= '9' ? s.at(i) - '0' : 0;
                };
                w += signtext::editorCharWidth(d(page.font[std::size_t(m)]),
                                               d(page.kind[std::size_t(m)]));
            }
            if (w > signWidth)
                out << QStringLiteral("%1 is %2 pixels wide; the sign shows %3.")
                           .arg(where)
                           .arg(w)
                           .arg(signWidth);
            if (text.size() > settings::kProfileValueMax)
                out << QStringLiteral("%1 has %2 characters; the page file gives back only the "
                                      "first %3.")
                           .arg(where)
                           .arg(text.size())
                           .arg(settings::kProfileValueMax);
            // text is not empty here, because of the earlier continue, so front and back are safe.
            const bool blankEnds = text.front() == ' ' || text.back() == ' ';
            // Both ends must hold the same quote: "'A'" counts, while "\"A'" does not.
            const bool quoted = text.size() >= 2 && text.front() == text.back() &&
                                (text.front() == '"' || text.front() == '\'');
            if (blankEnds || quoted)
                out << QStringLiteral("%1 %2; the page file drops them when the message is "
                                      "opened again.")
                           .arg(where, blankEnds ? QStringLiteral("begins or ends with blanks")
                                                 : QStringLiteral("is enclosed in quotes"));
        }
    }
    return out;
}

QString unsendableNameCharacters(const QString& fileName) {
    return signtext::unmappable(signtext::CodePage::Windows1252, QFileInfo(fileName).fileName());
}

QString nameProblem(const QString& fileName) {
    const QString bad = unsendableNameCharacters(fileName);
    if (bad.isEmpty())
        return {};
    return QStringLiteral("The sign cannot store the name %1: the characters %2 are not in its "
                          "character set. Save the message under another name.")
        .arg(QFileInfo(fileName).fileName(), bad);
}

QString summary(const QStringList& lines, int shown) {
    // With 13 lines and shown 10, the result is the first ten lines and "and 3 more".
    QStringList out = lines.mid(0, shown);
    if (lines.size() > shown)
        out << QStringLiteral("and %1 more").arg(lines.size() - shown);
    return out.join(QLatin1Char('\n'));
}

int startSignId(int fromSettings) {
    // 0 or 100 from the settings gives 1.
    return fromSettings >= 1 && fromSettings <= 99 ? fromSettings : 1;
}

SignAddress signAddress(const QString& ipCell) {
    SignAddress a;
    const QString cell = ipCell.trimmed();
    a.host = cell;
    const qsizetype colon = cell.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && cell.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const uint port = cell.mid(colon + 1).toUInt(&ok);
        if (ok && port >= 1 && port <= 65535) {
            a.host = cell.left(colon);
            a.port = quint16(port);
        }
    }
    return a;
}

} // namespace linex
