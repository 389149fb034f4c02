/*
 * Carries out the editor's file-driven commands: importing ANX messages, still pictures, GIF
 * frames and videos, replacing the current picture, opening and saving ANX files, writing the
 * preview file and its player command line, and exporting the current frame as a bitmap. Imports
 * decode through the importers and the video reader. Each picture passes through a Fitter that
 * asks the stretch question at most once per import, and multi-frame inserts happen inside one
 * Editor::Step named "Insert". Questions and progress reach the caller only through ImportHooks.
 * Each command returns an Outcome: refused, with or without a message, or default-constructed for
 * success and for a cancel.
 */
#include "framix/core/operations.h"

#include "framix/core/importers.h"
#include "framix/core/videoimport.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

namespace framix {

namespace {

// Fits one picture, asking the size question at most once per import.
class Fitter {
public:
    // Holds a reference to hooks, so a Fitter must not outlive the ImportHooks it was given; each
    // import creates its own Fitter.
    Fitter(QSize sign, const ImportHooks& hooks) : m_sign(sign), m_hooks(hooks) {}
    // A picture that already fits is only converted to RGB32 and never asks. The first picture
    // that needs fitting asks once and later pictures reuse the answer, so a GIF with 40 oversized
    // frames asks once. With no askStretch hook the answer is false (crop).
    QImage fit(const QImage& picture) {
        if (!needsFitting(picture.size(), m_sign))
            return picture.convertToFormat(QImage::Format_RGB32);
        if (!m_asked) {
            m_asked = true;
            m_stretch = m_hooks.askStretch && m_hooks.askStretch(picture.size(), m_sign);
        }
        return fitPicture(picture, m_sign, m_stretch);
    }

private:
    QSize m_sign;
    const ImportHooks& m_hooks;
    bool m_asked = false;
    bool m_stretch = false;
};

// Probes first so the options hook can show the frame count. interval starts at 100 ms and rate at
// 1, and these defaults stand when there is no videoOptions hook.
Outcome insertVideo(Editor& editor, const QString& path, const ImportHooks& hooks) {
    VideoInfo info;
    QString error;
    if (!probeVideo(path, info, &error))
        return Outcome::refused(videoFailedText(error));
    int interval = 100, rate = 1;
    if (hooks.videoOptions && !hooks.videoOptions(info.frames, interval, rate))
        return {}; // Cancel inserts nothing
    const VideoImport video =
        readVideoFrames(path, rate, editor.signSize(), hooks.videoStretch, hooks.progress);
    // A cancel through the progress hook inserts nothing and gives no message.
    if (video.cancelled)
        return {};
    if (!video.ok)
        return Outcome::refused(videoFailedText(video.error));
    // Checked against every decoded frame before any insert, so an overlong video adds no frames
    // at all.
    if (editor.count() + video.frames.size() > kMaxFrames)
        return Outcome::refused(QString::fromLatin1(text::kTooManyFrames));
    // Every video frame gets the same hold function, for example interval 250 gives "A250". Unlike
    // GIF delays, intervals under 20 are not raised.
    const QByteArray functions = "A" + QByteArray::number(interval);
    // The step lives until return, so all inserted frames and any early-end note fall under the
    // one step named "Insert".
    Editor::Step step(editor, QStringLiteral("Insert"));
    for (const QImage& frame : video.frames)
        editor.insertPicture(frame, functions);
    if (video.endedEarly)
        editor.addNote(endedEarlyText(video));
    return {};
}

} // namespace

// The extension picks the import. None and Other are refused without a message.
Outcome insertFromFile(Editor& editor, const QString& path, const ImportHooks& hooks) {
    switch (sourceKind(path)) {
    case SourceKind::Anx: {
        anx::Message m;
        const anx::IoResult r = anx::loadAnx(path, m);
        if (!r.ok())
            return Outcome::refused(r.message);
        // ANX frames go straight to insertMessage, with no Fitter and no frame-count check here.
        return editor.insertMessage(m);
    }
    case SourceKind::Bmp:
    case SourceKind::Jpg:
    case SourceKind::Png: {
        const QImage picture = loadStillPicture(path);
        if (picture.isNull())
            return Outcome::refused(QString::fromLatin1(text::kLoadBitmapError));
        // A fresh Fitter for each import keeps one import's stretch answer out of the next.
        Fitter fitter(editor.signSize(), hooks);
        return editor.insertPicture(fitter.fit(picture));
    }
    case SourceKind::Gif: {
        QList<GifFrame> frames;
        int code = 0;
        if (!loadGif(path, frames, &code))
            return Outcome::refused(gifFailedText(code));
        // Checked before any insert, so a GIF that would pass kMaxFrames adds nothing.
        if (editor.count() + frames.size() > kMaxFrames)
            return Outcome::refused(QString::fromLatin1(text::kTooManyFrames));
        Fitter fitter(editor.signSize(), hooks);
        Editor::Step step(editor, QStringLiteral("Insert"));
        for (const GifFrame& f : frames)
            editor.insertPicture(fitter.fit(f.picture), gifHoldFunction(f.delayMs));
        return {};
    }
    case SourceKind::Avi:
        return insertVideo(editor, path, hooks);
    default:
        return Outcome::refused();
    }
}

// Only a still picture can replace, and only on a current frame that is not a travel frame;
// anything else is refused without a message. The picture is fitted as for an insert.
Outcome replaceFromFile(Editor& editor, const QString& path, const ImportHooks& hooks) {
    const SourceKind kind = sourceKind(path);
    const EditorFrame* f = editor.currentFrame();
    if (!isStillPicture(kind) || !f || f->isTravel())
        return Outcome::refused();
    const QImage picture = loadStillPicture(path);
    if (picture.isNull())
        return Outcome::refused(QString::fromLatin1(text::kLoadBitmapError));
    Fitter fitter(editor.signSize(), hooks);
    return editor.replacePicture(fitter.fit(picture));
}

// The editor changes only after the whole file has loaded, so a failed load leaves the open
// message untouched.
Outcome openFile(Editor& editor, const QString& path,
                 const std::function<void(int, int)>& progress) {
    anx::Message m;
    const anx::IoResult r = anx::loadAnx(path, m, nullptr, progress);
    if (!r.ok())
        return Outcome::refused(r.message);
    editor.openMessage(m, path);
    return {};
}

// markSaved runs only after saveAnx succeeds; on failure the editor's name and saved state stay as
// they were.
Outcome saveFile(Editor& editor, TextRenderer& renderer, const QString& path,
                 const std::function<void(int, int)>& progress) {
    const anx::IoResult r = anx::saveAnx(path, editor.toMessage(renderer), nullptr, progress);
    if (!r.ok())
        return Outcome::refused(r.message);
    editor.markSaved(path);
    return {};
}

// An empty editor is refused with no message and no file written.
Outcome writePreview(const Editor& editor, TextRenderer& renderer, const QString& folder) {
    if (editor.isEmpty())
        return Outcome::refused();
    const QString path = QDir(folder).filePath(QString::fromLatin1(kPreviewFile));
    const anx::IoResult r = anx::saveAnx(path, editor.toMessage(renderer));
    if (!r.ok())
        return Outcome::refused(r.message);
    return {};
}

QStringList previewArguments(QSize sign) {
    return {QString::fromLatin1(kPreviewFile), QString::number(sign.width()),
            QString::number(sign.height()), QStringLiteral("0")};
}

// For a 192x64 sign, the two-argument arg fills %1 and %2 with the player program and the preview
// file. The later calls fill %3 with 192 and %4 with 64, ending the line in "192 64 0", the same
// values previewArguments lists.
QString previewCommandLine(QSize sign) {
    return QStringLiteral("%1 %2 %3 %4 0")
        .arg(QString::fromLatin1(kPlayerProgram), QString::fromLatin1(kPreviewFile))
        .arg(sign.width())
        .arg(sign.height());
}

Outcome saveBitmap(const Editor& editor, TextRenderer& renderer, const QString& path) {
    const EditorFrame* f = editor.currentFrame();
    if (!f)
        return Outcome::refused();
    // A travel frame is exported as the editor's composed picture for the current index; any other
    // frame exports its raw picture.
    QImage picture = f->isTravel() ? editor.composedPicture(editor.current(), renderer) : f->raw;
    if (picture.isNull())
        return Outcome::refused(QStringLiteral("The frame has no picture."));
    // 24 bits per pixel, as the sign's bitmaps are kept.
    picture = picture.convertToFormat(QImage::Format_RGB888);
    // QSaveFile replaces path only on commit, so a failed write leaves any existing file as it
    // was. cancelWriting drops the partial output.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Outcome::refused(file.errorString());
    QImageWriter writer(&file, "BMP");
    if (!writer.write(picture)) {
        file.cancelWriting();
        return Outcome::refused(writer.errorString());
    }
    if (!file.commit())
        return Outcome::refused(file.errorString());
    return {};
}

// Each entry begins with its one-letter code and a colon. Upper- and lower-case letters are
// separate codes.
const QStringList& functionNames() {
    static const QStringList names = {
        QStringLiteral("A: Hold (Millisecond)"),  QStringLiteral("s: Hold (Second)"),
        QStringLiteral("m: Hold (Minute)"),       QStringLiteral("B: Blink"),
        QStringLiteral("L: Travel <- On"),        QStringLiteral("l: Travel <- Off"),
        QStringLiteral("R: Travel -> On"),        QStringLiteral("r: Travel -> Off"),
        QStringLiteral("U: Scroll Up - On"),      QStringLiteral("u: Scroll Up - Off"),
        QStringLiteral("D: Scroll Down - On"),    QStringLiteral("d: Scroll Down - Off"),
        QStringLiteral("W: Wipe -> On"),          QStringLiteral("w: Wipe -> Off"),
        QStringLiteral("P: Wipe <- On"),          QStringLiteral("p: Wipe <- Off"),
        QStringLiteral("H: Wipe ->-> On"),        QStringLiteral("h: Wipe ->-> Off"),
        QStringLiteral("E: Peel <- On"),          QStringLiteral("e: Peel -> On"),
        QStringLiteral("K: Sparkle - On"),        QStringLiteral("k: Sparkle - Off"),
        QStringLiteral("F: Leak - On"),           QStringLiteral("f: Sink - Off"),
        QStringLiteral("N: Pile Up - On"),        QStringLiteral("n: Pile Down - Off"),
        QStringLiteral("G: Fly Up - On"),         QStringLiteral("g: Fall Down - Off"),
        QStringLiteral("C: Show Temp - Celsius"), QStringLiteral("c: Show Temp - Fahrenheit"),
        QStringLiteral("T: Show Time"),           QStringLiteral("Z: Show Date"),
    };
    return names;
}

// Refuses a letter already present, case-sensitively, or an edit already kMaxFunctionChars long.
// "ABl" plus 'R' gives "ABlR", "AB" plus 'B' gives nullopt, and "A" plus 'a' gives "Aa".
std::optional<QString> appendFunctionCode(const QString& edit, QChar code) {
    if (edit.contains(code) || edit.size() >= kMaxFunctionChars)
        return std::nullopt;
    return edit + code;
}

// 'A'..'E' map to 0..4 ('C' gives 2). Any other byte, lower-case letters included, gives 2.
int speedEntry(std::uint8_t speed) {
    return speed >= 'A' && speed <= 'E' ? speed - 'A' : 2;
}

} // namespace framix
