/*
 * Keeps an animated sign message as a list of editable frames, with a current-frame index and an
 * undo stack, in a private document owned by Editor. Each edit opens a Step guard. The outermost
 * guard snapshots the frames, and when it closes it compares the snapshot with the frames and
 * pushes one FrameChange holding only the run that changed; nested guards fold into it. Frame
 * operations keep go-to and background numbers naming the same frames through renumber, then
 * normaliseLoops lays loop counts out again. TextRenderer caches fonts and rendered text pictures
 * for composedPicture, toMessage and checkMessage, which turn frames into file records with RGB332
 * pictures, while fromFile does the reverse. saveState and restoreState write and read a
 * QDataStream recovery snapshot.
 */
#include "framix/core/editor.h"

#include "common/anx/jpeg.h"
#include "common/anx/rgb332.h"
#include "common/fonts/textrender.h"
#include "common/platform/paths.h"
#include "common/signtext/codepage.h"

#include <QDataStream>
#include <QIODevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>

namespace framix {

namespace {

// markerByte writes larger numbers as 0, and checkMessage reports them.
constexpr int kLargestMarker = 255; // go-to and background numbers are single bytes

// Black RGB32 picture used wherever a frame has no picture of its own.
QImage blankPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Full-colour picture of W x H RGB332 bytes, each byte widened without filling.
QImage fromRgb332(const std::vector<std::uint8_t>& bytes, int w, int h) {
    // If the byte vector is shorter than w*h, or the picture could not be allocated, the result is
    // black rather than read past the data. For example, 4 x 2 needs 8 bytes.
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull() || bytes.size() < std::size_t(w) * std::size_t(h))
        return blankPicture(w, h);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Bytes are packed row after row with no padding, so row y starts at y*w. With w = 4, row
        // 2 starts at byte 8.
        const std::uint8_t* src = bytes.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            line[x] = anx::editorColour(src[x]);
    }
    return image;
}

// Other formats are first converted so that each pixel is one 32-bit value. Rows are reduced one
// at a time because QImage rows can be padded, while the output is packed as width*height bytes.
std::vector<std::uint8_t> toRgb332(const QImage& image) {
    const QImage rgb =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint8_t> out(std::size_t(rgb.width()) * std::size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        anx::reduceToRgb332(reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y)),
                            out.data() + std::size_t(y) * rgb.width(), std::size_t(rgb.width()));
    return out;
}

// Surrounding whitespace is ignored. Empty or non-numeric text gives no value, so " 12 " gives 12
// and "1a" gives nothing.
std::optional<int> parseNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// 0 means no frame. Numbers 1 to 255 pass unchanged, and anything else, such as -1 or 300, becomes
// 0.
std::uint8_t markerByte(int number) {
    return number > 0 && number <= kLargestMarker ? std::uint8_t(number) : 0;
}

// Draws src into dst with its top-left at (x, y), clipped to dst.
void blit(QImage& dst, const QImage& src, int x, int y) {
    // x0..x1 and y0..y1 are the part of dst that src covers. A 10-wide src at x = -3 on an 8-wide
    // dst gives x0 = 0 and x1 = 7, so src columns 3 to 9 land in dst columns 0 to 6. Pixels are
    // copied as they are, with no blending.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(dst.width(), x + src.width());
    const int y1 = std::min(dst.height(), y + src.height());
    // src lies wholly outside dst, so nothing is drawn.
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int row = y0; row < y1; ++row) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(row - y)) + (x0 - x);
        auto* d = reinterpret_cast<QRgb*>(dst.scanLine(row)) + x0;
        std::copy(s, s + (x1 - x0), d);
    }
}

} // namespace

// True when either side is larger than the sign. A picture wider but shorter than the sign still
// needs fitting.
bool needsFitting(QSize picture, QSize sign) {
    return picture.width() > sign.width() || picture.height() > sign.height();
}

QString fitQuestion(QSize picture, QSize sign) {
    return QStringLiteral("Your selected image size (%1 X %2) is bigger than your signs matrix "
                          "configuration (%3 X %4).  Would you like to stretch the image to fit?")
        .arg(picture.width())
        .arg(picture.height())
        .arg(sign.width())
        .arg(sign.height());
}

// Always returns RGB32. With stretch, the picture is scaled to exactly the sign size by nearest
// pixel, ignoring aspect ratio; otherwise the top-left part is kept. A 600 x 200 picture on a 512
// x 256 sign becomes 512 x 256 when stretched, or 512 x 200 when cropped.
QImage fitPicture(const QImage& picture, QSize sign, bool stretch) {
    QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    if (!needsFitting(rgb.size(), sign))
        return rgb;
    if (stretch)
        return rgb.scaled(sign, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    return rgb.copy(0, 0, std::min(rgb.width(), sign.width()),
                    std::min(rgb.height(), sign.height()));
}

// ---------------------------------------------------------------------------------------

TextRenderer::TextRenderer(QString fontFolder, fonts::VorMargins margins)
    : m_fontFolder(std::move(fontFolder)), m_margins(margins) {}

// Rendered pictures depend on the margins, so the picture cache is emptied; loaded fonts do not
// depend on them and stay.
void TextRenderer::setMargins(const fonts::VorMargins& margins) {
    m_margins = margins;
    m_pictures.clear();
}

// Fonts are cached under the upper-cased name, so "arial" and "ARIAL" share one entry. A font that
// fails to load is cached as an empty pointer, so it is not tried again and callers get nullptr.
// Nothing in this file removes an entry, so a returned pointer stays usable while the renderer
// lives.
const fonts::VorFont* TextRenderer::vorFont(const QString& name) {
    const QString key = name.toUpper();
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        std::optional<fonts::VorFont> font =
            fonts::VorFont::load(platform::resolvePath(name, m_fontFolder));
        it = m_fonts.insert(key, font ? std::make_shared<fonts::VorFont>(std::move(*font))
                                      : std::shared_ptr<fonts::VorFont>());
    }
    return it->get();
}

