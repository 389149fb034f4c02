/*
 * Builds a dialog for one score field's position, font type, text type, font, font colour and
 * button caption, and moves values between those controls and a signtext::ScoreDocField. load sets
 * every control from the field; store writes them back. Each of the two lists and the two radio
 * groups takes the field's integer as an index or button id. A value with no matching item leaves
 * that control without a choice, and store then keeps the field's old value instead of overwriting
 * it.
 */
#include "tallo/tsettxtform.h"

#include "common/ui/windowfit.h"
#include "tallo/formparts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Checks the button whose id is id, or unchecks every button when no button has that id. An
// exclusive group does not let its checked button be unchecked, so exclusivity is lifted while
// clearing and restored afterwards, which keeps user clicks one-of-many.
void checkId(QButtonGroup* g, int id) {
    if (QAbstractButton* b = g->button(id)) {
        b->setChecked(true);
        return;
    }
    // A value outside the list (from an edited file): nothing is checked.
    g->setExclusive(false);
    for (QAbstractButton* b : g->buttons())
        b->setChecked(false);
    g->setExclusive(true);
}

} // namespace

TSetTxtForm::TSetTxtForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetTxtForm"));
    setWindowTitle(QStringLiteral("Setup Text Parameters..."));

    seX = new QSpinBox(this);
    seX->setObjectName(QStringLiteral("seX"));
    // X and Y share the upper bound kScoreCoordinateMax; QSpinBox clamps a larger loaded value to
    // it.
    seX->setRange(0, signtext::kScoreCoordinateMax);
    seY = new QSpinBox(this);
    seY->setObjectName(QStringLiteral("seY"));
    seY->setRange(0, signtext::kScoreCoordinateMax);
    cbFontType = new QComboBox(this);
    cbFontType->setObjectName(QStringLiteral("cbFontType"));
    // The item order is the field's kind value, because store writes the current index straight
    // into kind. Reordering these items changes what existing kind values mean.
    cbFontType->addItems(
        {QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Wide")});
    cbTextType = new QComboBox(this);
    cbTextType->setObjectName(QStringLiteral("cbTextType"));
    // As with the font type, the item position is the textType value stored in the field.
    cbTextType->addItems({QStringLiteral("String"), QStringLiteral("Number"),
                          QStringLiteral("Show time"), QStringLiteral("Show date "),
                          QStringLiteral("Show date-time"), QStringLiteral("Celsius"),
                          QStringLiteral("Fahrenheit")});
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("X"), this), 0, 0);
    top->addWidget(seX, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Font Type"), this), 0, 2);
    top->addWidget(cbFontType, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Y"), this), 1, 0);
    top->addWidget(seY, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Text Type"), this), 1, 2);
    top->addWidget(cbTextType, 1, 3);

    // radioGroup sets rgFont through the pointer passed here. load and store use its button ids as
    // the field's font value.
    QGroupBox* font = tallo::radioGroup(
        QStringLiteral(" Font "),
        {QStringLiteral("CUR  5*7"), QStringLiteral("CUR  7*7"), QStringLiteral("XMI  8*16"),
         QStringLiteral("XMB  8*16"), QStringLiteral("PCB  8*16"), QStringLiteral("VOR  10*16"),
         QStringLiteral("CURI 12*16"), QStringLiteral("PCI  16*24"), QStringLiteral("PCB  16*24")},
        3, &rgFont, this);
    font->setObjectName(QStringLiteral("rgFont"));
    QGroupBox* colour =
        tallo::radioGroup(QStringLiteral(" Font Color "),
                          {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
                           QStringLiteral("Yellow"), QStringLiteral("White")},
                          1, &rgFontColor, this);
    colour->setObjectName(QStringLiteral("rgFontColor"));

    auto* captionBox = new QGroupBox(QStringLiteral(" Button Caption "), this);
    edBtCaption = new QLineEdit(captionBox);
    edBtCaption->setObjectName(QStringLiteral("edBtCaption"));
    auto* captionLayout = new QVBoxLayout(captionBox);
    captionLayout->addWidget(edBtCaption);

    // Closer set than the style would, so the two groups fit the dialog's 430 pixels.
    auto* middle = new QGridLayout;
    middle->setHorizontalSpacing(4);
    middle->addWidget(font, 0, 0);
    // The colour group spans both rows, so the font group and the caption box stack beside it.
    middle->addWidget(colour, 0, 1, 2, 1);
    middle->addWidget(captionBox, 1, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addWidget(
        new QLabel(QStringLiteral("Please use the \"Transmission\" program to setup"), this));
    layout->addWidget(new QLabel(QStringLiteral("Date and Time format."), this));
    layout->addStretch();
    layout->addLayout(tallo::okCancelRow(this));
    // The starting size is 430×400, or 530×490 when largeFontScreen reports a large-font screen.
    ui::fitWindow(this,
                  ui::largeFontScreen(ui::screenMetrics(this)) ? QSize(530, 490) : QSize(430, 400));
}

void TSetTxtForm::load(const signtext::ScoreDocField& f) {
    seX->setValue(f.x);
    seY->setValue(f.y);
    // An out-of-range kind gives index -1, which leaves the list blank. For example, kind 5
    // against three items shows no choice, and store then keeps 5.
    cbFontType->setCurrentIndex(f.kind >= 0 && f.kind < cbFontType->count() ? f.kind : -1);
    cbTextType->setCurrentIndex(f.textType >= 0 && f.textType < cbTextType->count() ? f.textType
                                                                                    : -1);
    // Font and colour are matched by button id, not by position in the group.
    checkId(rgFont, f.font);
    checkId(rgFontColor, f.colour);
    edBtCaption->setText(f.caption);
}

void TSetTxtForm::store(signtext::ScoreDocField& f) const {
    // Position and caption are always written back, unlike the lists and groups below.
    f.x = seX->value();
    f.y = seY->value();
    // A list left without a choice keeps the field's value.
    if (cbFontType->currentIndex() >= 0)
        f.kind = cbFontType->currentIndex();
    if (cbTextType->currentIndex() >= 0)
        f.textType = cbTextType->currentIndex();
    // checkedId is -1 after checkId cleared the group. An unknown font id therefore survives a
    // load followed by a store when the user picks nothing.
    if (rgFont->checkedId() >= 0)
        f.font = rgFont->checkedId();
    if (rgFontColor->checkedId() >= 0)
        f.colour = rgFontColor->checkedId();
    f.caption = edBtCaption->text();
}
