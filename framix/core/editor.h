#pragma once
// The message editor's document without any window: the frame list with its records, raw
// pictures and text objects, the current frame, the file name and modified flag, and every
// rule the editor applies to them (fitting, go-to loops, backgrounds, travel frames, text
// placement, captions). The main window and the headless script both drive this class.
#include "common/anx/anx.h"
#include "common/fonts/vorfont.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace framix {

inline constexpr int kMaxTexts = 10;
inline constexpr int kMaxFrames = 65535;
inline constexpr int kMaxFunctionChars = 10;
inline constexpr char kNoName[] = "NONAME.ANX";

// The editor's own texts.
namespace text {
inline constexpr char kJumpSet[] = "Jump has been set. Please clear first!!";
inline constexpr char kInvalidTarget[] = "Invalid target frame!!";
inline constexpr char kLoopRange[] = "Loop value must be between 1 to 9!!";
inline constexpr char kIntersected[] = "Invalid target frame or intersected loop!!";
inline constexpr char kNoLoop[] = "There is no loop setting in current frame!!";
inline constexpr char kTooManyFrames[] = "A message holds at most 65535 frames.";
inline constexpr char kTextsFull[] = "A frame holds at most 10 text objects.";
inline constexpr char kAskSave[] = "The current file has been changed. Do you want to save?";
inline constexpr char kAskDeleteFile[] = "Are you sure you want to delete the selected file?";
inline constexpr char kAskReplace[] =
    "Are you sure you want to replace the current frame with the selected file?";
inline constexpr char kAskDeleteFrame[] = "Are you sure you want to delete the current frame?";
inline constexpr char kLoadBitmapError[] = "Load Bitmap Error!";
} // namespace text

// How a picture larger than the sign is brought to the sign's size.
enum class FitMode { Ask, Crop, Stretch };

// True when the picture is larger than the sign in either direction.
bool needsFitting(QSize picture, QSize sign);
// The size question for a picture larger than the sign.
QString fitQuestion(QSize picture, QSize sign);
// Stretch to exactly the sign size, or crop to the top-left part that fits; a picture that
// fits is returned unchanged. The result is Format_RGB32.
QImage fitPicture(const QImage& picture, QSize sign, bool stretch);

// One frame as the editor holds it (TFrameControlData, raw picture, TFrameTextData).
struct EditorFrame {
    anx::FrameRecord record; // X, Y, W, H, loop count, functions, speed letter (0 = none)
    // Go-to target and background as 1-based frame numbers. They are kept whole here (the
    // file's bytes hold 1..255), so a number the file cannot carry is reported, not wrapped.
    int target = 0;
    int background = 0;
    QImage raw; // Format_RGB32, W x H, without the text objects; null for a travel frame
    QList<anx::TextObject> texts;

    bool isTravel() const { return record.isTravel(); }
};

// Fonts, margins and the rendering of text objects, with the VOR files read once and each
// rendered picture kept until its object changes (dragging only moves a kept picture).
class TextRenderer {
public:
    TextRenderer(QString fontFolder, fonts::VorMargins margins);
    const QString& fontFolder() const { return m_fontFolder; }
    const fonts::VorMargins& margins() const { return m_margins; }
    void setMargins(const fonts::VorMargins& margins);

    // The object's picture (its position plays no part); selected adds the white frame.
    QImage render(const anx::TextObject& object, bool selected = false);
    // The VOR font of a ".FNT" name, nullptr when it cannot be read.
    const fonts::VorFont* vorFont(const QString& name);
    // Characters of the object's content that its VOR font does not draw (no glyph, or a
    // blank glyph for a character that is not a blank). Empty for system fonts.
    QString missingCharacters(const anx::TextObject& object);

private:
    QString m_fontFolder;
    fonts::VorMargins m_margins;
    QHash<QString, std::shared_ptr<fonts::VorFont>> m_fonts; // null entry: unreadable
    QHash<QString, QImage> m_pictures;
};

