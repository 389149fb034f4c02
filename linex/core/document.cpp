/*
 * Holds the message being edited and its undo history. Every change is a QUndoCommand that
 * MessageDocument pushes; its redo() and undo() write the pages directly and call show() with the
 * place to bring on screen. push() marks the redo that QUndoStack runs at once as the edit itself,
 * so onUndoRedo is called only for later undo and redo. The stack's clean state decides
 * m_msg.modified, and syncModified() tells onModifiedChanged only when that flips. The public
 * methods check their arguments and ignore edits that change nothing, so no empty step enters the
 * history.
 */
#include "linex/core/document.h"

#include <QUndoCommand>

namespace linex {

// A step of the document's history: it changes the message and says where.
class DocumentCommand : public QUndoCommand {
public:
    explicit DocumentCommand(MessageDocument& doc) : m_doc(doc) {}

protected:
    // Commands write m_msg directly, not through the document's public methods, so an undo or redo
    // pushes nothing new.
    QList<signtext::TPageData>& pages() { return m_doc.m_msg.pages; }
    // Makes the edited page current before the document reports the place.
    void show(const EditPlace& place) {
        m_doc.m_msg.current = place.page;
        m_doc.changed(place);
    }

private:
    MessageDocument& m_doc;
};

namespace {

// Only LineEdit returns an id; QUndoStack tries mergeWith only between commands with equal ids,
// and the other commands keep the default -1, which never merges, so the static_cast below sees
// only LineEdits.
enum CommandId { LineEditId = 1 };

class LineEdit : public DocumentCommand {
public:
    LineEdit(MessageDocument& doc, int page, int frame, LineStrings before, int caretBefore,
             LineStrings after, int caretAfter, LineEditKind kind)
        : DocumentCommand(doc), m_page(page), m_frame(frame), m_before(std::move(before)),
          m_after(std::move(after)), m_caretBefore(caretBefore), m_caretAfter(caretAfter),
          m_kind(kind) {
        setText(QStringLiteral("Typing"));
    }
    int id() const override { return LineEditId; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = static_cast<const LineEdit*>(other);
        // Merges only with an edit of the same kind on the same page and frame that starts where
        // this one left the caret. Example: "a" moves the caret from 1 to 2, then "b" from 2 to 3;
        // the merged step undoes both, back to caret 1. LineEditKind::Other never merges.
        if (m_kind == LineEditKind::Other || o->m_kind != m_kind || o->m_page != m_page ||
            o->m_frame != m_frame || o->m_caretBefore != m_caretAfter)
            return false;
        // This command's before state and caret are kept, so undo returns to the start of the
        // whole run.
        m_after = o->m_after;
        m_caretAfter = o->m_caretAfter;
        return true;
    }
    void redo() override { apply(m_after, m_caretAfter); }
    void undo() override { apply(m_before, m_caretBefore); }

private:
    void apply(const LineStrings& s, int caret) {
        signtext::TPageData& p = pages()[m_page];
        // Frames are 1-based; index 0 holds frame 1.
        const auto i = std::size_t(m_frame - 1);
        p.text[i] = s.text;
        p.font[i] = s.font;
        p.color[i] = s.color;
        p.kind[i] = s.kind;
        show({m_page, m_frame, caret});
    }

    int m_page;
    int m_frame;
    LineStrings m_before;
    LineStrings m_after;
    int m_caretBefore;
    int m_caretAfter;
    LineEditKind m_kind;
};

class SetFrameCodes : public DocumentCommand {
public:
    SetFrameCodes(MessageDocument& doc, int page, int frame, FrameCodes before, FrameCodes after)
        : DocumentCommand(doc), m_page(page), m_frame(frame), m_before(std::move(before)),
          m_after(std::move(after)) {
        setText(QStringLiteral("Frame Settings"));
    }
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }

private:
    void apply(const FrameCodes& c) {
        signtext::TPageData& p = pages()[m_page];
        const auto i = std::size_t(m_frame - 1);
        p.align[i] = c.align;
        p.func[i] = std::uint8_t(c.func);
        p.speed[i] = std::uint8_t(c.speed);
        show({m_page, m_frame, 0});
    }

