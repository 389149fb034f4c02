// signctl font: draws the suite's sign fonts into PNG pictures so a person can look at them.
#include "common/fonts/ptneditorfonts.h"
#include "common/fonts/ptnfont.h"
#include "common/fonts/textrender.h"
#include "common/platform/paths.h"
#include "common/signtext/codepage.h"
#include "signctl/subcommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

#include <optional>

namespace signctl {

namespace {

// Background of every picture and the background colour passed to the PTN drawing calls.
constexpr QRgb kBlack = 0xFF000000;
// sampleAll cycles through these so neighbouring lines of the sample sheet differ in colour.
constexpr QRgb kSampleColours[] = {0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF00FFFF, 0xFFFFFFFF};

// Defaults when the font command gets no options: scale 4, normal style, default VOR margins, and
// one fixed colour for render and sheet.
struct RenderOptions {
    int scale = 4;
    fonts::PtnStyle style = fonts::PtnStyle::Normal;
    fonts::VorMargins margins;
    QRgb colour = 0xFFFFFF00;
};

// The font file by name: as given when it exists, else in the program folder.
QString fontPath(const QString& name) {
    // A name that exists relative to the working directory wins over the program folder.
    if (QFileInfo::exists(name))
        return name;
    return platform::resolvePath(name, platform::programFolder());
}

QImage blankPicture(int w, int h) {
    // Width and height are raised to at least 1 so an empty text still yields a usable picture,
    // e.g. an empty editor text gives 1 x editorCellHeight.
    QImage image(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    image.fill(kBlack);
    return image;
}

// A PTN string as the player draws it, from the player's font file path.
std::optional<QImage> renderPlayerPtn(int font, const QString& path, const QByteArray& text,
                                      fonts::PtnStyle style, QRgb colour) {
    const fonts::PtnFontInfo& info = fonts::ptnFontInfo(font);
    QFile file(path);
    // The player file holds a header and then the glyph block; the open or the seek failing ends
    // here, and a block read short is left to setBlock to accept or refuse.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(info.headerBytes()))
        return std::nullopt;
    fonts::PtnFontSet set;
    if (!set.setBlock(font, file.read(info.blockBytes())))
        return std::nullopt;
    QImage image =
        blankPicture(fonts::ptnAdvance(font, style) * int(text.size()) + 1, info.cellHeight);
    fonts::ImageSink sink(image);
    // Drawn at the origin, clipped to the picture's size, with the chosen colour on black.
    fonts::DrawPtnString(sink, image.width(), image.height(), 0, 0, set,
                         {font, style, colour, kBlack}, text);
    return image;
}

// A PTN string as the multi-line editor draws it (one sign pixel per pixel).
std::optional<QImage> renderEditorPtn(int font, const QString& path, const QByteArray& text,
                                      fonts::PtnStyle style, QRgb colour) {
    fonts::PtnEditorFonts editorFonts;
    // The editor fonts are opened from the folder holding the given file, not from the file
    // itself.
    if (!editorFonts.open(QFileInfo(path).absolutePath()))
        return std::nullopt;
    const fonts::PtnFontInfo& info = fonts::ptnFontInfo(font);
    // Wide doubles the editor cell and bold adds one column, e.g. a cell 8 wide gives 16 wide or 9
    // bold.
    const int cellW = info.editorCellWidth * (style == fonts::PtnStyle::Wide ? 2 : 1) +
                      (style == fonts::PtnStyle::Bold ? 1 : 0);
    QImage image = blankPicture(cellW * int(text.size()), info.editorCellHeight);
    fonts::ImageSink sink(image);
    int x = 0;
    // Every byte takes a full cell; a code with no glyph leaves its cell black but still moves x
    // on.
    for (char ch : text) {
        if (const auto g = editorFonts.glyph(font, static_cast<std::uint8_t>(ch)))
            fonts::drawPtnEditorGlyph(sink, x, 0, *g, 1, style, colour, kBlack);
        x += cellW;
    }
    return image;
}

// The bytes a text becomes in a font: Windows-1252 for VOR fonts; the OEM set for PTN
// fonts, where fonts 0..6 show "°C", "°F" and "°" with their temperature glyphs 176..178.
QByteArray encodeFor(const QString& fontName, int ptnFont, const QString& text) {
    // VOR fonts ignore ptnFont, which is why renderFont can pass -1 for them.
    if (fonts::isVorFontName(fontName))
        return signtext::encode(signtext::CodePage::Windows1252, text);
    QByteArray bytes = signtext::encode(signtext::CodePage::Cp437, text);
    // Fonts from index 7 on keep the plain Cp437 bytes.
    if (ptnFont < 7) {
        // Built from two parts: "\xF8C" would be read as one hexadecimal escape.
        bytes.replace(QByteArray("\xF8") + 'C', QByteArray("\xB0"));
        bytes.replace(QByteArray("\xF8") + 'F', QByteArray("\xB1"));
        // The lone byte is replaced last: done first, it would leave no pairs for the two lines
        // above to find, so "25°C" would keep two bytes for "°C" instead of one glyph.
        bytes.replace('\xF8', '\xB2');
    }
    return bytes;
}

// Renders text in the named font, from Unicode text or (when raw) the font's own codes; an
// error text in *error when the font cannot be used.
std::optional<QImage> renderFont(const QString& fontName, const QString& text,
                                 const RenderOptions& opt, QString* error,
                                 const QByteArray* raw = nullptr) {
    // VOR fonts are recognised by name first; every other name is tried as a PTN font by index or
    // by file name.
    if (fonts::isVorFontName(fontName)) {
        const QString path = fontPath(fontName);
        // The load only checks that the file can be read; RenderVorText is handed the path again.
        if (!fonts::VorFont::load(path)) {
            *error = QStringLiteral("%1: cannot read the font file").arg(fontName);
            return std::nullopt;
        }
        // Raw bytes, when given, skip encoding so the font's own codes are drawn.
        const QByteArray bytes = raw ? *raw : encodeFor(fontName, -1, text);
        auto picture = fonts::RenderVorText(path, bytes, kBlack, opt.colour, opt.margins, false);
        // Unreadable glyphs only give a warning; the picture is still returned if anything was
        // drawn.
        if (!picture.fontRead)
            QTextStream(stderr) << "signctl: some glyphs of " << fontName << " are unreadable\n";
        if (picture.image.isNull()) {
            *error = QStringLiteral("%1: nothing could be drawn").arg(fontName);
            return std::nullopt;
        }
        return picture.image;
    }

    bool isIndex = false;
    // A number such as "3" picks the PTN font with that index; any other name is compared by its
    // file-name part, ignoring case.
    const int index = fontName.toInt(&isIndex);
    const QString base = QFileInfo(fontName).fileName();
    for (int font = 0; font < fonts::kPtnFontCount; ++font) {
        const fonts::PtnFontInfo& info = fonts::ptnFontInfo(font);
        const QString player = QString::fromLatin1(info.fileName);
        const QString editor = QString::fromLatin1(info.editorFileName);
        // The bytes depend on the font index, so they are encoded again for each font tried.
        const QByteArray bytes = raw ? *raw : encodeFor(fontName, font, text);
        std::optional<QImage> image;
        // An index looks up the shipped player file name through fontPath, while a matching file
        // name uses the path as given.
        if ((isIndex && index == font) || base.compare(player, Qt::CaseInsensitive) == 0)
            image = renderPlayerPtn(font, fontPath(isIndex ? player : fontName), bytes, opt.style,
                                    opt.colour);
        else if (info.editorFileName && base.compare(editor, Qt::CaseInsensitive) == 0)
            image = renderEditorPtn(font, fontPath(fontName), bytes, opt.style, opt.colour);
        else
            continue;
        // The first matching font ends the search, whether or not drawing worked; a failure sets
        // *error and returns the empty optional.
        if (!image)
            *error = QStringLiteral("%1: font file not found or too short").arg(fontName);
        return image;
    }
    *error =
        QStringLiteral("%1: not a sign font (a PTN file name, 0..8 or a .FNT file)").arg(fontName);
    return std::nullopt;
}

// Pictures stacked top to bottom with a gap of three rows.
QImage stack(const std::vector<QImage>& lines) {
    // Each line adds its height plus 3 rows, so the sheet also ends in a 3-row black margin, e.g.
    // two 16-row lines give 38 rows.
    int width = 0, height = 0;
    for (const QImage& line : lines) {
        width = std::max(width, line.width());
        height += line.height() + 3;
    }
    // The sheet is as wide as the widest line; narrower lines leave black on their right.
    QImage sheet = blankPicture(width, height);
    int y = 0;
    for (const QImage& line : lines) {
        // Each line's rows are copied as 32-bit pixels into the sheet, left aligned, starting at
        // the running offset y.
        for (int r = 0; r < line.height(); ++r)
            std::copy_n(reinterpret_cast<const QRgb*>(line.constScanLine(r)), line.width(),
                        reinterpret_cast<QRgb*>(sheet.scanLine(y + r)));
        y += line.height() + 3;
    }
    return sheet;
}

bool savePicture(const QImage& image, int scale, const QString& out) {
    // FastTransformation repeats each pixel into a scale-by-scale block with no blending, e.g. a
    // 31x16 picture at scale 4 becomes 124x64.
    const QImage scaled = image.scaled(image.width() * scale, image.height() * scale,
                                       Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(out, "PNG")) {
        QTextStream(stderr) << "signctl: cannot write " << out << "\n";
        return false;
    }
    return true;
}

// Every shipped font, one line each, labelled in its own glyphs.
int sampleAll(const QString& out, const RenderOptions& opt) {
    // The VOR names come from the files in the program folder; the PTN names come from the font
    // table.
    const QString folder = platform::programFolder();
    QStringList names;
    for (int font = 0; font < fonts::kPtnFontCount; ++font)
        names << QString::fromLatin1(fonts::ptnFontInfo(font).fileName);
    for (int font = 0; font < fonts::kPtnEditorFontCount; ++font)
        names << QString::fromLatin1(fonts::ptnFontInfo(font).editorFileName);
    names << fonts::vorFontFileNames(folder);

    std::vector<QImage> lines;
    int failures = 0, n = 0;
    for (const QString& name : names) {
        // Each line starts with the font's name, so the sheet labels itself.
        QString text = name + QStringLiteral(" The quick brown fox 0123456789 ÄÖÜäöüéß£");
        if (!fonts::isVorFontName(name))
            text += QStringLiteral(" ░▒▓│┤╣ 25°C 77°F 9°");
        QString error;
        RenderOptions o = opt;
        // n counts every font tried, failures included, so each font keeps the same colour
        // whatever fails before it.
        o.colour = kSampleColours[n++ % std::size(kSampleColours)];
        auto image = renderFont(name, text, o, &error);
        if (!image) {
            QTextStream(stderr) << "signctl: " << error << "\n";
            ++failures;
            continue;
        }
        lines.push_back(*image);
    }
    const QImage sheet = stack(lines);
    if (!savePicture(sheet, opt.scale, out))
        return 1;
    // A sheet is still written when some fonts fail, but the exit code is then 1.
    return failures ? 1 : 0;
}

} // namespace

int runFontCommand(const QStringList& args) {
    QTextStream err(stderr);
    // args[0] is the command word itself; options may come anywhere among the remaining words.
    QStringList rest = args.mid(1);
    RenderOptions opt;
    QStringList positional;
    for (int i = 0; i < rest.size(); ++i) {
        const QString& a = rest[i];
        // value takes the next word when there is one and otherwise gives an empty string, which
        // each option below then refuses.
        auto value = [&]() -> QString {
            return i + 1 < rest.size() ? rest[++i] : QString();
        };
        if (a == QLatin1String("--scale")) {
            bool ok = false;
            opt.scale = value().toInt(&ok);
            if (!ok || opt.scale < 1 || opt.scale > 32) {
                err << "signctl: --scale takes 1 to 32\n";
                return 2;
            }
        } else if (a == QLatin1String("--style")) {
            const QString s = value();
            if (s == QLatin1String("normal"))
                opt.style = fonts::PtnStyle::Normal;
            else if (s == QLatin1String("bold"))
                opt.style = fonts::PtnStyle::Bold;
            else if (s == QLatin1String("wide"))
                opt.style = fonts::PtnStyle::Wide;
            else {
                err << "signctl: --style takes normal, bold or wide\n";
                return 2;
            }
        } else if (a == QLatin1String("--margins")) {
            const QStringList m = value().split(QLatin1Char(','));
            // Exactly four comma-separated numbers; the loop stops at the first bad one, e.g.
            // "1,2,x,4" fails at the third.
            bool ok = m.size() == 4;
            int v[4] = {0, 0, 0, 0};
            for (int k = 0; ok && k < 4; ++k) {
                v[k] = m[k].toInt(&ok);
                ok = ok && v[k] >= 0 && v[k] <= 64;
            }
            if (!ok) {
                err << "signctl: --margins takes L,T,R,B (0 to 64 each)\n";
                return 2;
            }
            opt.margins = {v[0], v[1], v[2], v[3]};
        } else {
            positional << a;
        }
    }

    // The verb and the word count together choose the sub-command; a right verb with the wrong
    // count falls through to the usage error.
    const QString verb = positional.value(0);
    if (verb == QLatin1String("render") && positional.size() == 4) {
        QString error;
        const auto image = renderFont(positional[1], positional[2], opt, &error);
        if (!image) {
            err << "signctl: " << error << "\n";
            return 1;
        }
        return savePicture(*image, opt.scale, positional[3]) ? 0 : 1;
    }
    if (verb == QLatin1String("sheet") && positional.size() == 3) {
        // Every code from 32 to 255, sixteen to a line, in the font's own numbering.
        std::vector<QImage> lines;
        // Fourteen lines starting at 32, 48 up to 240, each with sixteen consecutive codes.
        for (int first = 32; first < 256; first += 16) {
            QByteArray codes;
            for (int c = first; c < first + 16; ++c)
                codes.append(char(c));
            QString error;
            // The codes go in raw, bypassing encodeFor, so the sheet shows the font's own
            // numbering; any failed line ends the command with exit code 1.
            const auto image = renderFont(positional[1], QString(), opt, &error, &codes);
            if (!image) {
                err << "signctl: " << error << "\n";
                return 1;
            }
            lines.push_back(*image);
        }
        return savePicture(stack(lines), opt.scale, positional[2]) ? 0 : 1;
    }
    if (verb == QLatin1String("sample") && positional.size() == 2)
        return sampleAll(positional[1], opt);
    if (verb == QLatin1String("list") && positional.size() == 1) {
        QTextStream out(stdout);
        for (int font = 0; font < fonts::kPtnFontCount; ++font)
            out << font << " " << fonts::ptnFontInfo(font).fileName << "\n";
        for (const QString& name : fonts::vorFontFileNames(platform::programFolder()))
            out << name << "\n";
        return 0;
    }
    // Anything unmatched prints the whole command line and the usage and exits with 2.
    err << "signctl: unknown font command: " << args.join(QLatin1Char(' ')) << "\n" << fontUsage();
    return 2;
}

QString fontUsage() {
    return QStringLiteral(
        "Font commands:\n"
        "  font list                       the shipped PTN fonts (by index) and VOR fonts\n"
        "  font render FONT TEXT OUT.png   draw TEXT in FONT (0..8, a PTN file name, an\n"
        "                                  editor \"...A.PTN\" file or a .FNT file)\n"
        "  font sheet FONT OUT.png         codes 32..255 of FONT, sixteen to a line\n"
        "  font sample OUT.png             every shipped font, one line each\n"
        "  options: --scale N (default 4), --style normal|bold|wide,\n"
        "           --margins L,T,R,B (VOR fonts, default 0,0,1,0)\n");
}

} // namespace signctl
