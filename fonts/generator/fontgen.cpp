// fontgen: makes the suite's PTN pattern fonts and VOR (".FNT") fonts from freely licensed
// bitmap fonts read through FreeType. Output is byte-for-byte reproducible.
//
//   fontgen <source-font-folder-misc> <terminus-ttf> <output-folder>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A monochrome picture, row-major.
struct Bitmap {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    Bitmap() = default;
    Bitmap(int width, int height) : w(width), h(height), px(std::size_t(width) * height, 0) {}
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && px[y * w + x]; }
    void set(int x, int y, bool v = true) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[y * w + x] = v;
    }
    bool empty() const {
        return std::none_of(px.begin(), px.end(), [](auto v) { return v; });
    }
};

// A rendered source glyph: its bitmap and where its top-left lies relative to the pen's
// origin on the baseline (left bearing, rows above the baseline).
struct SourceGlyph {
    Bitmap bm;
    int left = 0;
    int top = 0;
    int advance = 0;
};

FT_Library g_ft = nullptr;

class Source {
public:
    Source(const std::string& path, int pixelHeight) : m_path(path) {
        if (FT_New_Face(g_ft, path.c_str(), 0, &m_face)) {
            std::fprintf(stderr, "fontgen: cannot open %s\n", path.c_str());
            std::exit(1);
        }
        int best = -1;
        for (int i = 0; i < m_face->num_fixed_sizes; ++i)
            if (m_face->available_sizes[i].height == pixelHeight)
                best = i;
        if (best < 0 || FT_Select_Size(m_face, best)) {
            std::fprintf(stderr, "fontgen: %s has no %d-pixel strike\n", path.c_str(), pixelHeight);
            std::exit(1);
        }
        m_ascent = int(m_face->size->metrics.ascender >> 6);
        m_height = pixelHeight;
    }
    ~Source() { FT_Done_Face(m_face); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    int ascent() const { return m_ascent; }
    int height() const { return m_height; }

    std::optional<SourceGlyph> glyph(char32_t ucs) const {
        const FT_UInt index = FT_Get_Char_Index(m_face, ucs);
        if (index == 0)
            return std::nullopt;
        if (FT_Load_Glyph(m_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
            return std::nullopt;
        const FT_GlyphSlot slot = m_face->glyph;
        if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
            FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
        SourceGlyph g;
        const FT_Bitmap& b = slot->bitmap;
        g.bm = Bitmap(int(b.width), int(b.rows));
        for (int y = 0; y < int(b.rows); ++y)
            for (int x = 0; x < int(b.width); ++x)
                if (b.buffer[y * b.pitch + x / 8] & (0x80 >> (x % 8)))
                    g.bm.set(x, y);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.advance = int(slot->advance.x >> 6);
        return g;
    }

private:
    std::string m_path;
    FT_Face m_face = nullptr;
    int m_ascent = 0;
    int m_height = 0;
};

enum class Effect { None, Bold, Italic, BoldItalic };

// One source as a PTN font uses it: where its origin lands in the cell and how its strokes
// are changed.
struct Placement {
    const Source* src;
    int originX;  // cell column of the pen origin
    int baseline; // cell row of the baseline
    Effect effect;
};

Bitmap applyEffect(const Bitmap& in, Effect effect, int baselineInBitmap) {
    Bitmap out = in;
    if (effect == Effect::Italic || effect == Effect::BoldItalic) {
        // Shear: rows above the baseline lean right, one column per five rows.
        Bitmap sheared(in.w + 4, in.h);
        for (int y = 0; y < in.h; ++y) {
            const int shift = std::max(0, (baselineInBitmap - y + 1) / 5);
            for (int x = 0; x < in.w; ++x)
                if (in.at(x, y))
                    sheared.set(x + shift, y);
        }
        out = sheared;
    }
    if (effect == Effect::Bold || effect == Effect::BoldItalic) {
        Bitmap bold(out.w + 1, out.h);
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x)
                if (out.at(x, y)) {
                    bold.set(x, y);
                    bold.set(x + 1, y);
                }
        out = bold;
    }
    return out;
}

// The glyph of ucs from the first source that has it, placed into a cell of w x h.
Bitmap cellGlyph(const std::vector<Placement>& sources, char32_t ucs, int w, int h) {
    Bitmap cell(w, h);
    for (const Placement& p : sources) {
        auto g = p.src->glyph(ucs);
        if (!g)
            continue;
        const Bitmap bm = applyEffect(g->bm, p.effect, g->top);
        const int x0 = p.originX + g->left;
        const int y0 = p.baseline - g->top;
        for (int y = 0; y < bm.h; ++y)
            for (int x = 0; x < bm.w; ++x)
                if (bm.at(x, y))
                    cell.set(x0 + x, y0 + y);
        return cell;
    }
    return cell;
}

// Box-drawing and block glyphs must reach the edges of the cell so that they join with their
// neighbours and from one text line to the next: strokes that touch an edge of the source's
// own character cell are carried on to the same edge of the (larger) sign cell.
bool isBoxDrawing(char32_t ucs) {
    return ucs >= U'\u2500' && ucs <= U'\u259F';
}

Bitmap boxGlyph(const std::vector<Placement>& sources, char32_t ucs, int w, int h) {
    for (const Placement& p : sources) {
        auto g = p.src->glyph(ucs);
        if (!g)
            continue;
        Bitmap cell = cellGlyph({p}, ucs, w, h);
        const int left = p.originX, right = p.originX + g->advance - 1;
        const int top = p.baseline - p.src->ascent(), bottom = top + p.src->height() - 1;
        const Bitmap placed = cell;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < left; ++x)
                cell.set(x, y, cell.at(x, y) || placed.at(left, y));
            for (int x = right + 1; x < w; ++x)
                cell.set(x, y, cell.at(x, y) || placed.at(right, y));
        }
        const Bitmap widened = cell;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < top; ++y)
                cell.set(x, y, cell.at(x, y) || widened.at(x, top));
            for (int y = bottom + 1; y < h; ++y)
                cell.set(x, y, cell.at(x, y) || widened.at(x, bottom));
        }
        return cell;
    }
    return Bitmap(w, h);
}

