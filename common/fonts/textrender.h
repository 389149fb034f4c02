#pragma once
// The editors' text objects: one line of text drawn into a picture with a VOR font or a
// system font, and the font and size lists the editors offer.
#include "common/anx/anx.h"
#include "common/fonts/vorfont.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace fonts {

// Text shown by the graphics editor when a VOR font cannot be read while painting.
inline constexpr char kTftFontError[] = "Error occurs when accessing the TFT font.";

// A rendered text object. fontRead is false when some character's glyph could not be read
// (its cell stayed background); the picture is still as complete as the font allows.
struct TextPicture {
    QImage image; // Format_RGB32
    bool fontRead = true;
};

// Text object colours are 0x00BBGGRR (red in the low byte); these turn them into QRgb and back.
QRgb fromColorRef(std::uint32_t c);
std::uint32_t toColorRef(QRgb c);

// True when a text object's font name names a VOR font (it contains ".FNT").
bool isVorFontName(const QString& fontName);

// RenderVorText: content (single-byte Windows-1252 codes) in the VOR font of fontFile,
// glyph cells of (L + w + R) x (T + h + B) side by side, with a 1-pixel white frame along
// the edge when selectionFrame. Empty content gives a 10 x 10 block of back.
TextPicture RenderVorText(const QString& fontFile, const QByteArray& content, QRgb back, QRgb text,
                          const VorMargins& margins, bool selectionFrame);
// The same with the font already read; nullptr stands for a file that could not be read.
TextPicture RenderVorText(const VorFont* font, const QByteArray& content, QRgb back, QRgb text,
                          const VorMargins& margins, bool selectionFrame);

// RenderWindowsText: content in a system font family at pointSize points, the picture as
// large as the text's extent (an empty text: a square of pointSize pixels). Needs a
// QGuiApplication.
TextPicture RenderWindowsText(const QString& family, int pointSize, const QString& content,
                              QRgb back, QRgb text, bool selectionFrame);

// A text object of a frame: its VOR font (a name containing ".FNT", looked up in fontFolder)
// with the margins, else the system family of that name at its size. The object's colours
// are 0x00BBGGRR; its content is drawn in Windows-1252 codes for VOR fonts.
TextPicture renderTextObject(const anx::TextObject& object, const QString& fontFolder,
                             const VorMargins& margins, bool selectionFrame);
// The same with the VOR fonts supplied by the caller (a cache): vorFont(name) gives the font
// of a ".FNT" name, nullptr when it cannot be read.
TextPicture renderTextObject(const anx::TextObject& object,
                             const std::function<const VorFont*(const QString&)>& vorFont,
                             const VorMargins& margins, bool selectionFrame);

// Which editor asks: the message editor's fixed size list starts at "05", the graphics
// editor's at "08".
enum class SizeListOwner { MessageEditor, GraphicsEditor };

// Names of the "*.FNT" files in folder, upper case, sorted.
QStringList vorFontFileNames(const QString& folder);
// The editors' font list: the VOR font files, then (when windowsFonts) the system's font
// families. Needs a QGuiApplication when windowsFonts.
QStringList editorFontList(const QString& folder, bool windowsFonts);
// The fixed size list offered for scalable families.
QStringList scalableFontSizes(SizeListOwner owner);
// The size list for a font name: empty for a VOR font; a raster family's own point sizes
// ("%.2d", each once); the fixed list for a scalable family.
QStringList fontSizeList(const QString& fontName, SizeListOwner owner);
// The entry selected when an editor's font list is first shown, -1 for an empty list:
// "Arial" when the list holds it; else, with Windows fonts on, the desktop's sans-serif
// family (desktopSansFamily); else the first entry, the first sign font.
int initialFontIndex(const QStringList& fontList, bool windowsFonts, SizeListOwner owner);
// The family the desktop (fontconfig) gives for "sans-serif".
QString desktopSansFamily();

// The operand of a script's "font NAME [SIZE]": a trailing number is the size, the rest
// (blanks included; one pair of double quotes around it allowed) the font: a sign font file
// of fontFolder (given in any case, kept in upper case) or an installed family (given in any
// case, kept as the system spells it). error names what was refused.
struct ScriptFont {
    QString name;
    std::optional<int> size;
    QString error;
};
ScriptFont parseScriptFont(const QString& operand, const QString& fontFolder);
// The size to select after the list was refilled: last when present, else "08", else the
// first entry (empty for an empty list).
QString chooseFontSize(const QStringList& sizes, const QString& last);

} // namespace fonts
