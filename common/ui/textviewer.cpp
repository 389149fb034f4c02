/*
 * Implements a read-only text window and the desktop-open helper that falls back to it. TextViewer
 * stacks an optional note label above a non-wrapping, fixed-font plain text edit. openFile reads
 * at most maxBytes, decodes them through IniFile::decode and marks a cut-off file. openWithDesktop
 * runs the opener as a child process. On a failed start, a crash or a nonzero exit it opens a
 * TextViewer with the reason as its note, and it reports that viewer, or nullptr on success, to
 * shown.
 */
#include "common/ui/textviewer.h"

#include "common/settings/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QVBoxLayout>

namespace ui {

TextViewer::TextViewer(QWidget* parent)
    : QWidget(parent), m_note(new QLabel(this)), m_edit(new QPlainTextEdit(this)) {
    m_note->setWordWrap(true);
    m_note->setMargin(6);
    m_note->hide();
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_note);
    layout->addWidget(m_edit);
    resize(640, 480);
}

void TextViewer::setNote(const QString& note) {
    m_note->setText(note);
    // An empty note hides the label, so no blank strip takes space above the text.
    m_note->setVisible(!note.isEmpty());
}

QString TextViewer::note() const {
    return m_note->text();
}

bool TextViewer::openFile(const QString& path, qint64 maxBytes) {
    // The title is set before opening, so even a failed open shows which file was asked for.
    setWindowTitle(QFileInfo(path).fileName());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_edit->setPlainText(QStringLiteral("Cannot open %1: %2").arg(path, f.errorString()));
        return false;
    }
    // Reading at most maxBytes bounds memory, and atEnd afterwards tells whether bytes were left.
    // A 20 MiB file with the 16 MiB default gets the trailing note.
    const QByteArray bytes = f.read(maxBytes);
    QString text = settings::IniFile::decode(bytes);
    text.replace(QChar(0), QChar(u' ')); // a binary file must not cut the view short
    if (!f.atEnd())
        text += QStringLiteral("\n[... only the first %1 bytes are shown]").arg(maxBytes);
    m_edit->setPlainText(text);
    return true;
}

QString TextViewer::text() const {
    return m_edit->toPlainText();
}

namespace {

// What the exit codes of xdg-open, the desktop's opener, mean.
QString openerFailure(int exitCode) {
    // Codes not listed, including 0, give an empty meaning, so the caller appends no explanation.
    switch (exitCode) {
    case 1:
        return QStringLiteral("it was called wrongly");
    case 2:
        return QStringLiteral("the file was not found");
    case 3:
        return QStringLiteral("no program to show the file was found");
    case 4:
        return QStringLiteral("the program for the file failed");
    default:
        return QString();
    }
}

} // namespace

void openWithDesktop(const QString& path, QWidget* parent, const QString& opener,
                     std::function<void(TextViewer*)> shown) {
    const QString program = opener.isEmpty() ? QStringLiteral("xdg-open") : opener;
    const QPointer<QWidget> owner(parent);
    // The parent is held through a QPointer. If the parent window is gone by the time the process
    // reports, the viewer is made without a parent rather than with a dangling one.
    auto fallBack = [path, owner, shown](const QString& why) {
        auto* viewer = new TextViewer(owner);
        // Qt::Window makes the viewer its own top-level window even though it has a parent.
        viewer->setWindowFlag(Qt::Window);
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        viewer->openFile(path);
        viewer->setNote(why + QStringLiteral(" It is shown here instead."));
        viewer->show();
        if (shown)
            shown(viewer);
    };
    // The opener's exit tells whether the desktop found a program for the file; started
    // detached nobody would hear that it did not. Its output goes where ours goes, so that
    // a program it leaves running holds no pipe of ours.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, program, fallBack](QProcess::ProcessError error) {
                         // Only a failed start gets its fallback here. A crash still ends in
                         // finished, which handles it, so handling both here would open two
                         // viewers.
                         if (error != QProcess::FailedToStart)
                             return;
                         fallBack(QStringLiteral("The desktop's viewer could not be started "
                                                 "(%1: %2).")
                                      .arg(program, process->errorString()));
                         // The process is deleted on each ending path: here after a failed start,
                         // in the finished handler otherwise.
                         process->deleteLater();
                     });
    QObject::connect(
        process, &QProcess::finished, process,
        [process, program, fallBack, shown](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            if (status == QProcess::NormalExit && exitCode == 0) {
                if (shown)
                    shown(nullptr);
                return;
            }
            QString why =
                status == QProcess::CrashExit
                    ? QStringLiteral("%1 stopped unexpectedly").arg(program)
                    : QStringLiteral("%1 ended with exit code %2").arg(program).arg(exitCode);
            // The file name is compared, so a full path to xdg-open also gets the meanings. For
            // example, exit 3 reads "ended with exit code 3: no program to show the file was
            // found".
            const QString meaning = QFileInfo(program).fileName() == QLatin1String("xdg-open")
                                        ? openerFailure(exitCode)
                                        : QString();
            // After a crash the exit code means nothing, so no meaning is appended.
            if (status == QProcess::NormalExit && !meaning.isEmpty())
                why += QStringLiteral(": ") + meaning;
            fallBack(QStringLiteral("The desktop did not show the file (%1).").arg(why));
        });
    // The absolute path is passed so that the opener's working directory does not matter.
    process->start(program, {QFileInfo(path).absoluteFilePath()});
}

} // namespace ui
