/*
 * Maps one-byte sign colour codes to screen colours and back for the four colour kinds, and builds
 * the palette state shown by the main window and the palette dialog. Kind 3 is handled here as two
 * 4-bit fields; the other kinds go through the RGB332 helpers. When the dialog opens, codeToColor
 * turns the user palette into slot colours, and on save colorToCode turns them back. A kind-3
 * round trip therefore loses blue and the low bits of red and green.
 */
#include "pixlet/core/palette.h"

#include "common/anx/rgb332.h"
#include "common/platform/paths.h"
#include "common/settings/inifile.h"

namespace pixlet {

QString colorKindLabel(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("R (8 colors)");
    case 1:
        return QStringLiteral("RG (64 colors)");
    case 2:
        return QStringLiteral("RGB (256 colors)");
    case 3:
        return QStringLiteral("RG (256 colors)");
    default:
        return {};
    }
}

bool validColorKind(int kind) {
    return kind >= 0 && kind < kKinds;
}

QRgb codeToColor(int kind, std::uint8_t code) {
    // The high nibble is red and the low nibble is green: code 0xA5 gives red 0xA0, green 0x50,
    // blue 0.
    if (kind == 3)
        return qRgb(code & 0xF0, (code & 0x0F) << 4, 0);
    return anx::editorColour(code);
}

std::uint8_t colorToCode(int kind, QRgb colour) {
    const int r = qRed(colour);
    const int g = qGreen(colour);
    // This is the reverse packing: red 0xA7 and green 0x5F give 0xA0 | 0x05 = 0xA5.
    if (kind == 3)
        return static_cast<std::uint8_t>((r & 0xF0) | (g >> 4));
    return anx::toRgb332(std::uint8_t(r), std::uint8_t(g), std::uint8_t(qBlue(colour)));
}

int swatchCount(int kind) {
    return kind == 0 ? 8 : kSlots;
}

int supportedCount(int kind) {
    switch (kind) {
    case 1:
        return 64;
    case 2:
    case 3:
        return 256;
    default:
        return 0;
    }
}

std::uint8_t supportedCode(int kind, int index) {
    // Kind 1 spreads its 64 entries four codes apart, so index 0..63 gives codes 0..252.
    return static_cast<std::uint8_t>(kind == 1 ? 4 * index : index);
}

int supportedColumns(int kind) {
    return kind == 1 ? 8 : 16;
}

DefaultPalettes DefaultPalettes::load(const QString& path) {
    const settings::IniSnapshot ini = settings::IniFile(path).snapshot();
    DefaultPalettes d;
    for (int kind = 0; kind < kKinds; ++kind) {
        const QString section = QStringLiteral("Kind %1").arg(kind);
        for (int slot = 1; slot <= kSlots; ++slot) {
            int code = 0;
            if (slot <= swatchCount(kind))
                code = ini.readInt(section, QStringLiteral("Color %1").arg(slot), 255);
            d.kinds[std::size_t(kind)][std::size_t(slot - 1)] = code;
        }
    }
    return d;
}

QString DefaultPalettes::defaultPath() {
    return platform::resolvePath(QStringLiteral("ColorDef.INI"), platform::programFolder());
}

std::optional<KindView> applyColorKind(int kind, const PaletteCodes& palette) {
    if (!validColorKind(kind))
        return std::nullopt;
    KindView v;
    v.swatches = swatchCount(kind);
    v.palletEnabled = kind != 0;
    for (int i = 0; i < kSlots; ++i)
        v.colours[std::size_t(i)] = codeToColor(kind, std::uint8_t(palette[std::size_t(i)]));
    // The foreground is the last shown swatch: index 7 for kind 0 and index 15 otherwise, even
    // though all sixteen colours are converted.
    v.foreground = v.colours[std::size_t(v.swatches - 1)];
    v.background = v.colours[0];
    return v;
}

PaletteDialogModel::PaletteDialogModel(int kind, const PaletteCodes& palette)
    : m_kind(kind), m_pick(codeToColor(kind, 0)) {
    for (int i = 0; i < kSlots; ++i)
        m_slots[std::size_t(i)] = codeToColor(kind, std::uint8_t(palette[std::size_t(i)]));
}

void PaletteDialogModel::pickSupported(int index) {
    // Out-of-range indices are ignored. For kind 0 that is every index, since it supports none.
    if (index >= 0 && index < supportedCount(m_kind))
        m_pick = codeToColor(m_kind, supportedCode(m_kind, index));
}

void PaletteDialogModel::pressSlot(int n) {
    // n is 1-based; anything outside 1..16 leaves both the slots and Save untouched.
    if (n < 1 || n > kSlots)
        return;
    m_slots[std::size_t(n - 1)] = m_pick;
    m_saveEnabled = true;
}

void PaletteDialogModel::useDefault(const DefaultPalettes& defaults) {
    // An invalid kind would index past the default table, so it is ignored.
    if (!validColorKind(m_kind))
        return;
    const PaletteCodes& codes = defaults.kinds[std::size_t(m_kind)];
    for (int i = 0; i < kSlots; ++i)
        m_slots[std::size_t(i)] = codeToColor(m_kind, std::uint8_t(codes[std::size_t(i)]));
    m_saveEnabled = true;
}

PaletteCodes PaletteDialogModel::save() {
    PaletteCodes codes{};
    // Slots go back through colorToCode, so colours picked from the screen are reduced to what the
    // kind keeps.
    for (int i = 0; i < kSlots; ++i)
        codes[std::size_t(i)] = colorToCode(m_kind, m_slots[std::size_t(i)]);
    m_saveEnabled = false;
    return codes;
}

} // namespace pixlet
