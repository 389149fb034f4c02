#pragma once
// The score editor's own widgets: the stretched preview picture with its layout outlines,
// and the up-down arrows of a Number field.
#include "tallo/core/preview.h"

#include <QValidator>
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

// Refuses, where it is typed or pasted into its line edit (a button caption), a character a
// score file (Windows-1252) cannot keep.
class Windows1252Validator : public QValidator {
public:
    explicit Windows1252Validator(QLineEdit* edit);
    State validate(QString& input, int& pos) const override;
};

// The characters an edit from before to after brings in that a score file cannot keep; the
// ones before already held (an imported text) stay editable. Empty when the edit is taken.
QString refusedCharacters(const QString& before, const QString& after);

} // namespace tallo
