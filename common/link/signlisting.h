#pragma once
// The sign's file listing (DIR.TMP, an MS-DOS style directory listing) as the remote pane
// shows it, and the name rules of the remote pane's Get and Delete buttons.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace signlink {

struct SignListing {
    QStringList entries;   // file lines shown in the remote pane, unchanged
    QString freeSpaceText; // text of the free-space label
    bool empty = false;    // the listing file had no lines at all
};

// Reads a listing: blank lines, "<DIR>" lines and heading lines (leading blank) are skipped,
// file lines up to the "file(s)" line are kept (in Normal mode only those naming a media
// type). The label is the entry count, " file(s)   " and the line after "file(s)".
SignListing parseSignListing(const QByteArray& text, bool debugMode);

// Reads the listing file at path. Nothing when it is missing or unreadable; a file without
// lines is deleted and gives nothing too.
std::optional<SignListing> readSignListing(const QString& path, bool debugMode);

// The sign file named by a listing line: its first two blank-separated words joined by a
// dot, upper case ("LOGO     BMP   1234 ..." gives "LOGO.BMP").
QString signFileNameOfEntry(const QString& line);

// True when deleting this sign file needs the system-file question.
bool isSystemFileName(const QString& name);

} // namespace signlink