QImage TextRenderer::render(const anx::TextObject& o, bool selected) {
    // The key holds every field that shapes the picture, joined by the 0x1F separator, so size 1
    // with colour 23 does not match size 12 with colour 3. Position is not part of the key, so
    // moving a text reuses its picture.
    const QString key = QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f%5\x1f%6")
                            .arg(o.fontName)
                            .arg(o.fontSize)
                            .arg(o.backColour)
                            .arg(o.textColour)
                            .arg(selected)
                            .arg(o.content);
    if (auto it = m_pictures.constFind(key); it != m_pictures.constEnd())
        return *it;
    // A long editing session makes many pictures; the cache only has to serve the frames in use.
    if (m_pictures.size() > 4096)
        m_pictures.clear();
    QImage image =
        fonts::renderTextObject(
            o, [this](const QString& name) { return vorFont(name); }, m_margins, selected)
            .image;
    m_pictures.insert(key, image);
    return image;
}

// Only Vor fonts are checked. Each character that cannot be drawn is listed once, in the order
// first seen. A character cannot be drawn when it has no single Windows-1252 byte, when the font
// or its glyph is absent, or when the glyph has no set bits.
QString TextRenderer::missingCharacters(const anx::TextObject& object) {
    if (!fonts::isVorFontName(object.fontName) || object.content.isEmpty())
        return {};
    const fonts::VorFont* font = vorFont(object.fontName);
    QString missing;
    for (const QChar ch : object.content) {
        // Skips a character already listed, so "ééé" reports "é" once.
        if (missing.contains(ch))
            continue;
        const QByteArray code = signtext::encode(signtext::CodePage::Windows1252, QString(ch));
        // A character the file's code page lacks is stored as "?".
        bool drawn = code.size() == 1 && (code != "?" || ch == QLatin1Char('?'));
        if (drawn) {
            const auto glyph = font ? font->glyph(std::uint8_t(code.at(0))) : std::nullopt;
            // A space glyph legitimately has no set bits, so whitespace only needs its glyph to
            // exist.
            drawn = glyph && (ch.isSpace() || std::any_of(glyph->bits.cbegin(), glyph->bits.cend(),
                                                          [](char b) { return b != 0; }));
        }
        if (!drawn)
            missing += ch;
    }
    return missing;
}

// ---------------------------------------------------------------------------------------
// The document and its undo steps

struct Editor::Doc {
    // FrameChange commands hold pointers to this list and to current. Doc lives on the heap behind
    // Editor's pointer, so its address survives moves of the Editor.
    QList<EditorFrame> frames;
    // -1 exactly when frames is empty; otherwise setCurrent and FrameChange::apply keep it within
    // 0..size-1.
    int current = -1;
    QUndoStack stack;
    // The open step: its depth, and the message as it was when it opened.
    int depth = 0;
    // Snapshot taken when the outermost Step opens and compared with the frames when it closes.
    QList<EditorFrame> before;
    int beforeCurrent = -1;
    QString stepText;
    // -1 means the open step never merges with the one before it.
    int mergeKey = -1;
    // Messages for the user, gathered by edits and handed out and emptied by takeNotes.
    QStringList notes;
    // Values brought into range when the file was opened, said again before saving.
    QStringList corrections;
    // The message came back from a recovery file: it differs from its file whatever the
    // undo stack says.
    bool recovered = false;
};

namespace {

// Equal cacheKeys mean the two images still share one pixel buffer. Pixel-identical but separate
// images count as different, which only makes a step hold more frames.
bool samePicture(const QImage& a, const QImage& b) {
    return a.cacheKey() == b.cacheKey() || (a.isNull() && b.isNull());
}

// Frames compare cheaply: pictures by identity, which copies share until one is changed.
bool sameFrame(const EditorFrame& a, const EditorFrame& b) {
    // Pictures are compared by identity; every other field is compared by value.
    return a.record == b.record && a.target == b.target && a.background == b.background &&
           samePicture(a.raw, b.raw) && a.texts == b.texts;
}

// One undo step: the frames that changed, as they were and as they became. Frames before
// and after the changed run are shared with the message, so a step costs what it changed.
class FrameChange : public QUndoCommand {
public:
    // at is the index of the first changed frame. was and now are the runs that were replaced and
    // that replaced them, and frames and current point into the Doc.
    FrameChange(QList<EditorFrame>* frames, int* current, const QString& text, int mergeKey, int at,
                QList<EditorFrame> was, QList<EditorFrame> now, int currentWas, int currentNow)
        : QUndoCommand(text), m_frames(frames), m_current(current), m_mergeKey(mergeKey), m_at(at),
          m_was(std::move(was)), m_now(std::move(now)), m_currentWas(currentWas),
          m_currentNow(currentNow) {}

    // The change is already made when the step is pushed.
    void redo() override {
        // QUndoStack::push calls redo at once. The change is already in the frames, so the first
        // call only clears the flag and later calls replay it.
        if (m_applied) {
            m_applied = false;
            return;
        }
        // Replaces the was run with the now run at m_at.
        apply(m_was.size(), m_now, m_currentNow);
    }
    void undo() override { apply(m_now.size(), m_was, m_currentWas); }
    // QUndoStack tries mergeWith only between consecutive commands whose id is the same and not
    // -1. Every merging step shares id 1, and mergeWith then compares the keys.
    int id() const override { return m_mergeKey >= 0 ? 1 : -1; }
    // Merges only when the key, the position and all run lengths match, as with repeated typing
    // into one text, which replaces one frame with one frame each time. m_was is kept and m_now
    // taken from the newer step, so one undo goes back to before the first keystroke.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = dynamic_cast<const FrameChange*>(other);
        if (!o || o->m_mergeKey != m_mergeKey || o->m_at != m_at ||
            o->m_was.size() != m_now.size() || o->m_now.size() != m_now.size())
            return false;
        m_now = o->m_now;
        m_currentNow = o->m_currentNow;
        return true;
    }

private:
    // With 5 frames, at = 2, remove = 1 and two inserted, the result has 6 frames. current is then
    // clamped into range, or set to -1 when no frames remain.
    void apply(qsizetype remove, const QList<EditorFrame>& insert, int current) {
        m_frames->remove(m_at, remove);
        for (qsizetype i = 0; i < insert.size(); ++i)
            m_frames->insert(m_at + i, insert.at(i));
        *m_current = m_frames->isEmpty() ? -1 : std::clamp(current, 0, int(m_frames->size()) - 1);
    }

