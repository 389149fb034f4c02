#pragma once
// "Setup Text Parameters...": place, font, colour, kind, text type and button caption of one
// score field.
#include <QDialog>

#include "common/signtext/scoredoc.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;

class TSetTxtForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetTxtForm(QWidget* parent = nullptr);

    // Fills the controls from a field, and writes them back (the text is not touched).
    void load(const signtext::ScoreDocField& field);
    void store(signtext::ScoreDocField& field) const;

    QSpinBox* seX;
    QSpinBox* seY;
    QComboBox* cbFontType;
    QComboBox* cbTextType;
    QButtonGroup* rgFont;
    QButtonGroup* rgFontColor;
    QLineEdit* edBtCaption;
};
