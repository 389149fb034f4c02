#pragma once
// The Multi-line Editor's message: its pages, the current page, the modified flag and the
// file it belongs to, with the page operations, the file name rule, saving and opening, and
// the checks made before the message leaves the editor.
#include "common/settings/linexini.h"
#include "common/signtext/pagedata.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace linex {

inline constexpr char kTooManyPages[] = "You are not allowed to create more than 255 pages.";
inline constexpr char kNotValidName[] = " is not a valid file name.";
inline constexpr char kSaveQuestion[] =
    "The changes to the current message will be lost! Save the current message?";

// The name rule of Open and Save As: the name without folder and extension has no blank and
// at most 8 characters; the extension with its dot at most 4.
bool isValidMessageName(const QString& path);

// The two files of a message: the sign text file and the page file beside it. A name ending
// in ".LNX" stands for the message beside it (X.LNX gives X.TXT and X.LNX); otherwise the
// name is the sign text file and its extension is replaced by ".LNX". Existing files are
// found whatever their case.
struct MessagePaths {
    QString text;
    QString page;
};
MessagePaths messagePaths(const QString& path);

// "NEW.TXT" in folder.
QString newMessageName(const QString& folder);

struct Message {
    QList<signtext::TPageData> pages;
    int current = -1;
    bool modified = false;
    QString fileName; // the sign text file

    bool full() const { return pages.size() >= signtext::kMaxPages; }
    // "Page " and the position a page added now takes.
    QString proposedPageName() const;
    // Inserts a new page after the current one (first when there is none), makes it current
    // and marks the message modified. False when the message is full.
    bool addPage(const QString& name);
    // Removes the current page when there are two or more; the page now at its place (or the
    // last) becomes current.
    bool deletePage();
    void renamePage(int index, const QString& name);
    // One empty page named name, not modified.
    void reset(const QString& fileName, const QString& firstPageName);
};

// The settings the builder takes from the editor.
signtext::BuildOptions buildOptions(const settings::Tsysinfo& info, int signId, bool tx2,
                                    const QString& fileName);

// Writes the page file and then the sign text file (one command a line, CR LF after each).
// False with the reason when either could not be written.
bool saveMessage(const QList<signtext::TPageData>& pages, const signtext::BuildOptions& options,
                 QString* error);
// Writes the sign text file alone, at options.fileName, into a folder that must exist. False
// with the reason when it could not be written (a missing folder is named).
bool writeSignText(const QList<signtext::TPageData>& pages, const signtext::BuildOptions& options,
                   QString* error);

// Reads the message's page file. pages is empty for a missing file or one without pages;
// error holds "'%s' is not a valid integer value" when a page could not be read whole (the
// pages read before it stay).
signtext::PageFileResult openMessage(const QString& path, int frames);

// What the editor cannot pass on as written: frames wider than the sign, and frame texts
// that the page file will not give back (more than 199 characters, blanks or quotes at the
// ends). One sentence each; empty when all is well.
QStringList contentWarnings(const QList<signtext::TPageData>& pages, int frames, int signWidth);

// The characters of the message's file name that sign text cannot carry (its name goes into
// "{F,name}" in Windows-1252), each once in order of appearance; empty when there are none.
QString unsendableNameCharacters(const QString& fileName);
// The sentence that names them ("The sign cannot store the name 标语.TXT: the characters 标语
// are not in its character set. Save the message under another name."); empty when none.
QString nameProblem(const QString& fileName);

// A long list for a message box: its first `shown` lines and "and N more", one a line.
QString summary(const QStringList& lines, int shown = 10);

// The sign ID the editor starts with: the LINEX.INI value when it is 1..99, else 1.
int startSignId(int fromSettings);

// The TCP address of a sign table IP cell: "host" (port 3001) or "host:port".
struct SignAddress {
    QString host;
    quint16 port = 3001;
};
SignAddress signAddress(const QString& ipCell);

} // namespace linex