// Result of an operation that may be refused with one of the editor's messages.
struct Outcome {
    bool ok = true;
    QString message; // the refusal's text; empty for a refusal that only beeps
    static Outcome refused(const QString& message = {}) { return {false, message}; }
};

// Text positions are kept on the players' screen: a position outside it cannot be played
// (a travel frame takes its text's position into 16-bit record fields).
inline constexpr int kLargestTextX = 511;
inline constexpr int kLargestTextY = 255;

class Editor {
    struct Doc;

public:
    explicit Editor(QSize sign = {100, 50});
    ~Editor();
    Editor(Editor&&) noexcept;
    Editor& operator=(Editor&&) noexcept;

    // --- the message
    QSize signSize() const { return m_sign; }
    void setSignSize(QSize sign) { m_sign = sign; }
    const QList<EditorFrame>& frames() const;
    int count() const { return int(frames().size()); }
    int current() const; // -1 when empty
    bool isEmpty() const { return frames().isEmpty(); }
    const EditorFrame* currentFrame() const;
    // For tests that set up odd documents; changes made through it are no undo step.
    EditorFrame* currentFrame();
    const QString& fileName() const { return m_fileName; }
    // The message was opened or saved under its name (a new one is "NONAME.ANX" unnamed).
    bool isNamed() const { return m_named; }
    // named false: where an unnamed message would go ("NONAME.ANX" in the source folder).
    void setFileName(const QString& name, bool named = true) {
        m_fileName = name;
        m_named = named;
    }
    // Differs from its file: the undo stack is away from its clean state, or the message
    // came back from a recovery file.
    bool modified() const;
    // false: the message is what its file holds (the undo stack's clean state).
    void setModified(bool modified);
    // After a save under path: named, unmodified, its corrections written.
    void markSaved(const QString& path);

    // New: an empty, unnamed message named name, not modified, nothing to undo.
    void newMessage(const QString& name);
    // Shows frame index (clamped). Only showing: no edit, no undo step.
    void setCurrent(int index);
    void next() { setCurrent(current() + 1); }
    void previous() { setCurrent(current() - 1); }

    // --- undo
    // One user action: every change made while the outermost Step is open is one undo
    // step. Steps nest; the inner ones are part of the outer. mergeKey >= 0 lets a step
    // merge into the step before it with the same key (typing into one text object).
    class Step {
    public:
        Step(Editor& editor, const QString& text, int mergeKey = -1);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        Doc* m_doc;
    };
    static constexpr int kUndoLimit = 100;
    QUndoStack& undoStack();
    // False when there is nothing to undo or redo, or a step is open (a drag).
    bool undo();
    bool redo();
    // What the last actions did beyond what was asked (references cleared, values brought
    // into range), one line each; taking them empties the list.
    QStringList takeNotes();
    void addNote(const QString& text) { note(text); }

    // --- inserting, replacing, deleting, moving
    // Inserts a picture frame after the current one: X = Y = 0, speed "C", markers 0. The
    // picture must already fit (fitPicture). Refused past 65535 frames.
    Outcome insertPicture(const QImage& picture, const QByteArray& functions = {},
                          std::uint8_t speed = 'C');
    // Inserts a black w x h frame (empty functions, no speed letter).
    Outcome insertBlank(int w, int h);
    // Inserts a travel frame with one text object made from proto (its content, font, size
    // and colours) at the text placement position; background as the travel rule says.
    Outcome insertTravel(const anx::TextObject& proto);
    // Inserts every frame of a message after the current one. Their go-to and background
    // numbers name the message's own frames, so they are shifted by the frames before them.
    Outcome insertMessage(const anx::Message& message);
    // Opens: the message replaces everything; first frame current; not modified. Text
    // positions outside the screen are brought onto it, and said so (takeNotes) and again
    // before the next save (checkMessage).
    void openMessage(const anx::Message& message, const QString& name);
    // Replaces the current frame's picture (not on a travel frame): X = Y = 0, W, H from it.
    Outcome replacePicture(const QImage& picture);
    // Deletes the current frame; the index stays or becomes the last frame.
    Outcome deleteCurrent();
    // Moves the current frame to 0-based position to; it stays current.
    Outcome moveCurrent(int to);
    // After inserting, deleting and moving frames, go-to and background numbers name the
    // same frames as before (a reference to a deleted frame is cleared), and loop counts
    // lie only between a go-to and its target (a loop that no longer fits is cleared).

