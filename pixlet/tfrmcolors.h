#pragma once
// "Color Pallet": every colour the kind supports, the sixteen palette palSlots, and the
// buttons that store the palette or take a colour for drawing.
#include "pixlet/core/palette.h"

#include <QDialog>
#include <QList>

#include <functional>

class QPushButton;
class QWidget;

namespace ui {
class Prompter;
}

namespace pixlet {

class Swatch;

class TfrmColors : public QDialog {
    Q_OBJECT
public:
    // What the dialog does to the main window: store a palette (true when written), set
    // the foreground or background colour.
    struct Actions {
        std::function<bool(const PaletteCodes&)> save;
        std::function<void(QRgb)> foreground;
        std::function<void(QRgb)> background;
    };
    TfrmColors(int kind, const PaletteCodes& palette, const DefaultPalettes& defaults,
               ui::Prompter& prompter, Actions actions, QWidget* parent = nullptr);

    const PaletteDialogModel& model() const { return m_model; }

    QWidget* palColors;
    QList<Swatch*> supported;
    Swatch* palTemp;
    QList<Swatch*> palSlots; // s1..s16
    QPushButton* btForeground;
    QPushButton* btBackground;
    QPushButton* btClose;
    QPushButton* btSave;
    QPushButton* btDefault;

private:
    void showModel();

    PaletteDialogModel m_model;
    const DefaultPalettes& m_defaults;
    ui::Prompter& m_prompter;
    Actions m_actions;
};

} // namespace pixlet