// Columns [first, last] holding ink, or nullopt for a blank picture.
std::optional<std::pair<int, int>> inkColumns(const Bitmap& bm) {
    int first = bm.w, last = -1;
    for (int y = 0; y < bm.h; ++y)
        for (int x = 0; x < bm.w; ++x)
            if (bm.at(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    if (last < 0)
        return std::nullopt;
    return std::make_pair(first, last);
}

// Copies the ink of src into dst from column x, squeezing it to at most maxWidth columns.
void blitSqueezed(Bitmap& dst, const Bitmap& src, int x, int maxWidth) {
    auto ink = inkColumns(src);
    if (!ink)
        return;
    const int inkW = ink->second - ink->first + 1;
    const int outW = std::min(inkW, maxWidth);
    for (int ox = 0; ox < outW; ++ox) {
        const int sx = ink->first + (outW == inkW ? ox : ox * inkW / outW);
        for (int y = 0; y < src.h; ++y)
            if (src.at(sx, y))
                dst.set(x + ox, y);
    }
}

// The temperature glyphs: a degree ring followed by a squeezed letter, in one cell.
Bitmap degreeWith(const std::vector<Placement>& sources, char32_t letter, int w, int h) {
    const Bitmap deg = cellGlyph(sources, U'\u00B0', w, h);
    const Bitmap let = cellGlyph(sources, letter, w, h);
    Bitmap out(w, h);
    const auto degInk = inkColumns(deg);
    int x = 0;
    if (degInk) {
        const int dw = std::min(degInk->second - degInk->first + 1, std::max(2, w / 3));
        blitSqueezed(out, deg, 0, dw);
        x = dw + (w >= 8 ? 1 : 0);
    }
    blitSqueezed(out, let, x, w - x - (w >= 10 ? 1 : 0));
    return out;
}

// Single-byte code -> Unicode through iconv; nullopt when the code page leaves it unset.
std::optional<char32_t> decode(const char* codePage, int code) {
    iconv_t cd = iconv_open("UTF-32LE", codePage);
    if (cd == iconv_t(-1)) {
        std::fprintf(stderr, "fontgen: iconv lacks %s\n", codePage);
        std::exit(1);
    }
    char in = char(code);
    char32_t out = 0;
    char* ip = &in;
    size_t il = 1;
    char* op = reinterpret_cast<char*>(&out);
    size_t ol = sizeof out;
    const size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (rc == size_t(-1) || ol != 0)
        return std::nullopt;
    return out;
}

// The sign's OEM set keeps the graphic meaning of the control codes only above 127; code 127
// is the "house" glyph.
char32_t cp437(int code) {
    if (code == 127)
        return U'\u2302';
    auto u = decode("CP437", code);
    return u ? *u : U' ';
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void putText(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t room,
             const std::string& text) {
    for (std::size_t i = 0; i < room && i < text.size(); ++i)
        bytes[at + i] = std::uint8_t(text[i]);
}

struct PtnSpec {
    const char* file;
    const char* editorFile; // may be null
    int bytesPerRow;
    int rows;
    int firstBit; // bit of the 16-bit row (first byte high) of the leftmost column
    int columns;
    int lastCode; // glyphs are written for codes 32..lastCode
    bool degreeGlyphs;
    const char* description;
    std::vector<Placement> sources;
};

std::vector<std::uint8_t> makePtn(const PtnSpec& s) {
    const int g = s.bytesPerRow * s.rows;
    const int header = g + 6;
    const int count = s.lastCode - 32 + 1;
    std::vector<std::uint8_t> out(std::size_t(header + count * g), 0);
    // Header: "PTN", columns, rows, bytes per row, first code, glyph count (LE), then as much
    // of the description as fits. Nothing in the suite reads it.
    out[0] = 'P';
    out[1] = 'T';
    out[2] = 'N';
    out[3] = std::uint8_t(s.columns);
    out[4] = std::uint8_t(s.rows);
    out[5] = std::uint8_t(s.bytesPerRow);
    out[6] = 32;
    out[7] = std::uint8_t(count & 0xFF);
    out[8] = std::uint8_t(count >> 8);
    putText(out, 9, std::size_t(header - 9 - 1), s.description);

    for (int code = 32; code <= s.lastCode; ++code) {
        Bitmap cell;
        if (code > 255)
            cell = Bitmap(s.columns, s.rows);
        else if (s.degreeGlyphs && code == 176)
            cell = degreeWith(s.sources, U'C', s.columns, s.rows);
        else if (s.degreeGlyphs && code == 177)
            cell = degreeWith(s.sources, U'F', s.columns, s.rows);
        else if (s.degreeGlyphs && code == 178)
            cell = cellGlyph(s.sources, U'\u00B0', s.columns, s.rows);
        else if (s.rows <= 8 && isBoxDrawing(cp437(code)))
            cell = boxGlyph(s.sources, cp437(code), s.columns, s.rows);
        else
            cell = cellGlyph(s.sources, cp437(code), s.columns, s.rows);
        std::uint8_t* glyph = out.data() + header + (code - 32) * g;
        for (int row = 0; row < s.rows; ++row) {
            unsigned bits = 0;
            for (int col = 0; col < s.columns; ++col)
                if (cell.at(col, row))
                    bits |= 1u << (s.firstBit - col);
            if (s.bytesPerRow == 1) {
                glyph[row] = std::uint8_t(bits >> 8);
            } else {
                glyph[row * 2] = std::uint8_t(bits >> 8);
                glyph[row * 2 + 1] = std::uint8_t(bits & 0xFF);
            }
        }
    }
    return out;
}

struct VorSpec {
    const char* file;
    int height;
    const char* description;
    std::vector<Placement> sources; // originX 0; baseline in the glyph's rows
    int spaceWidth;
};

std::vector<std::uint8_t> makeVor(const VorSpec& s) {
    constexpr int kTable = 65;
    constexpr int kFirstGlyph = kTable + 512;
    const int bytesPerColumn = (s.height + 7) / 8;
    std::vector<std::uint8_t> out(kFirstGlyph, 0);
    // Header bytes nobody reads: a description, the height at 34, more description.
    putText(out, 0, 33, std::string("VOR FNT ") + s.description);
    out[34] = std::uint8_t(s.height);
    putText(out, 35, 29, "Windows-1252 proportional");

    auto addGlyph = [&](const Bitmap& cell, int first, int width) {
        const std::size_t at = out.size();
        out.push_back(std::uint8_t(width & 0xFF));
        out.push_back(std::uint8_t(width >> 8));
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < bytesPerColumn; ++b) {
                std::uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (cell.at(first + x, b * 8 + bit))
                        byte |= std::uint8_t(1u << bit);
                out.push_back(byte);
            }
        return at;
    };

    const int cellW = 32;
    const std::size_t blank = addGlyph(Bitmap(1, s.height), 0, s.spaceWidth);
    std::vector<std::size_t> offsets(256, blank);
    for (int code = 33; code <= 255; ++code) {
        auto u = decode("CP1252", code);
        if (!u || code == 127 || (code >= 0x80 && code < 0xA0 && *u < 0x100))
            continue;
        const Bitmap cell = cellGlyph(s.sources, *u, cellW, s.height);
        const auto ink = inkColumns(cell);
        if (!ink)
            continue;
        offsets[code] = addGlyph(cell, ink->first, ink->second - ink->first + 1);
    }
    if (out.size() > 0xFFFF) {
        std::fprintf(stderr, "fontgen: %s exceeds 16-bit offsets\n", s.file);
        std::exit(1);
    }
    for (int c = 0; c < 256; ++c) {
        out[kTable + 2 * c] = std::uint8_t(offsets[c] & 0xFF);
        out[kTable + 2 * c + 1] = std::uint8_t(offsets[c] >> 8);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontgen MISC-FONT-FOLDER TERMINUS-TTF OUTPUT-FOLDER\n");
        return 2;
    }
    const std::string misc = std::string(argv[1]) + "/";
    const std::string terminus = argv[2];
    const std::string outDir = std::string(argv[3]) + "/";
    if (FT_Init_FreeType(&g_ft))
        return 1;

    std::map<std::string, std::unique_ptr<Source>> cache;
    auto src = [&](const std::string& name, int height) -> const Source* {
        const std::string key = name + "@" + std::to_string(height);
        auto& slot = cache[key];
        if (!slot)
            slot = std::make_unique<Source>(name == "terminus" ? terminus : misc + name, height);
        return slot.get();
    };

    const Source* f5x7 = src("5x7.pcf.gz", 7);
    const Source* f5x8 = src("5x8.pcf.gz", 8);
    const Source* c7x8 = src("clR7x8.pcf.gz", 8);
    const Source* f8x16 = src("8x16.pcf.gz", 16);
    const Source* cB8x16 = src("clB8x16.pcf.gz", 16);
    const Source* t16 = src("terminus", 16);
    const Source* f9x15 = src("9x15.pcf.gz", 15);
    const Source* f9x15B = src("9x15B.pcf.gz", 15);
    const Source* f12x24 = src("12x24.pcf.gz", 24);
    const Source* t24 = src("terminus", 24);

    // Baselines: each source stands on the row that keeps its tallest glyphs inside the cell;
    // the 16-row fonts share row 12 so that they mix on one text line.
    // clang-format off
    const std::vector<PtnSpec> ptn = {
        // file           editor file      bpr rows bit cols last  degrees description
        {"CUR0507.PTN",  "CUR0507A.PTN",  1,  8, 14,  5, 255, true,  "5x7",
         {{f5x7, 0, 6, Effect::None}}},
        {"CUR0707.PTN",  "CUR0707A.PTN",  1,  8, 14,  7, 255, true,  "7x8",
         {{c7x8, 0, 7, Effect::None}, {f5x8, 1, 7, Effect::None}}},
        {"XMI0816.PTN",  "XMI0816A.PTN",  1, 16, 15,  8, 255, true,  "8x16",
         {{f8x16, 0, 13, Effect::None}, {t16, 0, 12, Effect::None}}},
        {"XMB0816.PTN",  "XMB0816A.PTN",  1, 16, 15,  8, 255, true,  "8x16b",
         {{cB8x16, 0, 12, Effect::None}, {t16, 0, 12, Effect::Bold}}},
        {"PCB0816.PTN",  "PCB0816A.PTN",  1, 16, 15,  8, 255, true,  "8x16b",
         {{t16, 0, 12, Effect::Bold}}},
        {"VOR1016.PTN",  "VOR1016A.PTN",  2, 16, 14, 10, 255, true,  "10x16 misc-fixed",
         {{f9x15, 0, 12, Effect::None}}},
        {"CURI1216.PTN", "CURI1216A.PTN", 2, 16, 15, 12, 255, true,  "11x16 italic",
         {{f9x15B, 0, 12, Effect::Italic}, {f9x15, 0, 12, Effect::BoldItalic}}},
        {"PCI1624.PTN",  nullptr,         2, 24, 15, 16, 256, false, "16x24 italic misc",
         {{f12x24, 1, 22, Effect::Italic}, {t24, 1, 19, Effect::Italic}}},
        {"PCB1624.PTN",  nullptr,         2, 24, 15, 16, 256, false, "16x24 bold terminus",
         {{t24, 1, 19, Effect::Bold}}},
    };
    // clang-format on
    for (const PtnSpec& s : ptn) {
        const auto bytes = makePtn(s);
        writeFile(outDir + s.file, bytes);
        if (s.editorFile)
            writeFile(outDir + s.editorFile, bytes);
    }

    const Source* f6x10 = src("6x10.pcf.gz", 10);
    const Source* f7x13 = src("7x13.pcf.gz", 13);
    const Source* f7x13B = src("7x13B.pcf.gz", 13);
    const Source* f10x20 = src("10x20.pcf.gz", 20);
    const std::vector<VorSpec> vor = {
        {"PROP08.FNT", 8, "8px misc-fixed 5x8", {{f5x8, 0, 7, Effect::None}}, 3},
        {"PROP10.FNT", 10, "10px misc-fixed 6x10", {{f6x10, 0, 8, Effect::None}}, 3},
        {"PROP13.FNT", 13, "13px misc-fixed 7x13", {{f7x13, 0, 11, Effect::None}}, 4},
        {"PROPB13.FNT",
         13,
         "13px misc-fixed 7x13B",
         {{f7x13B, 0, 11, Effect::None}, {f7x13, 0, 11, Effect::Bold}},
         4},
        {"PROP15.FNT", 15, "15px misc-fixed 9x15", {{f9x15, 0, 12, Effect::None}}, 4},
        {"PROP20.FNT", 20, "20px misc-fixed 10x20", {{f10x20, 0, 16, Effect::None}}, 5},
        {"PROP24.FNT", 24, "24px terminus 12x24", {{t24, 0, 19, Effect::None}}, 6},
    };
    for (const VorSpec& s : vor)
        writeFile(outDir + s.file, makeVor(s));

    cache.clear();
    FT_Done_FreeType(g_ft);
    return 0;
}
