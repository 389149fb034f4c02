#pragma once
// The launcher's pictures, drawn rather than shipped: the title strip shows the suite's name
// as lit dots of a sign, the button column stands on a dark matrix-like background.
#include <QPixmap>
#include <QSize>
#include <QString>

namespace gatex {

// The title strip: text in lit amber dots on unlit ones.
QPixmap titlePicture(const QSize& size, const QString& text);
// The background of the button column.
QPixmap backgroundPicture(const QSize& size);

} // namespace gatex