    QList<EditorFrame>* m_frames;
    int* m_current;
    int m_mergeKey;
    int m_at;
    QList<EditorFrame> m_was, m_now;
    int m_currentWas, m_currentNow;
    // True until the first redo that push makes.
    bool m_applied = true;
};

} // namespace

// Only the outermost guard (depth 0 to 1) records the snapshot, text and merge key. Inner guards,
// such as those of insertBlank and addText inside newText, only raise the depth, so the whole
// operation becomes one undo step named by the outer guard.
Editor::Step::Step(Editor& editor, const QString& text, int mergeKey) : m_doc(editor.d.get()) {
    if (m_doc->depth++ > 0)
        return;
    m_doc->before = m_doc->frames;
    m_doc->beforeCurrent = m_doc->current;
    m_doc->stepText = text;
    m_doc->mergeKey = mergeKey;
}

Editor::Step::~Step() {
    Doc& d = *m_doc;
    // An inner guard closing leaves the step open.
    if (--d.depth > 0)
        return;
    // Taking the snapshot out of Doc stops the document holding extra shares of the old frames.
    const QList<EditorFrame> before = std::exchange(d.before, {});
    const qsizetype nb = before.size(), na = d.frames.size();
    // head counts the equal frames at the front, and tail the equal frames at the back without
    // reaching into head. From A B C D E to A B X D E, head = 2 and tail = 2, so the step stores
    // [C] to [X] at 2. From A B C to A B N C, head = 2 and tail = 1, so it stores [] to [N].
    qsizetype head = 0;
    while (head < std::min(nb, na) && sameFrame(before.at(head), d.frames.at(head)))
        ++head;
    qsizetype tail = 0;
    while (tail < std::min(nb, na) - head &&
           sameFrame(before.at(nb - 1 - tail), d.frames.at(na - 1 - tail)))
        ++tail;
    // A change only to the current index also makes no step.
    if (head == nb && head == na)
        return; // nothing changed: no step
    // The undo limit set in the constructor drops the oldest steps from the stack.
    d.stack.push(new FrameChange(&d.frames, &d.current, d.stepText, d.mergeKey, int(head),
                                 before.mid(head, nb - head - tail),
                                 d.frames.mid(head, na - head - tail), d.beforeCurrent, d.current));
}

Editor::Editor(QSize sign) : d(std::make_unique<Doc>()), m_sign(sign) {
    d->stack.setUndoLimit(kUndoLimit);
}

Editor::~Editor() = default;
// Moving an Editor moves only the pointer to Doc, so the pointers held by pushed commands stay
// valid.
Editor::Editor(Editor&&) noexcept = default;
Editor& Editor::operator=(Editor&&) noexcept = default;

const QList<EditorFrame>& Editor::frames() const {
    return d->frames;
}

int Editor::current() const {
    return d->current;
}

// Mutable access to the frames. A change made while no Step is open forms no undo step.
QList<EditorFrame>& Editor::edit() {
    return d->frames;
}

QUndoStack& Editor::undoStack() {
    return d->stack;
}

// Refused while a step is open, because undoing would change the frames under its snapshot.
bool Editor::undo() {
    if (d->depth > 0 || !d->stack.canUndo())
        return false;
    d->stack.undo();
    return true;
}

bool Editor::redo() {
    if (d->depth > 0 || !d->stack.canRedo())
        return false;
    d->stack.redo();
    return true;
}

QStringList Editor::takeNotes() {
    return std::exchange(d->notes, {});
}

void Editor::note(const QString& text) {
    d->notes << text;
}

// A recovered message counts as modified even when the undo stack is at its clean state.
bool Editor::modified() const {
    return d->recovered || !d->stack.isClean();
}

// Passing true sets only the recovered flag, so the message stays modified even after undoing back
// to the clean state.
void Editor::setModified(bool modified) {
    d->recovered = modified;
    if (!modified)
        d->stack.setClean();
}

// The saved file now holds the corrected values, so checkMessage stops repeating them.
void Editor::markSaved(const QString& path) {
    setFileName(path);
    setModified(false);
    d->corrections.clear();
}

const EditorFrame* Editor::currentFrame() const {
    // nullptr when the message is empty.
    return d->current >= 0 && d->current < count() ? &d->frames.at(d->current) : nullptr;
}

EditorFrame* Editor::currentFrame() {
    return d->current >= 0 && d->current < count() ? &d->frames[d->current] : nullptr;
}

// Drops the undo history and all frames. current becomes -1 until frames are added.
void Editor::newMessage(const QString& name) {
    d->stack.clear();
    d->frames.clear();
    d->current = -1;
    d->corrections.clear();
    d->recovered = false;
    m_fileName = name;
    m_named = false;
    restartStep();
}

void Editor::restartStep() {
    // A new or opened message is no edit: a step open around it starts from it.
    if (d->depth > 0) {
        // Rebasing the snapshot here means that the later comparison covers only edits made after
        // the load.
        d->before = d->frames;
        d->beforeCurrent = d->current;
    }
}

void Editor::setCurrent(int index) {
    // With 5 frames, 9 becomes 4 and -2 becomes 0. An empty message keeps -1. No undo step is
    // made.
    if (!isEmpty())
        d->current = std::clamp(index, 0, count() - 1);
}

// ---------------------------------------------------------------------------------------
// Frame operations and the references between frames

