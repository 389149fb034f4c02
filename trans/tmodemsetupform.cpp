/*
 * Edits the four modem settings in a fixed-size dialog. load copies them into two radio groups, a
 * spin box and a check box, and store copies them back. Each radio button's id equals the value
 * the setting holds.
 */
#include "trans/tmodemsetupform.h"

#include "common/settings/transini.h"
#include "common/ui/dialogparts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Button ids are the items' positions, so for volume 0 is Low and 2 is High, the same numbers the
// settings hold.
QGroupBox* radioGroup(const QString& title, const QStringList& items, QButtonGroup* buttons) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* rb = new QRadioButton(items[i]);
        buttons->addButton(rb, i);
        layout->addWidget(rb);
    }
    return box;
}

// An id with no button, such as a stored value of 5, leaves the group as it was.
void check(QButtonGroup* group, int id) {
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

} // namespace

TModemSetupForm::TModemSetupForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ModemSetupForm"));
    setWindowTitle(QStringLiteral("Modem Setup ..."));
    m_volume = new QButtonGroup(this);
    m_control = new QButtonGroup(this);
    rgSpeakerVol = radioGroup(
        QStringLiteral(" Speaker Volume "),
        {QStringLiteral("Low"), QStringLiteral("Middle"), QStringLiteral("High")}, m_volume);
    rgSpeakerCtrl =
        radioGroup(QStringLiteral(" Speaker Ctrl "),
                   {QStringLiteral("OFF"), QStringLiteral("Speaker off when MODEM on line"),
                    QStringLiteral("ON")},
                   m_control);
    CSpinEditModemTimeOut = new QSpinBox;
    // setValue clamps a stored connect time outside 1 to 255 to the nearer end, so 0 shows as 1.
    CSpinEditModemTimeOut->setRange(1, 255);
    cbChkDialTone = new QCheckBox(QStringLiteral("Check Dial Tone"));

    auto* groups = new QHBoxLayout;
    groups->addWidget(rgSpeakerVol);
    groups->addWidget(rgSpeakerCtrl);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("Maximum Connect Time (sec)")));
    timeRow->addWidget(CSpinEditModemTimeOut);
    timeRow->addStretch();
    QHBoxLayout* buttons = ui::okCancelRow(this, &btOk, &btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(timeRow);
    layout->addWidget(cbChkDialTone);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TModemSetupForm::load(const settings::TransSettings& s) {
    check(m_volume, s.modemVolume);
    check(m_control, s.modemSpeakerControl);
    CSpinEditModemTimeOut->setValue(s.modemConnectTime);
    cbChkDialTone->setChecked(s.checkDialTone);
    CSpinEditModemTimeOut->setFocus();
}

void TModemSetupForm::store(settings::TransSettings& s) const {
    // checkedId is -1 when no button is checked, as after load met a value with no button, and
    // then the stored setting is kept.
    if (m_volume->checkedId() >= 0)
        s.modemVolume = m_volume->checkedId();
    if (m_control->checkedId() >= 0)
        s.modemSpeakerControl = m_control->checkedId();
    s.modemConnectTime = CSpinEditModemTimeOut->value();
    s.checkDialTone = cbChkDialTone->isChecked();
}
