#include "common/ui/dialogparts.h"

#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace ui {

QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton** ok, QPushButton** cancel,
                         std::function<void()> onOk) {
    *ok = new QPushButton(QStringLiteral("OK"));
    (*ok)->setDefault(true);
    *cancel = new QPushButton(QStringLiteral("Cancel"));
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
    f.setFamilies({QStringLiteral("Courier New"),
                   QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    return f;
}

void placeMainWindow(QWidget* window, const QSize& size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const bool small = screen->geometry().width() <= 640 ||
                       (screen->geometry().width() <= 800 && screen->logicalDotsPerInch() >= 120);
    if (small || avail.width() <= 800) {
        window->setGeometry(avail);
        window->setWindowState(Qt::WindowMaximized);
        return;
    }
    const QSize fitted = size.boundedTo(avail.size());
    window->resize(fitted);
    window->move(avail.x() + (avail.width() - fitted.width()) / 2,
                 avail.y() + (avail.height() - fitted.height()) / 2 - 15);
}

} // namespace ui
