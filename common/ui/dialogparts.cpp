/*
 * Builders of the widgets and layouts the console dialogs share; each creates new objects without
 * a parent, and they are owned by whatever layout or widget the caller puts them into. The
 * out-parameters hand the created buttons back so callers can connect and enable them. glyphButton
 * picks its icon through suiteIcon, then the theme, then the style. showListingIn and
 * warnSignNameClash pass the work to signlink and platform helpers and only fill or warn through
 * the widgets and Prompter given.
 */
#include "common/ui/dialogparts.h"

#include "common/link/signlisting.h"
#include "common/platform/paths.h"
#include "common/ui/prompter.h"
#include "common/ui/windowfit.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

namespace ui {

QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancel,
                         std::function<void()> onOk) {
    *ok = new QPushButton(QStringLiteral("OK"));
    (*ok)->setDefault(true);
    *cancel = new QPushButton(QStringLiteral("Cancel"));
    // The dialog is the connection's context, so the handler is disconnected when the dialog is
    // destroyed.
    if (onOk)
        QObject::connect(*ok, &QPushButton::clicked, dialog, std::move(onOk));
    else
        QObject::connect(*ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}

QFont listingFont() {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    // Family fallback list: "Courier New" where installed, else the system's fixed-pitch family.
    f.setFamilies({QStringLiteral("Courier New"),
                   QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    return f;
}

void placeMainWindow(QWidget* window, const QSize& size) {
    fitWindow(window, size, Placement::CentredRaised);
    // Maximised after fitWindow has set the geometry, so restoring the window returns to the
    // fitted, centred size.
    if (maximisingScreen(screenMetrics(window)))
        window->setWindowState(Qt::WindowMaximized);
}

QHBoxLayout* consoleTopPanel(const QString& label, QWidget* selector, QPushButton** dial,
                             QPushButton** hangUp, QPushButton** close) {
    *dial = new QPushButton(QStringLiteral("Dial"));
    *hangUp = new QPushButton(QStringLiteral("Hang Up"));
    *close = new QPushButton(QStringLiteral("Close"));
    (*close)->setToolTip(QStringLiteral("Close System"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(label));
    top->addWidget(selector);
    top->addSpacing(12);
    top->addWidget(*dial);
    top->addWidget(*hangUp);
    top->addStretch();
    top->addWidget(*close);
    return top;
}

QIcon suiteIcon(const QString& name) {
    // Looked up in the compiled-in resources, for example name "get" gives
    // ":/signsuite/icons/get.svg".
    const QString path = QStringLiteral(":/signsuite/icons/%1.svg").arg(name);
    if (!QFile::exists(path))
        return QIcon();
    QIcon icon(path);
    // Without Qt's SVG icon engine the file gives no picture: the caller falls back then.
    return icon.pixmap(QSize(20, 20)).isNull() ? QIcon() : icon;
}

QToolButton* glyphButton(const QString& text, const QString& hint, const char* themeIcon,
                         int fallbackPixmap) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    // The button text in lower case names the suite icon, so "Send" looks for "send.svg".
    b->setIcon(suiteIcon(text.toLower()));
    if (b->icon().isNull())
        b->setIcon(QIcon::fromTheme(QLatin1String(themeIcon),
                                    QApplication::style()->standardIcon(
                                        static_cast<QStyle::StandardPixmap>(fallbackPixmap))));
    b->setIconSize(QSize(20, 20));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

QLabel* freeSpaceLabel() {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long free-space text wraps rather than widening the window beyond a small screen
    // or being cut: the file count and the free space both stay in view.
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label->setMinimumWidth(120);
    label->setToolTip(QStringLiteral("Sign's disk free space"));
    return label;
}

void showListingIn(QListWidget* list, QLabel* freeSpace, const QString& path, bool debugMode) {
    list->clear();
    const std::optional<signlink::SignListing> listing = signlink::readSignListing(path, debugMode);
    // With no listing, the list stays empty and the free-space label keeps whatever text it had.
    if (!listing)
        return;
    list->addItems(listing->entries);
    freeSpace->setText(listing->freeSpaceText);
}

bool warnSignNameClash(Prompter& prompter, QWidget* parent, const QString& caption,
                       const QStringList& paths) {
    const QList<platform::SignNameClash> clashes = platform::signNameClashes(paths);
    if (clashes.isEmpty())
        return false;
    // Only the first clash is named in the warning, however many were found.
    prompter.warning(parent, caption, platform::signNameClashMessage(clashes.first()));
    return true;
}

} // namespace ui
