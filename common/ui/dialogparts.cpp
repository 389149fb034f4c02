#include "common/ui/dialogparts.h"

#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>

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

} // namespace ui