void Editor::renumber(const std::vector<int>& map, const char* why) {
    // map[n - 1] is the new number of frame n, 0 when it is gone; numbers the map does not
    // cover name no frame already and stay as they are (checkMessage reports them).
    QList<EditorFrame>& frames = edit();
    for (int i = 0; i < frames.size(); ++i) {
        // Deleting frame 3 of 5 gives the map [1,2,0,3,4,5], so go-to 4 becomes 3, and go-to 3
        // becomes 0 with a note. Zero and numbers past the map are returned unchanged.
        auto follow = [&](int number, const char* what) {
            if (number < 1 || number > int(map.size()))
                return number;
            const int now = map[std::size_t(number - 1)];
            if (now == 0)
                note(QStringLiteral("Frame %1: %2 %3 named %4 and was cleared.")
                         .arg(i + 1)
                         .arg(QLatin1String(what))
                         .arg(number)
                         .arg(QLatin1String(why)));
            return now;
        };
        const EditorFrame& f = frames.at(i);
        const int target = follow(f.target, "go-to");
        const int background = follow(f.background, "background");
        // Reading through at() and writing only on a change keeps the list shared with the step's
        // snapshot when no number moves, since QList's operator[] detaches a shared list.
        if (target != f.target || background != f.background) {
            frames[i].target = target;
            frames[i].background = background;
        }
    }
}

void Editor::normaliseLoops() {
    // Loops are taken in the order of their go-to frames; one whose target is not before
    // it, or that overlaps a loop already taken, is cleared. Loop counts then lie exactly
    // on the frames from each target through its go-to.
    QList<EditorFrame>& frames = edit();
    // Frames outside every kept loop end with count 0.
    std::vector<std::uint8_t> counts(std::size_t(frames.size()), 0);
    int lastEnd = -1;
    for (int i = 0; i < frames.size(); ++i) {
        const EditorFrame& f = frames.at(i);
        if (f.target == 0)
            continue;
        const int first = f.target - 1;
        // With 6 frames, frame 4 going to 2 claims frames 2 to 4 and sets lastEnd = 3. Frame 6
        // going to 3 then has first = 2 ≤ 3 and is cleared. A go-to naming its own frame or a
        // later one is cleared too.
        if (first >= i || first <= lastEnd) {
            note(QStringLiteral("Frame %1: the loop back to frame %2 no longer fits the frames "
                                "around it and was cleared.")
                     .arg(i + 1)
                     .arg(f.target));
            frames[i].target = 0;
            continue;
        }
        // Frames from the target through the go-to frame, both included, take the go-to frame's
        // loop count.
        std::fill(counts.begin() + first, counts.begin() + i + 1, f.record.loopCount);
        lastEnd = i;
    }
    // Counts are written only where they differ, for the same sharing reason as in renumber.
    for (int i = 0; i < frames.size(); ++i)
        if (frames.at(i).record.loopCount != counts[std::size_t(i)])
            frames[i].record.loopCount = counts[std::size_t(i)];
}

Outcome Editor::insertFrames(QList<EditorFrame> inserted, bool ownNumbers) {
    // Checked before the Step opens, so a refusal leaves no undo step.
    if (count() + inserted.size() > kMaxFrames)
        return Outcome::refused(QString::fromLatin1(text::kTooManyFrames));
    if (inserted.isEmpty())
        return {};
    Step step(*this, QStringLiteral("Insert"));
    // New frames go right after the current frame. With an empty message current is -1, so they go
    // to the front.
    const int at = d->current + 1;
    const int k = int(inserted.size());
    std::vector<int> map(static_cast<std::size_t>(count()));
    // Existing frames up to at keep their numbers and later ones move up by k. With 4 frames,
    // current 1 and 2 inserted, at = 2 and the map is [1,2,5,6].
    for (int n = 1; n <= count(); ++n)
        map[std::size_t(n - 1)] = n <= at ? n : n + k;
    renumber(map, "no frame");
    if (ownNumbers) {
        // The inserted message's numbers name its own frames, which now follow frame at.
        for (int i = 0; i < k; ++i) {
            // Inserted numbers count from 1 within the inserted message. With at = 2, an inserted
            // go-to 1 becomes 3, and any number above k is cleared with a note.
            EditorFrame& f = inserted[i];
            auto shift = [&](int& number, const char* what) {
                if (number == 0)
                    return;
                if (number > k) {
                    note(QStringLiteral("Frame %1: %2 %3 names no frame of the inserted message "
                                        "and was cleared.")
                             .arg(at + i + 1)
                             .arg(QLatin1String(what))
                             .arg(number));
                    number = 0;
                } else {
                    number += at;
                }
            };
            shift(f.target, "go-to");
            shift(f.background, "background");
        }
    }
    QList<EditorFrame>& frames = edit();
    for (int i = 0; i < k; ++i)
        frames.insert(at + i, std::move(inserted[i]));
    // The last inserted frame becomes current.
    d->current = at + k - 1;
    // Insertion inside a loop can split it, so loops are checked again.
    normaliseLoops();
    return {};
}

// The new frame keeps the record's default position. functions are cut to kMaxFunctionChars, and
// the frame's own numbers are not read as message-relative.
Outcome Editor::insertPicture(const QImage& picture, const QByteArray& functions,
                              std::uint8_t speed) {
    EditorFrame f;
    f.raw = picture.convertToFormat(QImage::Format_RGB32);
    f.record.w = std::uint16_t(f.raw.width());
    f.record.h = std::uint16_t(f.raw.height());
    f.record.functions = functions.left(kMaxFunctionChars);
    f.record.speed = speed;
    return insertFrames({std::move(f)}, false);
}

Outcome Editor::insertBlank(int w, int h) {
    return insertPicture(blankPicture(w, h), {}, 0);
}

// Functions "0" and speed 'C' are the travel defaults, and speedName calls 'C' "Normal". The Step
// spans the background change and the insertion, so both undo together.
Outcome Editor::insertTravel(const anx::TextObject& proto) {
    if (count() >= kMaxFrames)
        return Outcome::refused(QString::fromLatin1(text::kTooManyFrames));
    Step step(*this, QStringLiteral("Travel"));
    EditorFrame f;
    f.record.functions = "0";
    f.record.speed = 'C';
    // The line scrolls over the picture of the frame before it, which becomes a background
    // frame unless it already names one. Without a frame before there is nothing to show.
    if (currentFrame() && frames().at(d->current).background == 0)
        edit()[d->current].background = d->current + 1;
    anx::TextObject t = proto;
    t.x = 0;
    t.y = 0;
    f.texts.append(t);
    // The travel frame takes the background of the frame before it as that frame names it
    // once the frames behind have moved up.
    const Outcome o = insertFrames({std::move(f)}, false);
    // After insertFrames, current is the travel frame, and the frame at current - 1 is the one it
    // follows.
    if (o.ok && d->current > 0)
        edit()[d->current].background = frames().at(d->current - 1).background;
    return o;
}

