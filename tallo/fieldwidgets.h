#pragma once
// The score editor's own widgets: the stretched preview picture with its layout outlines,
// and the up-down arrows of a Number field.
#include "tallo/core/preview.h"

#include <QWidget>

#include <functional>

class QLineEdit;

namespace tallo {

// The preview picture stretched to the widget's size (the zoomed size).
class PreviewView : public QWidget {
public:
    // picture must outlive the view.
    PreviewView(const QImage& picture, QWidget* parent);
    void setExtents(QList<FieldExtent> extents);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    const QImage& m_picture;
    QList<FieldExtent> m_extents;
};

// The up-down arrows of a Number field: step the number in the edit box by one (never below
// 0) and report the new text as typed.
class FieldStepper : public QWidget {
public:
    FieldStepper(QLineEdit* edit, std::function<void(const QString&)> changed, QWidget* parent);
};

} // namespace tallo
