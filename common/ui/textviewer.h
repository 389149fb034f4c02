#pragma once
// A small read-only text window that stands in for the desktop's text editor, and the
// helper that opens a file with the desktop's handler and falls back to it.
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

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

private:
    QPlainTextEdit* m_edit;
};

// Opens path with the desktop's handler (opener, QDesktopServices::openUrl by default);
// when that fails, shows it in a new TextViewer (deleted on close) and returns it.
// Returns nullptr when the desktop took the file.
TextViewer* openWithDesktop(const QString& path, QWidget* parent = nullptr,
                            const std::function<bool(const QUrl&)>& opener = {});

} // namespace ui
