/*
 * Runs the graphics editor from a text script, one command per line, against a Session. runScript
 * reads the lines, skips blank and "#" lines, and splits off the command word. It hands the words
 * and the untouched remainder to Runner::run, which dispatches on the lowercased command. Every
 * problem, including any warning the editor raises through its host during a command, is thrown as
 * a ScriptError. runScript reports the first one with its line number and returns 1, or returns 0
 * after the last line.
 */
#include "pixlet/core/script.h"

#include "common/fonts/textrender.h"
#include "common/signtext/codepage.h"
#include "pixlet/core/files.h"
#include "pixlet/core/session.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace pixlet {

namespace {

// Carries the message of a failed command from anywhere inside run up to runScript.
struct ScriptError {
    QString text;
};

class Runner {
public:
    Runner(const QString& iniPath, const QString& colorDefPath, const QString& fontFolder)
        : m_session(iniPath, DefaultPalettes::load(colorDefPath), fontFolder),
          m_fontFolder(fontFolder) {
        m_session.applyColorKind();
        Editor::Host host;
        // Editor warnings are only recorded here; run turns a recorded warning into a failure once
        // the command has finished. Beeps are silent.
        host.warning = [this](const QString& text) {
            m_warning = text;
        };
        host.beep = [] {
        };
        m_session.editor().setHost(host);
    }

    QString correctionNotice() const {
        return settings::correctionNotice(m_session.settings().corrected);
    }

