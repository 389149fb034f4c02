/*
 * Builds the palette dialog around a PaletteDialogModel. Presses on supported swatches and palette
 * slots go to the model, and showModel mirrors every change back into the widgets. Save,
 * Foreground and Background hand the model's result to the caller's Actions callbacks, skipping
 * any that are empty. Foreground and Background then accept the dialog, while Close rejects it.
 * Default asks through the prompter before it resets the model.
 */
#include "pixlet/tfrmcolors.h"

#include "common/ui/prompter.h"
#include "pixlet/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pixlet {

TfrmColors::TfrmColors(int kind, const PaletteCodes& palette, const DefaultPalettes& defaults,
                       ui::Prompter& prompter, Actions actions, QWidget* parent)
    : QDialog(parent), m_model(kind, palette), m_defaults(defaults), m_prompter(prompter),
      m_actions(std::move(actions)) {
    setWindowTitle(QStringLiteral("Color Pallet"));
    setObjectName(QStringLiteral("TfrmColors"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("All Supported Colors:")));

    // Swatch i at (10 + 25 * (i mod n), 10 + 25 * (i div n)).
    palColors = new QWidget;
    const int n = supportedColumns(kind);
    const int count = supportedCount(kind);
    // For example, with n = 8 and 20 colours, this gives 3 rows and an area of 210 x 85, and
    // swatch 9 sits at (35, 35).
    const int rows = (count + n - 1) / n;
    palColors->setFixedSize(10 + 25 * n, 10 + 25 * rows);
    for (int i = 0; i < count; ++i) {
        auto* s = new Swatch(palColors);
        s->move(10 + 25 * (i % n), 10 + 25 * (i / n));
        s->setColour(QColor::fromRgb(codeToColor(kind, supportedCode(kind, i))));
        s->setToolTip(QString::number(supportedCode(kind, i)));
        // i is captured by value, so each swatch reports its own index into the supported colours.
        connect(s, &Swatch::pressed, this, [this, i] {
            m_model.pickSupported(i);
            showModel();
        });
        supported << s;
    }
    layout->addWidget(palColors);

    auto* row = new QHBoxLayout;
    palTemp = new Swatch(nullptr, QSize(40, 40));
    row->addWidget(palTemp);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Pallet:")));
    auto* grid = new QGridLayout;
    for (int i = 1; i <= kSlots; ++i) {
        auto* s = new Swatch;
        s->setObjectName(QStringLiteral("s%1").arg(i));
        // The slots fill two rows column by column: slot 1 at row 0 column 0, slot 2 below it,
        // slot 3 at row 0 column 1, and so on up to slot 16 at row 1 column 7.
        grid->addWidget(s, (i - 1) % 2, (i - 1) / 2);
        connect(s, &Swatch::pressed, this, [this, i] {
            m_model.pressSlot(i);
            showModel();
        });
        palSlots << s;
    }
    row->addLayout(grid);
    row->addStretch();
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    btForeground = new QPushButton(QStringLiteral("Foreground"));
    btBackground = new QPushButton(QStringLiteral("BackGround"));
    btClose = new QPushButton(QStringLiteral("Close"));
    btSave = new QPushButton(QStringLiteral("Save"));
    btDefault = new QPushButton(QStringLiteral("Default"));
    for (QPushButton* b : {btForeground, btBackground, btClose, btSave, btDefault}) {
        // With auto-default off, none of these buttons becomes the default that Enter presses in
        // the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(btSave, &QPushButton::clicked, this, [this] {
        // The model's codes go to the callback, and the callback's bool result is ignored. The
        // refresh afterwards updates Save's enabled state.
        const PaletteCodes codes = m_model.save();
        if (m_actions.save)
            m_actions.save(codes);
        showModel();
    });
    connect(btDefault, &QPushButton::clicked, this, [this] {
        if (m_prompter.message(this, QStringLiteral("Pixlet"),
                               QStringLiteral("Sure to use the default color pallet of system?"),
                               ui::Icon::Information,
                               ui::Button::Yes | ui::Button::No) == ui::Button::Yes) {
            m_model.useDefault(m_defaults);
            showModel();
        }
    });
    connect(btForeground, &QPushButton::clicked, this, [this] {
        if (m_actions.foreground)
            m_actions.foreground(m_model.pick());
        // The dialog is accepted even when no callback is set.
        accept();
    });
    connect(btBackground, &QPushButton::clicked, this, [this] {
        if (m_actions.background)
            m_actions.background(m_model.pick());
        accept();
    });
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    showModel();
}

void TfrmColors::showModel() {
    palTemp->setColour(QColor::fromRgb(m_model.pick()));
    // palSlots is 0-based, while the model's slot numbers run from 1 to 16.
    for (int i = 0; i < kSlots; ++i)
        palSlots[i]->setColour(QColor::fromRgb(m_model.slot(i + 1)));
    btSave->setEnabled(m_model.saveEnabled());
}

} // namespace pixlet
