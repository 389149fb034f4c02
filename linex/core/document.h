#pragma once
// The message being edited, with its undo history: every change to the document is one step
// on a QUndoStack (typing in a line, a page added, deleted, renamed or moved, a frame's
// alignment, function and speed, a page's pause), and the modified flag follows the stack's
// clean state. Selecting a page is no edit.
#include "linex/core/message.h"

#include <QUndoStack>

#include <functional>

namespace linex {

// Steps kept; older ones are dropped, so the history's memory stays bounded (a step holds at
// most one page record).
inline constexpr int kUndoSteps = 200;

// A frame's cells as the page record keeps them.
struct LineStrings {
    QByteArray text;
    QByteArray font;
    QByteArray color;
    QByteArray kind;
    bool operator==(const LineStrings&) const = default;
};

// How a line edit came about. Typing that follows on from the previous typing in the same
// line is one step with it, as are runs of Delete and of Backspace; anything else (a cut, a
// paste, typing over a selection) is a step of its own.
enum class LineEditKind { Type, Delete, Backspace, Other };

// A frame's alignment ("L", "C", "R"), function and speed.
struct FrameCodes {
    QByteArray align = "L";
    int func = 0;
    int speed = 3;
    bool operator==(const FrameCodes&) const = default;
};

// Where an undo or redo leaves the editor: the page it changed (made current) and, for a line
// edit, the frame (from 1) and the caret in it (0: none).
struct EditPlace {
    int page = -1;
    int frame = 0;
    int caret = 0;
};

class MessageDocument {
public:
    MessageDocument();
    ~MessageDocument();
    MessageDocument(const MessageDocument&) = delete;
    MessageDocument& operator=(const MessageDocument&) = delete;

    const Message& message() const { return m_msg; }
    QUndoStack& undoStack() { return m_stack; }

    // Called after an undo or redo has changed the message, to show the place.
    std::function<void(const EditPlace&)> onUndoRedo;
    // Called when the modified flag changes.
    std::function<void(bool modified)> onModifiedChanged;

    // A new message of one page, or an opened one (pages must not be empty): the history
    // starts afresh and the message is not modified, unless it is work that was never saved
    // (a recovered message), which stays modified until it is.
    void reset(const QString& fileName, const QString& firstPageName);
    void replace(QList<signtext::TPageData> pages, const QString& fileName, bool unsaved = false);
    // A message of no pages while New asks for the first one.
    void clear(const QString& fileName);
    void setFileName(const QString& fileName) { m_msg.fileName = fileName; }
    // Selects a page (no edit).
    void setCurrent(int page);
    // The message as it stands was saved: the modified flag clears until the next edit (or
    // an undo past this point).
    void markSaved();

    // Edits, each applied at once as one step (or merged into the last, see LineEditKind).
    // frame counts from 1 and belongs to the current page.
    void editLine(int frame, const LineStrings& before, int caretBefore, const LineStrings& after,
                  int caretAfter, LineEditKind kind);
    // A new page (pause 5, empty frames) after the current one; false when the message is
    // full.
    bool addPage(const QString& name);
    // Removes the current page when there are two or more.
    bool deletePage();
    void renamePage(int index, const QString& name);
    // Moves a page to position to; false when either is outside the list or they are equal.
    bool movePage(int from, int to);
    void setFrameCodes(int frame, const FrameCodes& codes);
    void setPause(std::int32_t pause);

    // The frame's codes and cells on a page (frame from 1).
    static FrameCodes frameCodes(const signtext::TPageData& page, int frame);
    static LineStrings lineStrings(const signtext::TPageData& page, int frame);

private:
    friend class DocumentCommand;
    void push(QUndoCommand* command);
    void changed(const EditPlace& place);
    void syncModified();

    Message m_msg;
    QUndoStack m_stack;
    bool m_pushing = false;
};

} // namespace linex