    void run(const QStringList& words, const QString& rest) {
        // Cleared first so that only warnings raised by this command count.
        m_warning.clear();
        const QString cmd = words.first().toLower();
        Editor& e = m_session.editor();
        if (cmd == QLatin1String("tool")) {
            // need counts the command word too, so need(words, 2) means one argument.
            need(words, 2);
            for (const ToolInfo& t : toolTable())
                if (t.scriptName == words[1].toLower()) {
                    if (!e.chooseTool(t.tool))
                        fail(QStringLiteral("the frame tools are off while zoomed"));
                    return;
                }
            fail(QStringLiteral("unknown tool \"%1\"").arg(words[1]));
        } else if (cmd == QLatin1String("pen")) {
            need(words, 2);
            if (!e.setPenWidth(number(words[1])))
                fail(QStringLiteral("pen widths are 1, 2, 4, 6 and 8"));
        } else if (cmd == QLatin1String("style")) {
            need(words, 2);
            const QString s = words[1].toLower();
            if (s == QLatin1String("nofill"))
                e.setFillStyle(FillStyle::NoFill);
            else if (s == QLatin1String("fill"))
                e.setFillStyle(FillStyle::Fill);
            else if (s == QLatin1String("noborder"))
                e.setFillStyle(FillStyle::NoBorder);
            else
                fail(QStringLiteral("styles are nofill, fill and noborder"));
        } else if (cmd == QLatin1String("fg") || cmd == QLatin1String("bg")) {
            need(words, 2);
            const QRgb c = colour(words[1]);
            // Both setters force the colour opaque.
            cmd == QLatin1String("fg") ? e.setForeground(c) : e.setBackground(c);
        } else if (cmd == QLatin1String("swatch")) {
            need(words, 2);
            // An optional third word picks the button; the default is left.
            if (!m_session.pressSwatch(number(words[1]), button(words, 2)))
                fail(QStringLiteral("no swatch %1 in this colour kind").arg(words[1]));
        } else if (cmd == QLatin1String("down") || cmd == QLatin1String("click")) {
            need(words, 3);
            const QPoint p(number(words[1]), number(words[2]));
            const MouseButton b = button(words, 3);
            // Points are view points, magnified while zoomed. click releases at the same point it
            // pressed; down leaves the button held for later move and up commands.
            e.press(p, b);
            if (cmd == QLatin1String("click"))
                e.release(p, b);
        } else if (cmd == QLatin1String("move") || cmd == QLatin1String("up")) {
            need(words, 3);
            const QPoint p(number(words[1]), number(words[2]));
            e.move(p);
            // up always releases the left button, whichever button was pressed.
            if (cmd == QLatin1String("up"))
                e.release(p, MouseButton::Left);
        } else if (cmd == QLatin1String("font")) {
            need(words, 2);
            // The whole remainder is parsed, so font names containing blanks survive.
            const fonts::ScriptFont font = fonts::parseScriptFont(rest, m_fontFolder);
            if (!font.error.isEmpty())
                fail(font.error);
            if (font.size && (*font.size < 1 || *font.size > 255))
                fail(QStringLiteral("font sizes are 1 to 255"));
            e.setTextFont(font.name);
            // Sizes are stored with at least two digits: 8 becomes "08" and 123 stays "123". No
            // size gives "08".
            e.setTextSize(font.size ? QString::asprintf("%.2d", *font.size) : QStringLiteral("08"));
        } else if (cmd == QLatin1String("stroke")) {
            need(words, 2);
            const int s = number(words[1]);
            if (s < 1 || s > 4)
                fail(QStringLiteral("strokes are 1 to 4"));
            e.setStroke(s);
        } else if (cmd == QLatin1String("space")) {
            need(words, 2);
            const int s = number(words[1]);
            if (s < 0 || s > 7)
                fail(QStringLiteral("spaces are 0 to 7"));
            e.setSpace(s);
        } else if (cmd == QLatin1String("type")) {
            if (!e.textShown())
                fail(QStringLiteral("no text editor is open (click with the text tool)"));
            // The text is encoded to Windows-1252 and typed byte by byte. A refusal with a warning
            // stops the script; a refusal without one lets the next character be tried.
            const QByteArray codes = signtext::encode(signtext::CodePage::Windows1252, rest);
            for (char ch : codes) {
                if (!e.typeChar(static_cast<unsigned char>(ch)) && !m_warning.isEmpty())
                    fail(m_warning);
                // Checked after each character, so the first character typed without a font ends
                // the script.
                if (e.textFont().isEmpty())
                    fail(QStringLiteral("no font selected"));
            }
        } else if (cmd == QLatin1String("key")) {
            need(words, 2);
            e.textKey(key(words[1]));
        } else if (cmd == QLatin1String("cut") || cmd == QLatin1String("copy")) {
            if (!e.cutCopyEnabled())
                fail(QStringLiteral("no marquee selection"));
            // The script's clipboard is this runner's own image, separate from any system
            // clipboard. cut also blackens the marquee interior.
            m_clipboard = cmd == QLatin1String("cut") ? e.cut() : e.copyMarquee();
        } else if (cmd == QLatin1String("paste")) {
            if (m_clipboard.isNull())
                fail(QStringLiteral("the clipboard holds no picture"));
            e.paste(m_clipboard);
        } else if (cmd == QLatin1String("undo")) {
            if (!e.undoEnabled())
                fail(QStringLiteral("nothing to undo"));
            e.undo();
        } else if (cmd == QLatin1String("redo")) {
            if (!e.redoEnabled())
                fail(QStringLiteral("nothing to redo"));
            e.redo();
        } else if (cmd == QLatin1String("new")) {
            e.newCanvas();
        } else if (cmd == QLatin1String("open")) {
            need(words, 2);
            QString error;
            // No elsewhere callback is passed, so a JPEG's bitmap can only go beside it. The
            // opened picture then floats as a paste.
            const QImage picture = openPicture(path(rest), &error);
            if (picture.isNull())
                fail(error);
            e.paste(picture);
        } else if (cmd == QLatin1String("load")) {
            need(words, 2);
            // stretch is taken only as a trailing word after a file name. "load a b.bmp stretch"
            // loads "a b.bmp" stretched, while "load stretch" loads a file named stretch.
            const bool stretch =
                words.last().toLower() == QLatin1String("stretch") && words.size() > 2;
            QString file = rest;
            if (stretch)
                file = rest.left(rest.lastIndexOf(QLatin1Char(' '))).trimmed();
            QString error;
            const QImage picture = readBitmap(path(file), &error);
            if (picture.isNull())
                fail(error);
            e.loadCanvas(picture, stretch);
        } else if (cmd == QLatin1String("save")) {
            if (!e.saveFrameShown())
                fail(QStringLiteral("no save frame is shown"));
            QString target;
            if (words.size() > 1) {
                // With a name, the whole remainder is the path. Without one, the next number after
                // the last saved name is used in the same folder; for example "/x/sign9.bmp" gives
                // "/x/sign10.bmp".
                target = path(rest);
            } else {
                const QString proposal = proposeName(m_session.lastSaved);
                if (proposal.isEmpty())
                    fail(QStringLiteral("no file name to propose"));
                target = QFileInfo(m_session.lastSaved)
                             .absoluteDir()
                             .filePath(proposal + QStringLiteral(".bmp"));
            }
            write(e.saveFrameImage(), target);
            // Reached only after a successful write, since write throws on failure.
            m_session.lastSaved = target;
        } else if (cmd == QLatin1String("savecanvas")) {
            need(words, 2);
            write(e.canvas(), path(rest));
            m_session.lastCanvas = path(rest);
        } else if (cmd == QLatin1String("kind")) {
            need(words, 2);
            QString error;
            const int k = number(words[1]);
            if (!validColorKind(k))
                fail(QStringLiteral("colour kinds are 0 to 3"));
            if (!m_session.changeKind(k, &error))
                fail(error);
            // The dialog model belongs to the old palette, so dropping it makes the next slot or
            // palette command rebuild it from the new one.
            m_dialog.reset();
        } else if (cmd == QLatin1String("slot")) {
            need(words, 3);
            // The dialog is fetched before the slot number is checked, so under kind 0 the missing
            // dialog is reported first.
            PaletteDialogModel& d = dialog();
            const int n = number(words[1]);
            if (n < 1 || n > kSlots)
                fail(QStringLiteral("slots are 1 to 16"));
            // The colour goes into the pick box and the slot then takes it, just as a slot press
            // after a screen pick would.
            d.setPick(colour(words[2]));
            d.pressSlot(n);
        } else if (cmd == QLatin1String("palette")) {
            need(words, 2);
            PaletteDialogModel& d = dialog();
            if (words[1].toLower() == QLatin1String("save")) {
                QString error;
                // save converts the slots to codes and turns Save off before the session stores
                // them.
                if (!m_session.savePalette(d.save(), &error))
                    fail(error);
            } else if (words[1].toLower() == QLatin1String("default")) {
                d.useDefault(m_session.defaults());
            } else {
                fail(QStringLiteral("palette save or palette default"));
            }
        } else {
            fail(QStringLiteral("unknown command \"%1\"").arg(words.first()));
        }
        if (!m_warning.isEmpty())
            fail(m_warning);
    }

private:
    [[noreturn]] static void fail(const QString& text) { throw ScriptError{text}; }