namespace {

// Brings a text position onto the players' screen; true when it had to.
bool keepOnScreen(anx::TextObject& t) {
    // Each coordinate is clamped into 0..kLargestTextX or 0..kLargestTextY; the result says
    // whether either changed.
    const int x = std::clamp(t.x, 0, kLargestTextX), y = std::clamp(t.y, 0, kLargestTextY);
    const bool moved = x != t.x || y != t.y;
    t.x = x;
    t.y = y;
    return moved;
}

// number is the frame's 1-based number as the user will see it, used only in corrections. The
// stored picture without texts is preferred, because texts are kept as objects and drawn again by
// composedPicture; the drawn picture is used when there is no such copy, and always for travel
// frames.
EditorFrame fromFile(const anx::Frame& in, int number, QStringList& corrections) {
    EditorFrame f;
    f.record = in.record;
    f.target = in.record.gotoTarget;
    f.background = in.record.background;
    const auto& bytes = in.rawPicture.empty() || in.record.isTravel() ? in.picture : in.rawPicture;
    // A travel frame is rebuilt from its text; without one its stored line is all there is.
    if (!in.record.isTravel() || in.texts.isEmpty())
        f.raw = fromRgb332(bytes, in.record.w, in.record.h);
    // Texts past kMaxTexts are dropped.
    f.texts = in.texts.mid(0, kMaxTexts);
    for (int k = 0; k < f.texts.size(); ++k) {
        anx::TextObject& t = f.texts[k];
        const int x = t.x, y = t.y;
        if (keepOnScreen(t))
            corrections << QStringLiteral("Frame %1, text %2: the position (%3, %4) lies outside "
                                          "512 X 256 and is taken as (%5, %6).")
                               .arg(number)
                               .arg(k + 1)
                               .arg(x)
                               .arg(y)
                               .arg(t.x)
                               .arg(t.y);
    }
    return f;
}

} // namespace

Outcome Editor::insertMessage(const anx::Message& message) {
    if (count() + message.frames.size() > kMaxFrames)
        return Outcome::refused(QString::fromLatin1(text::kTooManyFrames));
    QList<EditorFrame> frames;
    frames.reserve(message.frames.size());
    QStringList corrections;
    for (int n = 0; n < message.frames.size(); ++n)
        frames.append(fromFile(message.frames.at(n), d->current + 2 + n, corrections));
    // Unlike openMessage, these corrections become notes only and are not repeated by
    // checkMessage.
    for (const QString& c : corrections)
        note(c);
    return insertFrames(std::move(frames), true);
}

void Editor::openMessage(const anx::Message& message, const QString& name) {
    newMessage(name);
    QStringList corrections;
    // Frames past kMaxFrames are dropped without a note.
    const int n = int(std::min<qsizetype>(message.frames.size(), kMaxFrames));
    d->frames.reserve(n);
    for (int i = 0; i < n; ++i)
        d->frames.append(fromFile(message.frames.at(i), i + 1, corrections));
    d->current = d->frames.isEmpty() ? -1 : 0;
    // Corrections are kept for checkMessage until the message is saved, and also queued as notes
    // now.
    d->corrections = corrections;
    d->notes << corrections;
    setFileName(name);
    restartStep();
}

Outcome Editor::replacePicture(const QImage& picture) {
    const EditorFrame* f = currentFrame();
    // Refused for a travel frame, whose picture is its rendered text.
    if (!f || f->isTravel())
        return Outcome::refused();
    Step step(*this, QStringLiteral("Replace"));
    EditorFrame& g = edit()[d->current];
    // The new picture starts at the sign's top-left with its own size. The frame's texts, numbers
    // and functions stay.
    g.raw = picture.convertToFormat(QImage::Format_RGB32);
    g.record.x = 0;
    g.record.y = 0;
    g.record.w = std::uint16_t(g.raw.width());
    g.record.h = std::uint16_t(g.raw.height());
    return {};
}

Outcome Editor::deleteCurrent() {
    if (!currentFrame())
        return Outcome::refused();
    Step step(*this, QStringLiteral("Delete"));
    // 1-based number of the frame being removed.
    const int gone = d->current + 1;
    edit().removeAt(d->current);
    // The next frame takes the current place, or the new last frame when the last was deleted.
    // Deleting the only frame leaves -1.
    d->current = std::min(d->current, count() - 1);
    // The map covers the old count. Deleting frame 2 of 4 gives [1,0,2,3].
    std::vector<int> map(std::size_t(count() + 1));
    for (int n = 1; n <= count() + 1; ++n)
        map[std::size_t(n - 1)] = n < gone ? n : n == gone ? 0 : n - 1;
    renumber(map, "the deleted frame");
    normaliseLoops();
    return {};
}

Outcome Editor::moveCurrent(int to) {
    if (!currentFrame() || to < 0 || to >= count())
        return Outcome::refused();
    // to and from are 0-based positions.
    const int from = d->current;
    if (to == from)
        return {};
    Step step(*this, QStringLiteral("Move"));
    edit().move(from, to);
    d->current = to;
    std::vector<int> map(static_cast<std::size_t>(count()));
    // Moving 1 to 3 in 5 frames: old index 1 goes to 3, indices 2 and 3 move down by one, and the
    // rest stay, so the 1-based map is [1,4,2,3,5].
    for (int i = 0; i < count(); ++i) {
        int now = i;
        if (i == from)
            now = to;
        else if (from < to && i > from && i <= to)
            now = i - 1;
        else if (to < from && i >= to && i < from)
            now = i + 1;
        map[std::size_t(i)] = now + 1;
    }
    renumber(map, "no frame");
    normaliseLoops();
    return {};
}

// ---------------------------------------------------------------------------------------

