#pragma once
// A small read-only text window that stands in for the desktop's text editor, and the
// helper that opens a file with the desktop's handler and falls back to it.
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;

namespace ui {

// Read-only viewer of one text file (shown in Windows-1252, as the suite writes text).
class TextViewer : public QWidget {
    Q_OBJECT
public:
    explicit TextViewer(QWidget* parent = nullptr);
    // Loads path; false (and the reason in the window) when it cannot be read. Files
    // larger than maxBytes show their first maxBytes bytes and say so.
    bool openFile(const QString& path, qint64 maxBytes = 16 * 1024 * 1024);
    QString text() const;
    // A line above the text saying why the file is shown here; empty hides it.
    void setNote(const QString& note);
    QString note() const;

private:
    QLabel* m_note;
    QPlainTextEdit* m_edit;
};

// Opens path with the desktop's handler: opener ("xdg-open" when empty) is started with
// the file. When it cannot be started, or ends with a failure (the desktop found nothing to
// show the file with), the file is shown in a new TextViewer (deleted on close) with a note
// saying why. shown, when given, hears the outcome once the opener has ended: that viewer,
// or nullptr when the desktop took the file.
void openWithDesktop(const QString& path, QWidget* parent = nullptr,
                     const QString& opener = QString(),
                     std::function<void(TextViewer*)> shown = {});

} // namespace ui