    static void need(const QStringList& words, int count) {
        // Example: "down 5" checked with need(words, 3) reports that "down" needs 2 argument(s).
        if (words.size() < count)
            fail(QStringLiteral("\"%1\" needs %2 argument(s)").arg(words.first()).arg(count - 1));
    }

    static int number(const QString& text) {
        const auto v = parseInteger(text);
        if (!v)
            fail(notAnInteger(text));
        return *v;
    }

    static QRgb colour(const QString& text) {
        const QColor c = QColor::fromString(text);
        // Only the seven-character #RRGGBB form is accepted, even though QColor also reads colour
        // names and other lengths.
        if (!text.startsWith(QLatin1Char('#')) || text.size() != 7 || !c.isValid())
            fail(QStringLiteral("colours are written #RRGGBB, not \"%1\"").arg(text));
        return c.rgb();
    }

    static MouseButton button(const QStringList& words, int at) {
        // A missing button word means the left button; "middle" is refused.
        if (words.size() <= at)
            return MouseButton::Left;
        if (words[at].toLower() == QLatin1String("right"))
            return MouseButton::Right;
        if (words[at].toLower() == QLatin1String("left"))
            return MouseButton::Left;
        fail(QStringLiteral("buttons are left and right"));
    }

    static BillEditor::Key key(const QString& name) {
        static const std::pair<const char*, BillEditor::Key> keys[] = {
            {"backspace", BillEditor::Key::Backspace},
            {"delete", BillEditor::Key::Delete},
            {"enter", BillEditor::Key::Enter},
            {"home", BillEditor::Key::Home},
            {"end", BillEditor::Key::End},
            {"left", BillEditor::Key::Left},
            {"right", BillEditor::Key::Right},
            {"up", BillEditor::Key::Up},
            {"down", BillEditor::Key::Down}};
        for (const auto& [n, k] : keys)
            if (name.toLower() == QLatin1String(n))
                return k;
        fail(QStringLiteral("unknown key \"%1\"").arg(name));
    }

    // Relative names resolve against the current working directory.
    static QString path(const QString& text) { return QFileInfo(text).absoluteFilePath(); }

    static void write(const QImage& image, const QString& target) {
        QString error;
        if (!writeBitmap(image, target, &error))
            fail(error);
    }

    PaletteDialogModel& dialog() {
        const int kind = m_session.settings().colorKind;
        if (!validColorKind(kind) || supportedCount(kind) == 0)
            fail(QStringLiteral("the colour kind %1 has no palette dialog").arg(kind));
        // Kept across commands so that slot presses add up until "palette save". It is rebuilt
        // from the session's current user palette only when absent or when it belongs to another
        // kind.
        if (!m_dialog || m_dialog->kind() != kind) {
            PaletteCodes codes{};
            for (int i = 0; i < kSlots; ++i)
                codes[std::size_t(i)] = m_session.settings().colors[std::size_t(i)];
            m_dialog.emplace(kind, codes);
        }
        return *m_dialog;
    }

    Session m_session;
    QString m_fontFolder;
    QImage m_clipboard;
    std::optional<PaletteDialogModel> m_dialog;
    QString m_warning;
};

} // namespace

int runScript(QTextStream& in, QTextStream& err, const QString& iniPath,
              const QString& colorDefPath, const QString& fontFolder) {
    Runner runner(iniPath, colorDefPath, fontFolder);
    const QString notice = runner.correctionNotice();
    // A corrected settings file is reported, but it does not stop the script.
    if (!notice.isEmpty())
        err << notice << Qt::endl;
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        const QString trimmed = line.trimmed();
        // A line whose first non-blank character is "#" is a comment. Colour arguments starting
        // with "#" are unaffected, because they never come first.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Text and file names keep their blanks: everything after the command word.
        const QString rest = trimmed.mid(words.first().size()).trimmed();
        try {
            runner.run(words, rest);
        } catch (const ScriptError& e) {
            // The first failing line ends the run, and later lines are not executed.
            err << "line " << lineNo << ": " << e.text << Qt::endl;
            return 1;
        }
    }
    return 0;
}

} // namespace pixlet
