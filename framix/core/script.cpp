/*
 * Runs a text script of editor commands against one Editor, with no display. runScript reads
 * lines, skips blank lines and lines starting with '#', and hands the rest to a ScriptRunner. The
 * runner wraps each line in an undo step (except undo and redo) and dispatches on its first word
 * in runCommand. A command succeeds, fails with a usage error (code 2) for malformed arguments, or
 * fails with a refusal (code 1) carrying the editor's message, and the first failure ends the
 * script. Text and travel objects are copied from a prototype that the font and colours commands
 * change, so those commands must come before the texts they should affect.
 */
#include "framix/core/script.h"

#include "common/fonts/textrender.h"
#include "framix/core/editor.h"
#include "framix/core/operations.h"
#include "framix/core/panel.h"

#include <QColor>
#include <QDir>
#include <QRegularExpression>

#include <optional>

namespace framix {

namespace {

// Exit codes runScript returns; 0 means every line ran.
constexpr int kRefused = 1;
constexpr int kUsage = 2;

// code is kRefused or kUsage; text is what runScript prints after the line number.
struct Failure {
    int code;
    QString text;
};

// Parses the whole string as a base-10 int: "12" gives 12, while "12a" or "" gives nullopt because
// toInt reports failure.
std::optional<int> number(const QString& s) {
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Holds the editor, renderer and text prototype for one run; it keeps references to the settings
// and both streams, so those must outlive it.
class ScriptRunner {
public:
    // The editor starts at the settings' sign size, and the prototype starts as white (0xFFFFFF)
    // on black at size 11 in the default font, or the desktop sans family when none is set.
    ScriptRunner(const ScriptSettings& s, QTextStream& out, QTextStream& err)
        : m_settings(s), m_out(out), m_err(err), m_editor(s.sign),
          m_renderer(s.fontFolder, s.margins) {
        m_proto.fontName = s.defaultFont.isEmpty() ? fonts::desktopSansFamily() : s.defaultFont;
        m_proto.fontSize = 11;
        m_proto.textColour = 0xFFFFFF;
        m_proto.backColour = 0;
    }

    // Runs one line as one undo step; nullopt when it succeeded. What the line did beyond
    // what it asked (references cleared, values brought into range) goes to the error
    // stream as notes.
    std::optional<Failure> run(const QString& line) {
        // The command runs inside the inner block, so the Step ends before the editor's notes are
        // collected below.
        std::optional<Failure> result;
        {
            const QString trimmed = line.trimmed();
            // Only a line reading exactly undo or redo gets no Step; every other line, failing
            // ones included, runs inside one labelled with its trimmed text.
            const bool history =
                trimmed == QLatin1String("undo") || trimmed == QLatin1String("redo");
            std::optional<Editor::Step> step;
            if (!history)
                step.emplace(m_editor, trimmed);
            result = runCommand(line);
        }
        // Notes are printed even when the command failed, so they come before runScript's failure
        // line.
        for (const QString& note : m_editor.takeNotes())
            m_err << "note: " << note << Qt::endl;
        return result;
    }

private:
    std::optional<Failure> runCommand(const QString& line);
    // A usage failure (exit 2) whose text is the command's expected form.
    std::optional<Failure> usage(const QString& text) { return Failure{kUsage, text}; }
    // Success gives nullopt; a refusal uses the outcome's own message, or the fallback when that
    // message is empty; the fallback may itself be empty.
    std::optional<Failure> refuse(const Outcome& o, const QString& fallback) {
        if (o.ok)
            return std::nullopt;
        return Failure{kRefused, o.message.isEmpty() ? fallback : o.message};
    }
    // Prints each of the editor's check messages as a warning without stopping; save and preview
    // call this before writing.
    void warn() {
        for (const QString& note : m_editor.checkMessage(m_renderer))
            m_err << "warning: " << note << Qt::endl;
    }
    // Relative names resolve against the process's current directory; absolute names stay as
    // given.
    QString path(const QString& name) const { return QDir::current().absoluteFilePath(name); }

    const ScriptSettings& m_settings;
    QTextStream& m_out;
    QTextStream& m_err;
    Editor m_editor;
    TextRenderer m_renderer;
    // The template each text and travel command copies; font and colours change it, and it is not
    // part of the undo history.
    anx::TextObject m_proto;
};

// Splits the trimmed line at its first space: "text 5 7 Hello  world" gives cmd "text", rest "5 7
// Hello  world", and args with its empty parts dropped. Commands that take free text (open, save,
// font, text, travel, bmp) read rest, so the spaces inside it survive.
std::optional<Failure> ScriptRunner::runCommand(const QString& line) {
    const QString trimmed = line.trimmed();
    const int blank = trimmed.indexOf(QLatin1Char(' '));
    const QString cmd = blank < 0 ? trimmed : trimmed.left(blank);
    const QString rest = blank < 0 ? QString() : trimmed.mid(blank + 1).trimmed();
    const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    // Both values must be integers 1..4096 and there must be exactly two; anything else, a third
    // argument included, is a usage error.
    if (cmd == QLatin1String("sign")) {
        const auto w = args.size() == 2 ? number(args[0]) : std::nullopt;
        const auto h = args.size() == 2 ? number(args[1]) : std::nullopt;
        if (!w || !h || *w < 1 || *h < 1 || *w > 4096 || *h > 4096)
            return usage(QStringLiteral("sign W H"));
        m_editor.setSignSize(QSize(*w, *h));
        return std::nullopt;
    }
    // Starts a new message named kNoName in the current directory.
    if (cmd == QLatin1String("new")) {
        m_editor.newMessage(path(QString::fromLatin1(kNoName)));
        return std::nullopt;
    }
    if (cmd == QLatin1String("open")) {
        if (rest.isEmpty())
            return usage(QStringLiteral("open FILE"));
        return refuse(openFile(m_editor, path(rest)), {});
    }
    // An empty message succeeds without writing. An unnamed message needs a FILE. Without a FILE,
    // the editor's own file name is the target. Warnings print before the file is written.
    if (cmd == QLatin1String("save")) {
        if (m_editor.isEmpty())
            return std::nullopt; // nothing to save, as Save does
        if (rest.isEmpty() && !m_editor.isNamed())
            return Failure{kRefused, QStringLiteral("The message has no name yet: save FILE.")};
        warn();
        const QString target = rest.isEmpty() ? m_editor.fileName() : path(rest);
        return refuse(saveFile(m_editor, m_renderer, target), {});
    }
    // Form: FILE, then an optional yes|no for stretching, then an optional pair N MS (capture
    // rate, interval). For example, "insert clip.avi yes 2 40" gives stretch true, rate 2 and
    // interval 40, while "insert pic.bmp" keeps stretch false, rate 1 and interval 100.
    if (cmd == QLatin1String("insert") || cmd == QLatin1String("replace")) {
        if (args.isEmpty())
            return usage(cmd + QStringLiteral(" FILE [yes|no] [N MS]"));
        ImportHooks hooks;
        bool stretch = false;
        // i indexes the optional arguments that follow FILE.
        int i = 1;
        if (i < args.size() && (args[i] == QLatin1String("yes") || args[i] == QLatin1String("no")))
            stretch = args[i++] == QLatin1String("yes");
        int rate = 1, interval = 100;
        if (i < args.size()) {
            const auto n = number(args[i]);
            const auto ms = i + 1 < args.size() ? number(args[i + 1]) : std::nullopt;
            // N and MS must both be integers and must be the last two arguments; otherwise this is
            // a usage error.
            if (!n || !ms || i + 2 != args.size())
                return usage(cmd + QStringLiteral(" FILE [yes|no] [N MS]"));
            int checkedMs = 0, checkedRate = 0;
            // The range checks are the ones the AVI Options dialog uses, and a failure here is a
            // refusal (exit 1), not a usage error. The interval goes first and the rate second;
            // the values the check writes out are not used further.
            const QString refusal =
                videoOptionsRefusal(args[i + 1], args[i], &checkedMs, &checkedRate);
            if (!refusal.isEmpty())
                return Failure{kRefused, refusal};
            rate = *n;
            interval = *ms;
        }
        // The hooks answer the importer's questions without asking anyone: a fixed stretch answer,
        // and the video options set to interval and rate. The lambda captures these by reference,
        // which holds because the import runs before this block returns.
        hooks.askStretch = [stretch](QSize, QSize) {
            return stretch;
        };
        hooks.videoOptions = [&](int, int& ms, int& n) {
            ms = interval;
            n = rate;
            return true;
        };
        hooks.videoStretch = m_settings.videoStretch;
        const QString file = path(args[0]);
        if (cmd == QLatin1String("insert"))
            return refuse(insertFromFile(m_editor, file, hooks),
                          QStringLiteral("Nothing to insert from this file."));
        return refuse(replaceFromFile(m_editor, file, hooks),
                      QStringLiteral("Replace takes a BMP or JPG file and a frame that is not "
                                     "a travel frame."));
    }
    // Defaults to the sign's size; given values must be a pair of integers 1..4096.
    if (cmd == QLatin1String("blank")) {
        int w = m_editor.signSize().width(), h = m_editor.signSize().height();
        if (!args.isEmpty()) {
            const auto aw = args.size() == 2 ? number(args[0]) : std::nullopt;
            const auto ah = args.size() == 2 ? number(args[1]) : std::nullopt;
            if (!aw || !ah || *aw < 1 || *ah < 1 || *aw > 4096 || *ah > 4096)
                return usage(QStringLiteral("blank [W H] (1..4096)"));
            w = *aw;
            h = *ah;
        }
        return refuse(m_editor.insertBlank(w, h), {});
    }
    // parseScriptFont reads the name and an optional size from rest, and its error is a refusal. A
    // size outside 1..255 is a usage error, and with no size the prototype keeps its present size.
    if (cmd == QLatin1String("font")) {
        if (args.isEmpty())
            return usage(QStringLiteral("font NAME [SIZE]"));
        const fonts::ScriptFont font = fonts::parseScriptFont(rest, m_settings.fontFolder);
        if (!font.error.isEmpty())
            return Failure{kRefused, font.error};
        if (font.size && (*font.size < 1 || *font.size > 255))
            return usage(QStringLiteral("font NAME [SIZE] (1..255)"));
        m_proto.fontName = font.name;
        if (font.size)
            m_proto.fontSize = *font.size;
        return std::nullopt;
    }
    // Both arguments must be colour names QColor accepts, such as #RRGGBB; they are converted with
    // toColorRef before being stored in the prototype.
    if (cmd == QLatin1String("colours") || cmd == QLatin1String("colors")) {
        const QColor text = args.size() == 2 ? QColor(args[0]) : QColor();
        const QColor back = args.size() == 2 ? QColor(args[1]) : QColor();
        if (!text.isValid() || !back.isValid())
            return usage(QStringLiteral("colours #RRGGBB #RRGGBB"));
        m_proto.textColour = fonts::toColorRef(text.rgb());
        m_proto.backColour = fonts::toColorRef(back.rgb());
        return std::nullopt;
    }
    if (cmd == QLatin1String("text")) {
        // X and Y are signed integers separated by whitespace, and the text follows after exactly
        // one whitespace character. "3 4" gives empty content, and "-2 0  hi" gives " hi" with one
        // leading space kept.
        static const QRegularExpression form(QStringLiteral("^(-?\\d+)\\s+(-?\\d+)(?:\\s(.*))?$"));
        const QRegularExpressionMatch m = form.match(rest);
        if (!m.hasMatch())
            return usage(QStringLiteral("text X Y TEXT"));
        if (const EditorFrame* f = m_editor.currentFrame(); f && f->isTravel())
            return Failure{kRefused, QStringLiteral("TEXT is not available on a travel frame.")};
        anx::TextObject t = m_proto;
        t.content = m.captured(3);
        int index = -1;
        // The object is created, with its position reported through index, and then moved to X Y,
        // all inside this line's undo step. A failure with no message becomes the texts-full text.
        if (auto o = m_editor.newText(t, -1, m_renderer, &index); !o.ok)
            return refuse(o, QString::fromLatin1(text::kTextsFull));
        m_editor.moveText(index, m.captured(1).toInt(), m.captured(2).toInt(), m_renderer);
        return std::nullopt;
    }
    // The whole of rest becomes the travel text, which may be empty.
    if (cmd == QLatin1String("travel")) {
        anx::TextObject t = m_proto;
        t.content = rest;
        return refuse(m_editor.insertTravel(t), {});
    }
    // Exactly one letter A..E. On a travel frame it sets the travel speed; otherwise it keeps the
    // frame's function codes and changes only the speed letter.
    if (cmd == QLatin1String("speed")) {
        if (rest.size() != 1 || rest.at(0) < QLatin1Char('A') || rest.at(0) > QLatin1Char('E'))
            return usage(QStringLiteral("speed A-E"));
        const EditorFrame* f = m_editor.currentFrame();
        if (!f)
            return Failure{kRefused, QStringLiteral("There is no frame.")};
        if (f->isTravel())
            m_editor.setTravelSpeed(rest.at(0).toLatin1());
        else
            m_editor.setFunctions(QString::fromLatin1(f->record.functions), rest.at(0).toLatin1());
        return std::nullopt;
    }
    // CODES may hold at most kMaxFunctionChars characters. The optional entry n in 1..5 becomes
    // the letter 'A'+n-1, so 3 gives 'C'; without it the frame's present speed entry is kept.
    if (cmd == QLatin1String("functions")) {
        if (args.isEmpty() || args.size() > 2)
            return usage(QStringLiteral("functions CODES [1-5]"));
        const EditorFrame* f = m_editor.currentFrame();
        if (!f)
            return Failure{kRefused, QStringLiteral("There is no frame.")};
        if (f->isTravel())
            return Failure{kRefused,
                           QStringLiteral("Functions are not available on a travel frame.")};
        if (args[0].size() > kMaxFunctionChars)
            return Failure{kRefused, QStringLiteral("A function string holds at most 10 "
                                                    "characters.")};
        int entry = speedEntry(f->record.speed);
        if (args.size() == 2) {
            const auto n = number(args[1]);
            if (!n || *n < 1 || *n > 5)
                return usage(QStringLiteral("functions CODES [1-5]"));
            entry = *n - 1;
        }
        m_editor.setFunctions(args[0], char('A' + entry));
        return std::nullopt;
    }
    // "goto clear" removes the go-to; otherwise exactly two values are passed to the editor, which
    // checks them.
    if (cmd == QLatin1String("goto")) {
        if (args.size() == 1 && args[0] == QLatin1String("clear"))
            return refuse(m_editor.clearGoto(), {});
        if (args.size() != 2)
            return usage(QStringLiteral("goto T L | goto clear"));
        return refuse(m_editor.setGoto(args[0], args[1]), {});
    }
    // Needs the argument set or clear and at least one frame.
    if (cmd == QLatin1String("background")) {
        if (args.size() != 1 ||
            (args[0] != QLatin1String("set") && args[0] != QLatin1String("clear")))
            return usage(QStringLiteral("background set|clear"));
        if (m_editor.isEmpty())
            return Failure{kRefused, QStringLiteral("There is no frame.")};
        m_editor.setBackground(args[0] == QLatin1String("set"));
        return std::nullopt;
    }
    // N counts from 1 and setCurrent from 0, so "frame 1" selects index 0; an N outside 1..count
    // is refused.
    if (cmd == QLatin1String("frame")) {
        const auto n = args.size() == 1 ? number(args[0]) : std::nullopt;
        if (!n)
            return usage(QStringLiteral("frame N"));
        if (*n < 1 || *n > m_editor.count())
            return Failure{kRefused, QStringLiteral("There is no frame %1.").arg(*n)};
        m_editor.setCurrent(*n - 1);
        return std::nullopt;
    }
    // Uses the fallback text when the editor refuses without a message.
    if (cmd == QLatin1String("delete"))
        return refuse(m_editor.deleteCurrent(), QStringLiteral("There is no frame."));
    // Moves the current frame to the 1-based position N, checked against the frame count first.
    if (cmd == QLatin1String("move")) {
        const auto n = args.size() == 1 ? number(args[0]) : std::nullopt;
        if (!n)
            return usage(QStringLiteral("move N"));
        if (m_editor.isEmpty())
            return Failure{kRefused, QStringLiteral("There is no frame.")};
        if (*n < 1 || *n > m_editor.count())
            return Failure{kRefused, QStringLiteral("There is no frame %1.").arg(*n)};
        return refuse(m_editor.moveCurrent(*n - 1), {});
    }
    // Takes no arguments. A false result from the editor becomes a refusal naming undo or redo.
    if (cmd == QLatin1String("undo") || cmd == QLatin1String("redo")) {
        if (!args.isEmpty())
            return usage(cmd);
        const bool undo = cmd == QLatin1String("undo");
        if (!(undo ? m_editor.undo() : m_editor.redo()))
            return Failure{kRefused, undo ? QStringLiteral("There is nothing to undo.")
                                          : QStringLiteral("There is nothing to redo.")};
        return std::nullopt;
    }
    if (cmd == QLatin1String("bmp")) {
        if (rest.isEmpty())
            return usage(QStringLiteral("bmp FILE"));
        return refuse(saveBitmap(m_editor, m_renderer, path(rest)),
                      QStringLiteral("There is no frame."));
    }
    // An empty message succeeds without writing. Otherwise it writes into the work folder and, on
    // success, prints the command line for playing the preview on the output stream.
    if (cmd == QLatin1String("preview")) {
        if (m_editor.isEmpty())
            return std::nullopt; // nothing to play, as RUN PREVIEW does
        warn();
        if (auto f = refuse(writePreview(m_editor, m_renderer, m_settings.workFolder), {}))
            return f;
        m_out << previewCommandLine(m_editor.signSize()) << Qt::endl;
        return std::nullopt;
    }
    // Any other first word is a usage error such as: unknown command "foo".
    return usage(QStringLiteral("unknown command \"%1\"").arg(cmd));
}

} // namespace

// Line numbers count every line read, skipped ones included, so a reported number matches the
// script file. The first failure returns its code and leaves the remaining lines unread.
int runScript(QTextStream& in, const ScriptSettings& settings, QTextStream& out, QTextStream& err) {
    ScriptRunner runner(settings, out, err);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        // A line whose first non-blank character is '#' is a comment.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (const auto failure = runner.run(line)) {
            err << "line " << lineNumber << ": " << failure->text << Qt::endl;
            return failure->code;
        }
    }
    return 0;
}

} // namespace framix
