#pragma once
// Colour kinds of the sign and the graphics editor's palette: colour codes (one byte in the
// sign's encoding) to screen colours and back, the default palettes of "ColorDef.INI", the
// swatches a kind shows and the "Color Pallet" dialog's rules.
#include <QRgb>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace pixlet {

inline constexpr int kSlots = 16;
inline constexpr int kKinds = 4;
using PaletteCodes = std::array<int, kSlots>;

// The "Color Kind" list of "Setup", kinds 0 to 3.
QString colorKindLabel(int kind);
bool validColorKind(int kind);

// code_to_color: kinds 0-2 read the code as RGB332, kind 3 as red and green of 4 bits each.
QRgb codeToColor(int kind, std::uint8_t code);
// color_to_code: the top bits of each component the kind keeps (kind 3 drops blue).
std::uint8_t colorToCode(int kind, QRgb colour);

// Swatches of the main window: 8 for kind 0, 16 otherwise.
int swatchCount(int kind);
// Colours the palette dialog offers: none for kind 0, 64 for kind 1 (codes 4 * i), 256.
int supportedCount(int kind);
std::uint8_t supportedCode(int kind, int index);
// Columns of the dialog's grid of supported colours: 8 for kind 1, 16 for kinds 2 and 3.
int supportedColumns(int kind);

// The default palette of every kind, as "ColorDef.INI" holds them.
struct DefaultPalettes {
    std::array<PaletteCodes, kKinds> kinds{};

    // Sections "Kind 0".."Kind 3", keys "Color 1".."Color 16", default 255; kind 0 takes
    // slots 1-8 only and its others count as 0. A missing file gives those defaults.
    static DefaultPalettes load(const QString& path);
    // "ColorDef.INI" of the program folder.
    static QString defaultPath();
};

// What apply_color_kind shows: the swatches with their colours, whether "&Color Pallet..."
// is offered, and the foreground (last swatch) and background (first swatch) colours.
struct KindView {
    int swatches = 16;
    bool palletEnabled = true;
    std::array<QRgb, kSlots> colours{};
    QRgb foreground = 0;
    QRgb background = 0;
};
// Nothing for a kind outside 0 to 3.
std::optional<KindView> applyColorKind(int kind, const PaletteCodes& palette);

// The "Color Pallet" dialog without its widgets.
class PaletteDialogModel {
public:
    // Opening: slots from the user palette, pick box black, "Save" off.
    PaletteDialogModel(int kind, const PaletteCodes& palette);

    int kind() const { return m_kind; }
    QRgb pick() const { return m_pick; }
    QRgb slot(int n) const { return m_slots[std::size_t(n - 1)]; } // n = 1..16
    bool saveEnabled() const { return m_saveEnabled; }

    // A supported-colour swatch pressed.
    void pickSupported(int index);
    // The pick box set to any colour (the script's way to pick from the screen).
    void setPick(QRgb colour) { m_pick = colour; }
    // A slot pressed: it takes the pick box colour and "Save" comes on.
    void pressSlot(int n);
    // "Default" answered Yes: the slots from the kind's default palette, "Save" on.
    void useDefault(const DefaultPalettes& defaults);
    // "Save": the user palette made of the slots; "Save" goes off.
    PaletteCodes save();

private:
    int m_kind;
    QRgb m_pick;
    std::array<QRgb, kSlots> m_slots{};
    bool m_saveEnabled = false;
};

} // namespace pixlet
