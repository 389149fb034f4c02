#pragma once
// "Size of Image": the loaded picture's size and whether to stretch it to the canvas.
#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace pixlet {

class TfrmImgSize : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImgSize(QSize pictureSize, QWidget* parent = nullptr);
    bool stretch() const;

    QLineEdit* edtW;
    QLineEdit* edtH;
    QCheckBox* chkStretch;
};

} // namespace pixlet