    // --- markers
    // Go-To-Loop "Set" with the texts typed in the dialog.
    Outcome setGoto(const QString& target, const QString& loop);
    // Go-To-Loop "Clear".
    Outcome clearGoto();
    // Background "Use Current Frame" (use) or "Clear Background".
    void setBackground(bool use);
    // Functions dialog OK: function string (at most 10 characters) and speed letter.
    void setFunctions(const QString& functions, char speed);
    // Travel Speed dialog OK.
    void setTravelSpeed(char speed);

    // --- text objects of the current frame
    // Where a new object goes: below the selected one (same X, Y + its height) or (0, 0).
    QPoint newTextPosition(int selected, TextRenderer& renderer) const;
    // Adds an object to the current frame; refused (beep) on a frame holding 10 or with no
    // frame. Returns the new object's index in *index.
    Outcome addText(const anx::TextObject& object, int* index = nullptr);
    // TEXT: with an empty message a black frame of the sign size first; then a new object
    // from proto at the placement position.
    Outcome newText(const anx::TextObject& proto, int selected, TextRenderer& renderer,
                    int* index = nullptr);
    // Replaces object i's content, font, size and colours (position kept). Successive
    // changes of one object are one undo step.
    void updateText(int i, const anx::TextObject& object);
    // Moves object i to (x, y) in sign pixels: inside the sign (X, Y >= 0 and the object's
    // picture within the sign) except on a travel frame, where it stays on the screen.
    void moveText(int i, int x, int y, TextRenderer& renderer);
    // Moves the current frame's picture to (x, y), kept inside the sign.
    void movePicture(int x, int y);
    Outcome removeText(int i);
    void removeAllTexts();

    // --- captions
    QString gotoCaption(int index) const;
    QString backgroundCaption(int index) const;
    QString positionLabel() const;
    // "Travel(" letter ")" on a travel frame, a letter outside A..E showing as C; no
    // letter on any other frame.
    QString travelLabel(int index) const;
    // "Slowest".."Fastest" for A..E, empty otherwise.
    static QString speedName(std::uint8_t speed);

    // --- saving
    // The message as the files hold it: travel frames take the first text's position and
    // rendered picture; every other frame its raw picture with the texts drawn on it.
    anx::Message toMessage(TextRenderer& renderer) const;
    // The composed full-colour picture of a frame (what the ANX file shows).
    QImage composedPicture(int index, TextRenderer& renderer) const;
    // Things worth a warning before saving or previewing: frames outside 512 x 256,
    // characters missing from their VOR font, go-to and background numbers naming no frame
    // or above 255, values brought into range when the file was opened. Empty when there
    // is nothing to say.
    QStringList checkMessage(TextRenderer& renderer) const;

    // --- recovery
    // The whole message (frames, pictures, texts, current frame) as bytes, and back.
    // restoreState replaces the message, which is then modified with nothing to undo;
    // false (and nothing changed) for bytes that are not a saved state.
    QByteArray saveState() const;
    bool restoreState(const QByteArray& bytes);

private:
    Outcome insertFrames(QList<EditorFrame> frames, bool ownNumbers);
    void renumber(const std::vector<int>& map, const char* why);
    void normaliseLoops();
    void note(const QString& text);
    void restartStep();
    QList<EditorFrame>& edit(); // the frames, for a change inside a Step

    std::unique_ptr<Doc> d;
    QSize m_sign;
    QString m_fileName = QString::fromLatin1(kNoName);
    bool m_named = false;
};

// The position label's numbers as the frame list shows them, for the frame list box.
QStringList frameNumbers(int count);

} // namespace framix
