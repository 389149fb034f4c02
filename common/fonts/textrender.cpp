/*
 * Renders the editors' single-line text objects into RGB32 pictures and builds the font and size
 * lists the editors show. renderTextObject chooses the path by font name. A name containing ".FNT"
 * goes to RenderVorText, which sizes every glyph cell first, makes the picture as wide as their
 * sum and as tall as the tallest, then draws each cell with drawVorCell. Any other name goes to
 * RenderWindowsText, which paints with QPainter in a non-antialiased system font. The list helpers
 * merge the folder's .FNT files with QFontDatabase families and choose the first selections, and
 * parseScriptFont checks a script's font operand against the same two sources.
 */
#include "common/fonts/textrender.h"

#include "common/platform/paths.h"
#include "common/signtext/codepage.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace fonts {

namespace {

constexpr QRgb kFrameColour = 0xFFFFFFFF;
constexpr int kEmptyTextSide = 10;
// 96 pixels per inch, as the editors' screens measure points.
constexpr int kDotsPerMeter = 3780;

// The frame overwrites the picture's outermost pixels, text included, instead of enlarging the
// picture.
void drawFrame(QImage& image) {
    if (image.isNull())
        return;
    const int w = image.width();
    const int h = image.height();
    for (int x = 0; x < w; ++x) {
        image.setPixel(x, 0, kFrameColour);
        image.setPixel(x, h - 1, kFrameColour);
    }
    for (int y = 0; y < h; ++y) {
        image.setPixel(0, y, kFrameColour);
        image.setPixel(w - 1, y, kFrameColour);
    }
}

// A zero width or height gives a null QImage, returned unfilled. The dots per metre matter because
// RenderWindowsText measures on such an image, and point sizes turn into pixels through it.
QImage filledImage(int w, int h, QRgb back) {
    QImage image(w, h, QImage::Format_RGB32);
    if (!image.isNull()) {
        image.fill(back);
        image.setDotsPerMeterX(kDotsPerMeter);
        image.setDotsPerMeterY(kDotsPerMeter);
    }
    return image;
}

QFont systemFont(const QString& family, int pointSize) {
    QFont font(family);
    // QFont ignores point sizes below 1, so zero or negative sizes become 1.
    font.setPointSize(std::max(1, pointSize));
    // Sign pixels are on or off; smoothing would smear the text into mixed colours.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace

QRgb fromColorRef(std::uint32_t c) {
    // Example: 0x000080FF gives red 0xFF, green 0x80 and blue 0x00, with alpha forced to 0xFF by
    // qRgb.
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::uint32_t toColorRef(QRgb c) {
    // Alpha is dropped, so toColorRef(fromColorRef(c)) keeps only the low 24 bits of c.
    return std::uint32_t(qRed(c)) | (std::uint32_t(qGreen(c)) << 8) |
           (std::uint32_t(qBlue(c)) << 16);
}

bool isVorFontName(const QString& fontName) {
    // The match is case-blind and may occur anywhere in the name, not only at its end.
    return fontName.contains(QLatin1String(".FNT"), Qt::CaseInsensitive);
}

TextPicture RenderVorText(const QString& fontFile, const QByteArray& content, QRgb back, QRgb text,
                          const VorMargins& margins, bool selectionFrame) {
    // An empty text needs no font, so the file is not touched for it.
    const std::optional<VorFont> font =
        content.isEmpty() ? std::optional<VorFont>() : VorFont::load(fontFile);
    // The optional outlives the call, because the other overload receives a pointer into it.
    return RenderVorText(font ? &*font : nullptr, content, back, text, margins, selectionFrame);
}

TextPicture RenderVorText(const VorFont* font, const QByteArray& content, QRgb back, QRgb text,
                          const VorMargins& margins, bool selectionFrame) {
    TextPicture result;
    if (content.isEmpty()) {
        result.image = filledImage(kEmptyTextSide, kEmptyTextSide, back);
        if (selectionFrame)
            drawFrame(result.image);
        return result;
    }

    struct Cell {
        std::optional<VorGlyph> glyph;
        QSize size;
    };
    std::vector<Cell> cells;
    cells.reserve(std::size_t(content.size()));
    QSize previous(0, 0);
    int width = 0;
    int height = 0;
    // A first pass sizes every cell because the picture's width is not known until all of them are
    // measured.
    for (char ch : content) {
        Cell cell;
        if (font)
            cell.glyph = font->glyph(static_cast<std::uint8_t>(ch));
        if (cell.glyph) {
            const QSize s = cell.glyph->cellSize(margins);
            // A negative size from cellSize counts as 0, so it cannot shrink the total width.
            cell.size = QSize(std::max(0, s.width()), std::max(0, s.height()));
        } else {
            // An unreadable glyph keeps the size of the one before and stays background.
            cell.size = previous;
            result.fontRead = false;
        }
        previous = cell.size;
        width += cell.size.width();
        height = std::max(height, cell.size.height());
        cells.push_back(std::move(cell));
    }

    result.image = filledImage(width, height, back);
    // When every cell is zero-sized, the image is null and returns without a frame, with fontRead
    // false.
    if (result.image.isNull())
        return result;
    ImageSink sink(result.image);
    int x = 0;
    for (const Cell& cell : cells) {
        if (cell.glyph)
            drawVorCell(sink, x, 0, *cell.glyph, margins, text, back);
        x += cell.size.width();
    }
    if (selectionFrame)
        drawFrame(result.image);
    return result;
}

TextPicture RenderWindowsText(const QString& family, int pointSize, const QString& content,
                              QRgb back, QRgb text, bool selectionFrame) {
    TextPicture result;
    const QFont font = systemFont(family, pointSize);
    if (content.isEmpty()) {
        const int side = std::max(1, pointSize);
        result.image = filledImage(side, side, back);
    } else {
        // This 1 x 1 image exists only as the paint device for QFontMetrics, so the text is
        // measured at the picture's own dots per metre.
        const QImage probe = filledImage(1, 1, back);
        const QFontMetrics metrics(font, &probe);
        // Both sides are kept at least 1 so the picture is never null.
        result.image = filledImage(std::max(1, metrics.horizontalAdvance(content)),
                                   std::max(1, metrics.height()), back);
        QPainter painter(&result.image);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(text));
        painter.setBackground(QColor::fromRgb(back));
        // The opaque background paints back behind the glyphs, the same colour as the fill.
        painter.setBackgroundMode(Qt::OpaqueMode);
        // The painter is destroyed at the end of this block, before drawFrame writes pixels
        // directly.
        painter.drawText(QRect(QPoint(0, 0), result.image.size()), Qt::AlignLeft | Qt::AlignTop,
                         content);
    }
    if (selectionFrame)
        drawFrame(result.image);
    return result;
}

TextPicture renderTextObject(const anx::TextObject& object, const QString& fontFolder,
                             const VorMargins& margins, bool selectionFrame) {
    std::optional<VorFont> font;
    return renderTextObject(
        object,
        [&](const QString& name) -> const VorFont* {
            // The font is stored in the outer optional so the pointer returned by the lambda stays
            // valid while the other overload renders. The lambda runs at most once per object and
            // reads the file each time.
            font = VorFont::load(platform::resolvePath(name, fontFolder));
            return font ? &*font : nullptr;
        },
        margins, selectionFrame);
}

TextPicture renderTextObject(const anx::TextObject& object,
                             const std::function<const VorFont*(const QString&)>& vorFont,
                             const VorMargins& margins, bool selectionFrame) {
    const QRgb back = fromColorRef(object.backColour);
    const QRgb text = fromColorRef(object.textColour);
    if (isVorFontName(object.fontName)) {
        // An empty text needs no font, so the file is not touched for it.
        const VorFont* font = object.content.isEmpty() ? nullptr : vorFont(object.fontName);
        // VOR glyphs are looked up by byte code, so the text is encoded to single-byte
        // Windows-1252 first.
        return RenderVorText(font,
                             signtext::encode(signtext::CodePage::Windows1252, object.content),
                             back, text, margins, selectionFrame);
    }
    return RenderWindowsText(object.fontName, object.fontSize, object.content, back, text,
                             selectionFrame);
}

QStringList vorFontFileNames(const QString& folder) {
    QStringList names;
    // Font files may be spelled in any case; the list shows them as the editors always did.
    const QStringList found =
        QDir(folder).entryList({QStringLiteral("*.FNT")}, QDir::Files | QDir::Readable);
    for (const QString& name : found)
        names << name.toUpper();
    names.sort();
    // Upper-casing can turn differently spelled files, such as a.fnt and A.FNT, into one name;
    // only one copy is kept.
    names.removeDuplicates();
    return names;
}

QStringList editorFontList(const QString& folder, bool windowsFonts) {
    QStringList list = vorFontFileNames(folder);
    if (windowsFonts)
        list << QFontDatabase::families();
    return list;
}

QStringList scalableFontSizes(SizeListOwner owner) {
    QStringList sizes{QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07")};
    sizes << QStringList{QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10"),
                         QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("14"),
                         QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"),
                         QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                         QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"),
                         QStringLiteral("66"), QStringLiteral("72")};
    if (owner == SizeListOwner::GraphicsEditor)
        sizes.remove(0, 3);
    return sizes;
}

QStringList fontSizeList(const QString& fontName, SizeListOwner owner) {
    if (isVorFontName(fontName))
        return {};
    if (QFontDatabase::isSmoothlyScalable(fontName))
        return scalableFontSizes(owner);
    QStringList sizes;
    for (int points : QFontDatabase::pointSizes(fontName)) {
        // "%.2d" pads to two digits (8 becomes "08", 10 stays "10"), matching the fixed list's
        // spelling that chooseFontSize looks for.
        const QString entry = QString::asprintf("%.2d", points);
        if (!sizes.contains(entry))
            sizes << entry;
    }
    // A family that enumerates no sizes counts as scalable.
    return sizes.isEmpty() ? scalableFontSizes(owner) : sizes;
}

QString desktopSansFamily() {
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    // QFontInfo reports the family the font actually resolved to, not the requested name.
    return QFontInfo(sans).family();
}

int initialFontIndex(const QStringList& fontList, bool windowsFonts, SizeListOwner) {
    if (fontList.isEmpty())
        return -1;
    // Arial is seldom installed here: without it the desktop's sans-serif family stands in.
    const int arial = int(fontList.indexOf(QStringLiteral("Arial")));
    if (arial >= 0)
        return arial;
    if (windowsFonts) {
        const int sans = int(fontList.indexOf(desktopSansFamily()));
        if (sans >= 0)
            return sans;
    }
    // With no match, index 0 is chosen, which is a VOR file whenever the folder has any.
    return 0;
}

ScriptFont parseScriptFont(const QString& operand, const QString& fontFolder) {
    ScriptFont out;
    QString name = operand.trimmed();
    // The size is the last blank-separated run of digits. "\"Times New Roman\" 12" gives size 12,
    // and the name is stripped of its quotes below. A lone "12" does not match, because a
    // non-blank character must come before the blanks.
    static const QRegularExpression trailingSize(QStringLiteral("^(.*\\S)\\s+(\\d+)$"));
    if (const QRegularExpressionMatch m = trailingSize.match(name); m.hasMatch()) {
        bool ok = false;
        const int size = m.captured(2).toInt(&ok);
        // A number too large for int fails toInt, and the size becomes -1.
        out.size = ok ? size : -1;
        name = m.captured(1);
    }
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty()) {
        out.error = QStringLiteral("font NAME [SIZE]: no font named");
        return out;
    }
    if (isVorFontName(name)) {
        // The operand is upper-cased before comparing with the upper-case file list, so the check
        // ignores case.
        if (!vorFontFileNames(fontFolder).contains(name.toUpper())) {
            out.error = QStringLiteral("unknown font \"%1\": no such font file in %2")
                            .arg(name, fontFolder);
            return out;
        }
        out.name = name.toUpper();
        return out;
    }
    // The first family equal to the operand in any case wins and is kept in the system's spelling.
    for (const QString& family : QFontDatabase::families())
        if (family.compare(name, Qt::CaseInsensitive) == 0) {
            out.name = family;
            return out;
        }
    out.error = QStringLiteral("unknown font \"%1\": no such family is installed").arg(name);
    return out;
}

QString chooseFontSize(const QStringList& sizes, const QString& last) {
    // The last size is kept only while the refilled list still offers it.
    if (!last.isEmpty() && sizes.contains(last))
        return last;
    if (sizes.contains(QLatin1String("08")))
        return QStringLiteral("08");
    return sizes.isEmpty() ? QString() : sizes.first();
}

} // namespace fonts
