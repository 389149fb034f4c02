#include "common/ui/textviewer.h"

#include "common/settings/inifile.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace ui {

TextViewer::TextViewer(QWidget* parent) : QWidget(parent), m_edit(new QPlainTextEdit(this)) {
    m_edit->setReadOnly(true);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    resize(640, 480);
}

bool TextViewer::openFile(const QString& path, qint64 maxBytes) {
    setWindowTitle(QFileInfo(path).fileName());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_edit->setPlainText(QStringLiteral("Cannot open %1: %2").arg(path, f.errorString()));
        return false;
    }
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

TextViewer* openWithDesktop(const QString& path, QWidget* parent,
                            const std::function<bool(const QUrl&)>& opener) {
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    const bool taken = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (taken)
        return nullptr;
    auto* viewer = new TextViewer(parent);
    viewer->setWindowFlag(Qt::Window);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->openFile(path);
    viewer->show();
    return viewer;
}

} // namespace ui
