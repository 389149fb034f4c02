#pragma once
// A page of the Multi-line Editor (TPageData) and the ".LNX" page file that keeps a
// message of such pages editable.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace signtext {

inline constexpr int kMaxFrames = 100;
inline constexpr int kMaxPages = 255;
inline constexpr int kMaxCells = 300;

struct TPageData {
    QString name;
    std::int32_t pause = 5;
    // Index 0 is frame 1. text holds one byte per cell; font, color and kind one digit per
    // character of text.
    std::array<QByteArray, kMaxFrames> align;
    std::array<std::uint8_t, kMaxFrames> func{};
    std::array<std::uint8_t, kMaxFrames> speed{};
    std::array<QByteArray, kMaxFrames> text;
    std::array<QByteArray, kMaxFrames> font;
    std::array<QByteArray, kMaxFrames> color;
    std::array<QByteArray, kMaxFrames> kind;

    // A new page: alignment "L", function 0, speed 3 on every frame.
    TPageData();
};

// Access to the ".LNX" file in settings-file form, supplied from the suite's INI engine.
// read returns def when the key is missing.
struct PageFileAccess {
    std::function<QString(const QString& section, const QString& key, const QString& def)> read;
    std::function<bool(const QString& section, const QString& key, const QString& value)> write;
    // Optional: false when section holds no key, so its frame takes the defaults unread.
    std::function<bool(const QString& section)> hasSection;
};

// Writes "Page Count" and every page with frames 1..frames, in the file's key order.
void writePageFile(const PageFileAccess& file, const QList<TPageData>& pages, int frames);

struct PageFileResult {
    QList<TPageData> pages; // pages read before a fault stay
    QString error;          // "'%s' is not a valid integer value", empty when all was read
    // Codes outside what the editor offers, brought into range as they were read: one
    // sentence per frame and code ("Page 2 (News), frame 1: function 300 is outside 0 to 9;
    // 9 is used.").
    QStringList corrections;
};

// The codes of a frame as the editor shows them and the sign receives them: a function
// outside 0..9 and a speed outside 1..5 become the nearest in range; a colour index the
// editor does not list is drawn yellow, so it is yellow on the sign too; a kind it does not
// list is drawn normal, so it is normal on the sign.
int frameFunction(qint64 value);
int frameSpeed(qint64 value);
int cellColour(int index);
int cellKind(int index);

// "Page 2 (News), frame 1": where a remark about a frame belongs (page and frame from 1).
QString frameLocation(int page, const QString& name, int frame);

// Reads pages 1.."Page Count" with frames 1..frames; a count of 0 gives no pages (the
// editor then starts a new message).
PageFileResult readPageFile(const PageFileAccess& file, int frames);

// A page file's content, read as the editor reads it: through one snapshot of the INI engine.
PageFileResult readPageFileContent(const QByteArray& bytes, int frames);
// The content of a new page file holding pages (what writePageFile writes to a missing file).
QByteArray pageFileContent(const QList<TPageData>& pages, int frames);

// The page file at path through the suite's INI engine: read from one snapshot of the file;
// written key by key in the file's order and stored once (false, with the reason in *error,
// when it cannot be written; the file is then as it was).
PageFileResult readPageFile(const QString& path, int frames);
bool writePageFile(const QString& path, const QList<TPageData>& pages, int frames,
                   QString* error = nullptr);

// Settings the builder needs from the Multi-line Editor.
struct BuildOptions {
    int frames = 4;
    int width = 288;
    int height = 16;
    int signId = 1;
    bool sendImmediately = false;
    bool tx2 = false; // extension ".TX2" instead of ".TXT"
    QString fileName; // the message's file name; the directory is dropped
};

// Cell width of the Multi-line Editor's fonts 0..6 (other codes count 0).
int editorCellWidth(int font);
// Width of one character in sign pixels: the cell width, plus 1 for kind 1 (bold), twice
// it for kind 2 (wide).
int editorCharWidth(int font, int kind);

// The commands of the whole message: header, file, pages, end.
QList<QByteArray> buildSignText(const QList<TPageData>& pages, const BuildOptions& options);
// The same commands handed to sink one by one as they are made, so that a message far larger
// than its page file need not be held whole.
void buildSignText(const QList<TPageData>& pages, const BuildOptions& options,
                   const std::function<void(const QByteArray& command)>& sink);

} // namespace signtext