Outcome Editor::setGoto(const QString& targetText, const QString& loopText) {
    const EditorFrame* f = currentFrame();
    if (!f)
        return Outcome::refused(QString::fromLatin1(text::kInvalidTarget));
    // A go-to already on this frame must be cleared first.
    if (f->target != 0)
        return Outcome::refused(QString::fromLatin1(text::kJumpSet));
    const std::optional<int> target = parseNumber(targetText);
    if (!target || *target < 1 || *target > count())
        return Outcome::refused(QString::fromLatin1(text::kInvalidTarget));
    const std::optional<int> loop = parseNumber(loopText);
    if (!loop || *loop < 1 || *loop > 9)
        return Outcome::refused(QString::fromLatin1(text::kLoopRange));
    // first is the 0-based index of the target. A target at or after the current frame, including
    // the frame itself, is refused.
    const int first = *target - 1;
    if (first >= d->current)
        return Outcome::refused(QString::fromLatin1(text::kIntersected));
    // Loops neither nest nor overlap: every frame the new loop spans must be free.
    for (int i = first; i <= d->current; ++i) {
        const EditorFrame& g = frames().at(i);
        if (g.target != 0 || g.record.loopCount != 0)
            return Outcome::refused(QString::fromLatin1(text::kIntersected));
    }
    Step step(*this, QStringLiteral("Go-To"));
    QList<EditorFrame>& frames = edit();
    // With current frame 5 going to frame 2 and loop 3, frames 2 to 5 get count 3 and frame 5 gets
    // target 2.
    for (int i = first; i <= d->current; ++i)
        frames[i].record.loopCount = std::uint8_t(*loop);
    frames[d->current].target = *target;
    return {};
}

Outcome Editor::clearGoto() {
    const EditorFrame* f = currentFrame();
    if (!f || f->target == 0)
        return Outcome::refused(QString::fromLatin1(text::kNoLoop));
    Step step(*this, QStringLiteral("Go-To"));
    QList<EditorFrame>& frames = edit();
    frames[d->current].target = 0;
    frames[d->current].record.loopCount = 0;
    // Walks back clearing counts until a frame with its own go-to, which ends the previous loop
    // and stays untouched.
    for (int i = d->current - 1; i >= 0 && frames.at(i).target == 0; --i)
        frames[i].record.loopCount = 0;
    return {};
}

void Editor::setBackground(bool use) {
    if (!currentFrame())
        return;
    Step step(*this, QStringLiteral("Background"));
    // Using a frame as its own background is what backgroundCaption shows as "set". An unchanged
    // value gives no undo step.
    edit()[d->current].background = use ? d->current + 1 : 0;
}

void Editor::setFunctions(const QString& functions, char speed) {
    if (!currentFrame())
        return;
    Step step(*this, QStringLiteral("Functions"));
    EditorFrame& f = edit()[d->current];
    // Cut to kMaxFunctionChars characters and stored as Latin-1.
    f.record.functions = functions.left(kMaxFunctionChars).toLatin1();
    f.record.speed = std::uint8_t(speed);
}

void Editor::setTravelSpeed(char speed) {
    if (!currentFrame())
        return;
    Step step(*this, QStringLiteral("Travel Speed"));
    edit()[d->current].record.speed = std::uint8_t(speed);
}

// ---------------------------------------------------------------------------------------

QPoint Editor::newTextPosition(int selected, TextRenderer& renderer) const {
    // Places the new text just below the selected one: a text at (10, 20) that renders 16 high
    // gives (10, 36). Otherwise it goes to (0, 0).
    const EditorFrame* f = currentFrame();
    if (!f || selected < 0 || selected >= f->texts.size())
        return {0, 0};
    const anx::TextObject& t = f->texts.at(selected);
    return {t.x, t.y + renderer.render(t).height()};
}

Outcome Editor::addText(const anx::TextObject& object, int* index) {
    const EditorFrame* f = currentFrame();
    if (!f || f->texts.size() >= kMaxTexts)
        return Outcome::refused();
    Step step(*this, QStringLiteral("Text"));
    anx::TextObject t = object;
    // Clamped into the text range without a note.
    keepOnScreen(t);
    EditorFrame& g = edit()[d->current];
    g.texts.append(t);
    if (index)
        *index = int(g.texts.size()) - 1;
    return {};
}

Outcome Editor::newText(const anx::TextObject& proto, int selected, TextRenderer& renderer,
                        int* index) {
    // Opened first, so that the blank frame made for an empty message and the new text undo as one
    // step. A refusal changes no frame and leaves no step.
    Step step(*this, QStringLiteral("Text"));
    if (isEmpty()) {
        if (Outcome o = insertBlank(m_sign.width(), m_sign.height()); !o.ok)
            return o;
        // The blank frame has no texts to place under, so the text goes to (0, 0).
        selected = -1;
    }
    const EditorFrame* f = currentFrame();
    if (f->texts.size() >= kMaxTexts)
        return Outcome::refused();
    anx::TextObject t = proto;
    const QPoint at = newTextPosition(selected, renderer);
    t.x = at.x();
    t.y = at.y();
    return addText(t, index);
}

void Editor::updateText(int i, const anx::TextObject& object) {
    const EditorFrame* f = currentFrame();
    if (!f || i < 0 || i >= f->texts.size())
        return;
    // Position is left to moveText. An update that changes nothing makes no step.
    anx::TextObject t = object;
    t.x = f->texts.at(i).x;
    t.y = f->texts.at(i).y;
    if (t == f->texts.at(i))
        return;
    // Typing into one object is one step, however many characters.
    Step step(*this, QStringLiteral("Text"), d->current * kMaxTexts + i);
    edit()[d->current].texts[i] = t;
}

void Editor::moveText(int i, int x, int y, TextRenderer& renderer) {
    const EditorFrame* f = currentFrame();
    if (!f || i < 0 || i >= f->texts.size())
        return;
    const anx::TextObject& t = f->texts.at(i);
    // Outside travel frames the whole rendered text stays on the sign. On a 512-wide sign a
    // 100-wide text at x = 450 moves to 412; a text larger than the sign then clamps to 0.
    if (!f->isTravel()) {
        const QSize size = renderer.render(t).size();
        x = std::min(x, m_sign.width() - size.width());
        y = std::min(y, m_sign.height() - size.height());
    }
    x = std::clamp(x, 0, kLargestTextX);
    y = std::clamp(y, 0, kLargestTextY);
    if (t.x == x && t.y == y)
        return;
    Step step(*this, QStringLiteral("Move Text"));
    anx::TextObject& moved = edit()[d->current].texts[i];
    moved.x = x;
    moved.y = y;
}

