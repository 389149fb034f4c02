#pragma once
// The editor's file operations on top of the document: inserting and replacing from a source
// file of any kind, opening and saving with companions, RUN PREVIEW's file and command line,
// "Save to BMP File", and the functions dialog's rules. Questions go through hooks, so the
// window asks the operator and the script answers from its command line.
#include "framix/core/editor.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace framix {

struct ImportHooks {
    // The size question, asked at most once per import; true = stretch, false = crop.
    std::function<bool(QSize picture, QSize sign)> askStretch;
    // The "AVI Options" dialog: frame count shown; fills interval (ms) and capture rate;
    // false = Cancel.
    std::function<bool(int frames, int& interval, int& rate)> videoOptions;
    // Progress of long imports; false cancels.
    std::function<bool(int done, int total)> progress;
    bool videoStretch = true; // "AVI Stretch"
};

// Insert with the selected source file: ANX frames, a BMP or JPG picture, the frames of a
// GIF or of a video, each after the current frame in order.
Outcome insertFromFile(Editor& editor, const QString& path, const ImportHooks& hooks);
// Replace the current frame's picture with a BMP or JPG file.
Outcome replaceFromFile(Editor& editor, const QString& path, const ImportHooks& hooks);

// Open: the message of path replaces the editor's, named path, not modified.
Outcome openFile(Editor& editor, const QString& path,
                 const std::function<void(int, int)>& progress = {});
// Save under path with the companions; the name becomes path and the message unmodified.
Outcome saveFile(Editor& editor, TextRenderer& renderer, const QString& path,
                 const std::function<void(int, int)>& progress = {});

// RUN PREVIEW: "RUN.ANX" (with companions) written into folder; name and modified flag stay.
Outcome writePreview(const Editor& editor, TextRenderer& renderer, const QString& folder);
inline constexpr char kPlayerProgram[] = "Reelo.EXE";
inline constexpr char kPreviewFile[] = "RUN.ANX";
// The player's arguments: "RUN.ANX", sign width, sign height, "0".
QStringList previewArguments(QSize sign);
// "Reelo.EXE RUN.ANX W H 0", the command line as the player is started with it.
QString previewCommandLine(QSize sign);

// "Save to BMP File": the current frame's raw picture (a travel frame's rendered line) as a
// 24-bit bitmap.
Outcome saveBitmap(const Editor& editor, TextRenderer& renderer, const QString& path);

// The functions dialog's list: "A: Hold (Millisecond)" .. "Z: Show Date".
const QStringList& functionNames();
// Clicking an entry: the code letter appended when absent and the edit holds fewer than 10
// characters; otherwise nullopt (the click does nothing).
std::optional<QString> appendFunctionCode(const QString& edit, QChar code);
// The speed list's entry for a speed letter ("A" first; outside A..E the middle one).
int speedEntry(std::uint8_t speed);

} // namespace framix