    int m_page;
    int m_frame;
    FrameCodes m_before;
    FrameCodes m_after;
};

class SetPause : public DocumentCommand {
public:
    SetPause(MessageDocument& doc, int page, std::int32_t before, std::int32_t after)
        : DocumentCommand(doc), m_page(page), m_before(before), m_after(after) {
        setText(QStringLiteral("Pause"));
    }
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }

private:
    void apply(std::int32_t pause) {
        pages()[m_page].pause = pause;
        show({m_page, 0, 0});
    }

    int m_page;
    std::int32_t m_before;
    std::int32_t m_after;
};

// A page inserted at index (redo) or removed from it (undo); a deletion is the reverse.
class InsertPage : public DocumentCommand {
public:
    InsertPage(MessageDocument& doc, int index, signtext::TPageData page, int currentBefore,
               bool remove)
        : DocumentCommand(doc), m_index(index), m_page(std::move(page)),
          m_currentBefore(currentBefore), m_remove(remove) {
        setText(remove ? QStringLiteral("Delete Page") : QStringLiteral("Add Page"));
    }
    void redo() override { m_remove ? take() : put(); }
    void undo() override { m_remove ? put() : take(); }

private:
    void put() {
        // put() and take() reverse each other; m_page is held by value, so undoing a deletion
        // brings the page back as it was.
        pages().insert(m_index, m_page);
        show({m_index, 0, 0});
    }
    void take() {
        pages().removeAt(m_index);
        // An added page gives the selection back; a deleted one leaves it at its place.
        const int last = int(pages().size()) - 1;
        // Example: deleting the last of three pages (index 2) leaves last = 1, so page 1 becomes
        // current; undoing an add returns to the page current before, clamped, or to -1 when there
        // was none.
        show({m_remove ? std::min(m_index, last) : std::min(m_currentBefore, last), 0, 0});
    }

    int m_index;
    signtext::TPageData m_page;
    int m_currentBefore;
    bool m_remove;
};

class RenamePage : public DocumentCommand {
public:
    RenamePage(MessageDocument& doc, int index, QString before, QString after)
        : DocumentCommand(doc), m_index(index), m_before(std::move(before)),
          m_after(std::move(after)) {
        setText(QStringLiteral("Rename Page"));
    }
    void redo() override { apply(m_after); }
    void undo() override { apply(m_before); }

private:
    void apply(const QString& name) {
        pages()[m_index].name = name;
        show({m_index, 0, 0});
    }

    int m_index;
    QString m_before;
    QString m_after;
};

class MovePage : public DocumentCommand {
public:
    MovePage(MessageDocument& doc, int from, int to)
        : DocumentCommand(doc), m_from(from), m_to(to) {
        setText(QStringLiteral("Move Page"));
    }
    void redo() override {
        // QList::move leaves the item at index m_to, so moving from m_to back to m_from restores
        // the order.
        pages().move(m_from, m_to);
        show({m_to, 0, 0});
    }
    void undo() override {
        pages().move(m_to, m_from);
        show({m_from, 0, 0});
    }

private:
    int m_from;
    int m_to;
};

} // namespace

MessageDocument::MessageDocument() {
    m_stack.setUndoLimit(kUndoSteps);
    // Each change of the stack's clean state updates the modified flag; undoing back to the saved
    // step clears it.
    QObject::connect(&m_stack, &QUndoStack::cleanChanged, [this](bool) { syncModified(); });
}

MessageDocument::~MessageDocument() {
    // The stack's commands go first; nothing is told about it.
    onUndoRedo = {};
    onModifiedChanged = {};
    QObject::disconnect(&m_stack, nullptr, nullptr, nullptr);
}

void MessageDocument::syncModified() {
    const bool modified = !m_stack.isClean();
    // Reports only a flip, so the call after push() and the one from cleanChanged do not report
    // the same state twice.
    if (modified == m_msg.modified)
        return;
    m_msg.modified = modified;
    if (onModifiedChanged)
        onModifiedChanged(modified);
}

void MessageDocument::changed(const EditPlace& place) {
    // The edit just made is on screen already; an undo or redo has to be shown.
    if (!m_pushing && onUndoRedo)
        onUndoRedo(place);
}

void MessageDocument::push(QUndoCommand* command) {
    // QUndoStack::push runs the command's redo() at once, or merges it; the flag tells changed()
    // that this redo is the new edit, already on screen.
    m_pushing = true;
    m_stack.push(command);
    m_pushing = false;
    syncModified();
}