void Editor::movePicture(int x, int y) {
    const EditorFrame* f = currentFrame();
    if (!f || f->isTravel())
        return;
    // Keeps the picture inside the sign. A picture 600 wide on a 512-wide sign gives min(x, -88),
    // which is raised to 0.
    x = std::max(0, std::min(x, m_sign.width() - int(f->record.w)));
    y = std::max(0, std::min(y, m_sign.height() - int(f->record.h)));
    if (f->record.x == x && f->record.y == y)
        return;
    Step step(*this, QStringLiteral("Move Picture"));
    EditorFrame& g = edit()[d->current];
    g.record.x = std::uint16_t(x);
    g.record.y = std::uint16_t(y);
}

Outcome Editor::removeText(int i) {
    const EditorFrame* f = currentFrame();
    if (!f || i < 0 || i >= f->texts.size())
        return Outcome::refused();
    Step step(*this, QStringLiteral("Del"));
    edit()[d->current].texts.removeAt(i);
    return {};
}

void Editor::removeAllTexts() {
    const EditorFrame* f = currentFrame();
    if (!f || f->texts.isEmpty())
        return;
    Step step(*this, QStringLiteral("Del All"));
    edit()[d->current].texts.clear();
}

// ---------------------------------------------------------------------------------------

QString Editor::gotoCaption(int index) const {
    // Out-of-range indices show the empty caption.
    if (index < 0 || index >= count())
        return QStringLiteral("Go-To: ---, Loop: -");
    const EditorFrame& f = frames().at(index);
    const int loop = f.record.loopCount;
    QString target = QStringLiteral("---");
    if (f.target != 0)
        target = QStringLiteral("%1").arg(f.target, 3, 10, QLatin1Char('0'));
    else if (loop != 0)
        target = index > 0 && frames().at(index - 1).record.loopCount == loop
                     ? QStringLiteral("< >")
                     : QStringLiteral("  >");
    const QString loopText = loop != 0 ? QString::number(loop) : QStringLiteral("-");
    return QStringLiteral("Go-To: %1, Loop: %2").arg(target, loopText);
}

QString Editor::backgroundCaption(int index) const {
    if (index < 0 || index >= count())
        return QStringLiteral("Background: 000");
    const int bg = frames().at(index).background;
    if (bg == index + 1)
        return QStringLiteral("Background: set");
    return QStringLiteral("Background: %1").arg(bg, 3, 10, QLatin1Char('0'));
}

QString Editor::positionLabel() const {
    if (isEmpty())
        return QStringLiteral("0/0");
    return QStringLiteral("%1 of %2").arg(d->current + 1).arg(count());
}

QString Editor::travelLabel(int index) const {
    if (index < 0 || index >= count() || !frames().at(index).isTravel())
        return QStringLiteral("Travel()");
    const std::uint8_t s = frames().at(index).record.speed;
    // A speed outside A..E is shown as C.
    return QStringLiteral("Travel(%1)").arg(QLatin1Char(s >= 'A' && s <= 'E' ? char(s) : 'C'));
}

QString Editor::speedName(std::uint8_t speed) {
    static const char* const names[] = {"Slowest", "Slow", "Normal", "Fast", "Fastest"};
    if (speed < 'A' || speed > 'E')
        return {};
    // 'A'..'E' index the names 0..4, so 'C' gives "Normal". Any other byte gives an empty string.
    return QString::fromLatin1(names[speed - 'A']);
}

// ---------------------------------------------------------------------------------------

QImage Editor::composedPicture(int index, TextRenderer& renderer) const {
    // index must be a valid frame index.
    const EditorFrame& f = frames().at(index);
    if (f.isTravel())
        return f.texts.isEmpty() ? f.raw : renderer.render(f.texts.first());
    // The copy keeps texts from being drawn into the frame's own picture, which copies and undo
    // steps share.
    QImage out = f.raw.isNull() ? blankPicture(f.record.w, f.record.h) : f.raw.copy();
    for (const anx::TextObject& t : f.texts)
        blit(out, renderer.render(t), t.x - f.record.x, t.y - f.record.y);
    return out;
}

anx::Message Editor::toMessage(TextRenderer& renderer) const {
    anx::Message m;
    m.frames.reserve(count());
    for (int n = 0; n < count(); ++n) {
        const EditorFrame& f = frames().at(n);
        anx::Frame out;
        out.record = f.record;
        // Records are numbered from 0, while go-to and background keep 1-based frame numbers.
        out.record.index = std::uint16_t(n);
        out.record.gotoTarget = markerByte(f.target);
        out.record.background = markerByte(f.background);
        out.texts = f.texts;
        const QImage composed = composedPicture(n, renderer);
        if (f.isTravel()) {
            if (!f.texts.isEmpty()) {
                // A travel frame's position comes from its first text, and its size from the
                // rendered line.
                out.record.x = std::uint16_t(f.texts.first().x);
                out.record.y = std::uint16_t(f.texts.first().y);
            }
            out.record.w = std::uint16_t(composed.width());
            out.record.h = std::uint16_t(composed.height());
            out.picture = toRgb332(composed);
        } else {
            out.picture = toRgb332(composed);
            // With texts, the picture without them is also stored, so fromFile can draw the texts
            // again on the bare picture.
            if (!f.texts.isEmpty())
                out.rawPicture = toRgb332(f.raw.isNull() ? composed : f.raw);
        }
        m.frames.append(std::move(out));
    }
    return m;
}

QStringList Editor::checkMessage(TextRenderer& renderer) const {
    // Starts with the open-time corrections, which are repeated until the message is saved.
    QStringList notes = d->corrections;
    for (int n = 0; n < count(); ++n) {
        const EditorFrame& f = frames().at(n);
        int x = f.record.x, y = f.record.y, w = f.record.w, h = f.record.h;
        if (f.isTravel() && !f.texts.isEmpty()) {
            const QImage line = renderer.render(f.texts.first());
            x = f.texts.first().x;
            y = f.texts.first().y;
            w = line.width();
            h = line.height();
        }
        // A picture at (400, 0) that is 200 wide reaches 600, past the 512-wide screen, and is
        // reported.
        if (x + w > anx::kScreenWidth || y + h > anx::kScreenHeight)
            notes << QStringLiteral("Frame %1 lies outside 512 X 256 (%2, %3, %4 X %5): players "
                                    "stop there.")
                         .arg(n + 1)
                         .arg(x)
                         .arg(y)
                         .arg(w)
                         .arg(h);
        for (int k = 0; k < f.texts.size(); ++k) {
            const QString missing = renderer.missingCharacters(f.texts.at(k));
            if (!missing.isEmpty())
                notes << QStringLiteral("Frame %1, text %2: %3 has no \"%4\".")
                             .arg(n + 1)
                             .arg(k + 1)
                             .arg(f.texts.at(k).fontName, missing);
        }
        auto checkNumber = [&](int number, const char* what) {
            // Above 255 the number is not saved at all; otherwise a number past the frame count
            // names no frame.
            if (number > kLargestMarker)
                notes << QStringLiteral("Frame %1: %2 %3 is above 255 and is not saved.")
                             .arg(n + 1)
                             .arg(QLatin1String(what))
                             .arg(number);
            else if (number > count())
                notes << QStringLiteral("Frame %1: %2 %3 names no frame.")
                             .arg(n + 1)
                             .arg(QLatin1String(what))
                             .arg(number);
        };
        checkNumber(f.target, "go-to");
        checkNumber(f.background, "background");
    }
    return notes;
}

// ---------------------------------------------------------------------------------------
// Recovery

namespace {

constexpr quint32 kStateMagic = 0x46524D58; // "FRMX"
// restoreState accepts only this exact version.
constexpr quint16 kStateVersion = 1;

} // namespace

QByteArray Editor::saveState() const {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // A fixed stream version keeps the encoding of Qt types the same for the reader.
    s.setVersion(QDataStream::Qt_6_0);
    // Header: magic, version, current index, frame count. Each frame's fields follow in the order
    // restoreState reads them, so both must change together.
    s << kStateMagic << kStateVersion << qint32(d->current) << qint32(count());
    for (const EditorFrame& f : frames()) {
        const anx::FrameRecord& r = f.record;
        s << r.x << r.y << r.w << r.h << r.loopCount << r.speed << r.functions << qint32(f.target)
          << qint32(f.background);
        // Pictures as their pixels, lightly compressed: quick to write every half minute.
        const QImage raw = f.raw.isNull() ? QImage() : f.raw.convertToFormat(QImage::Format_RGB32);
        QByteArray pixels;
        pixels.reserve(qsizetype(raw.width()) * raw.height() * 4);
        for (int y = 0; y < raw.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(raw.constScanLine(y)), raw.width() * 4);
        s << qint32(raw.width()) << qint32(raw.height()) << qCompress(pixels, 1);
        s << qint32(f.texts.size());
        for (const anx::TextObject& t : f.texts)
            s << qint32(t.x) << qint32(t.y) << t.fontName << qint32(t.fontSize) << t.backColour
              << t.textColour << t.content;
    }
    return out;
}

// Everything is read into a local list first. Any bad header, out-of-range count, size or stream
// error returns false and leaves the editor as it was.
bool Editor::restoreState(const QByteArray& bytes) {
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 current = 0, n = 0;
    s >> magic >> version >> current >> n;
    if (s.status() != QDataStream::Ok || magic != kStateMagic || version != kStateVersion ||
        n < 0 || n > kMaxFrames)
        return false;
    QList<EditorFrame> frames;
    for (qint32 i = 0; i < n; ++i) {
        EditorFrame f;
        anx::FrameRecord& r = f.record;
        qint32 target = 0, background = 0, w = 0, h = 0, texts = 0;
        QByteArray packed;
        s >> r.x >> r.y >> r.w >> r.h >> r.loopCount >> r.speed >> r.functions >> target >>
            background >> w >> h >> packed >> texts;
        if (s.status() != QDataStream::Ok || r.functions.size() > kMaxFunctionChars || w < 0 ||
            h < 0 || w > anx::kMaxImportSide || h > anx::kMaxImportSide || texts < 0 ||
            texts > kMaxTexts)
            return false;
        f.target = target;
        f.background = background;
        // A zero side leaves the picture null, which composedPicture replaces with a black one.
        if (w > 0 && h > 0) {
            const QByteArray pixels = qUncompress(packed);
            // The unpacked pixels must be exactly w*h*4 bytes, so 10 x 4 needs 160.
            if (pixels.size() != qsizetype(w) * h * 4)
                return false;
            f.raw = QImage(w, h, QImage::Format_RGB32);
            if (f.raw.isNull())
                return false;
            for (int y = 0; y < h; ++y)
                std::memcpy(f.raw.scanLine(y), pixels.constData() + qsizetype(y) * w * 4,
                            std::size_t(w) * 4);
        }
        for (qint32 k = 0; k < texts; ++k) {
            anx::TextObject t;
            qint32 x = 0, y = 0, size = 0;
            s >> x >> y >> t.fontName >> size >> t.backColour >> t.textColour >> t.content;
            t.x = x;
            t.y = y;
            t.fontSize = size;
            f.texts.append(t);
        }
        if (s.status() != QDataStream::Ok)
            return false;
        frames.append(std::move(f));
    }
    // The old undo history names frames that are gone, so it is dropped.
    d->stack.clear();
    d->frames = std::move(frames);
    d->current = d->frames.isEmpty() ? -1 : std::clamp(int(current), 0, count() - 1);
    d->corrections.clear();
    // Marks the message as modified, because it differs from its file.
    d->recovered = true;
    restartStep();
    return true;
}

// Labels "1" to count for each frame: 3 gives "1", "2", "3", and zero or less gives an empty list.
QStringList frameNumbers(int count) {
    QStringList list;
    list.reserve(count);
    for (int i = 1; i <= count; ++i)
        list << QString::number(i);
    return list;
}

} // namespace framix