void MessageDocument::clear(const QString& fileName) {
    // The cleared stack is clean, so the message reads as unmodified, with no pages and no current
    // page.
    m_stack.clear();
    m_msg.pages.clear();
    m_msg.current = -1;
    m_msg.fileName = fileName;
    syncModified();
}

void MessageDocument::reset(const QString& fileName, const QString& firstPageName) {
    m_stack.clear();
    m_msg.reset(fileName, firstPageName);
    m_msg.modified = true; // told below
    // The cleared stack is clean, so this computes unmodified; forcing the flag to true above
    // makes it see a flip and always notify.
    syncModified();
}

void MessageDocument::replace(QList<signtext::TPageData> pages, const QString& fileName,
                              bool unsaved) {
    m_stack.clear();
    if (unsaved)
        m_stack.resetClean(); // no state of the history is the saved one
    m_msg.pages = std::move(pages);
    m_msg.current = m_msg.pages.isEmpty() ? -1 : 0;
    m_msg.fileName = fileName;
    syncModified();
}

void MessageDocument::setCurrent(int page) {
    // Pages out of range are ignored; changing the current page is not an edit and adds nothing to
    // the history.
    if (page >= 0 && page < m_msg.pages.size())
        m_msg.current = page;
}

void MessageDocument::markSaved() {
    m_stack.setClean();
    syncModified();
}

FrameCodes MessageDocument::frameCodes(const signtext::TPageData& page, int frame) {
    const auto i = std::size_t(frame - 1);
    return {page.align[i], page.func[i], page.speed[i]};
}

LineStrings MessageDocument::lineStrings(const signtext::TPageData& page, int frame) {
    const auto i = std::size_t(frame - 1);
    return {page.text[i], page.font[i], page.color[i], page.kind[i]};
}

void MessageDocument::editLine(int frame, const LineStrings& before, int caretBefore,
                               const LineStrings& after, int caretAfter, LineEditKind kind) {
    // Ignored with no current page, a frame outside 1..kMaxFrames, or no change.
    if (m_msg.current < 0 || frame < 1 || frame > signtext::kMaxFrames || before == after)
        return;
    push(new LineEdit(*this, m_msg.current, frame, before, caretBefore, after, caretAfter, kind));
}

bool MessageDocument::addPage(const QString& name) {
    if (m_msg.full())
        return false;
    signtext::TPageData page;
    page.name = name;
    // The new page goes after the current one, or first when there is none; the old current page
    // is kept so undo can return to it.
    push(new InsertPage(*this, m_msg.current < 0 ? 0 : m_msg.current + 1, std::move(page),
                        m_msg.current, false));
    return true;
}

bool MessageDocument::deletePage() {
    const int at = m_msg.current;
    // The last remaining page cannot be deleted.
    if (m_msg.pages.size() < 2 || at < 0 || at >= m_msg.pages.size())
        return false;
    // The command keeps a copy of the page so undo can put it back.
    push(new InsertPage(*this, at, m_msg.pages.at(at), at, true));
    return true;
}

void MessageDocument::renamePage(int index, const QString& name) {
    if (index < 0 || index >= m_msg.pages.size() || m_msg.pages.at(index).name == name)
        return;
    push(new RenamePage(*this, index, m_msg.pages.at(index).name, name));
}

bool MessageDocument::movePage(int from, int to) {
    const auto n = m_msg.pages.size();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return false;
    push(new MovePage(*this, from, to));
    return true;
}

void MessageDocument::setFrameCodes(int frame, const FrameCodes& codes) {
    if (m_msg.current < 0 || frame < 1 || frame > signtext::kMaxFrames)
        return;
    // The before state is read from the current page here, so callers pass only the new codes.
    const FrameCodes before = frameCodes(m_msg.pages.at(m_msg.current), frame);
    if (before == codes)
        return;
    push(new SetFrameCodes(*this, m_msg.current, frame, before, codes));
}

void MessageDocument::setPause(std::int32_t pause) {
    if (m_msg.current < 0 || m_msg.pages.at(m_msg.current).pause == pause)
        return;
    push(new SetPause(*this, m_msg.current, m_msg.pages.at(m_msg.current).pause, pause));
}

} // namespace linex
