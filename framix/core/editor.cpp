#include "framix/core/editor.h"

#include "common/anx/rgb332.h"
#include "common/fonts/textrender.h"
#include "common/platform/paths.h"
#include "common/signtext/codepage.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace framix {

namespace {

constexpr int kLargestMarker = 255; // go-to and background numbers are single bytes

QImage blankPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Full-colour picture of W x H RGB332 bytes, each byte widened without filling.
QImage fromRgb332(const std::vector<std::uint8_t>& bytes, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull() || bytes.size() < std::size_t(w) * std::size_t(h))
        return blankPicture(w, h);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* src = bytes.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            line[x] = anx::editorColour(src[x]);
    }
    return image;
}

std::vector<std::uint8_t> toRgb332(const QImage& image) {
    const QImage rgb =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint8_t> out(std::size_t(rgb.width()) * std::size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        anx::reduceToRgb332(reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y)),
                            out.data() + std::size_t(y) * rgb.width(), std::size_t(rgb.width()));
    return out;
}

std::optional<int> parseNumber(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::uint8_t markerByte(int number) {
    return number > 0 && number <= kLargestMarker ? std::uint8_t(number) : 0;
}

// Draws src into dst with its top-left at (x, y), clipped to dst.
void blit(QImage& dst, const QImage& src, int x, int y) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(dst.width(), x + src.width());
    const int y1 = std::min(dst.height(), y + src.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int row = y0; row < y1; ++row) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(row - y)) + (x0 - x);
        auto* d = reinterpret_cast<QRgb*>(dst.scanLine(row)) + x0;
        std::copy(s, s + (x1 - x0), d);
    }
}

} // namespace

bool needsFitting(QSize picture, QSize sign) {
    return picture.width() > sign.width() || picture.height() > sign.height();
}

QString fitQuestion(QSize picture, QSize sign) {
    return QStringLiteral("Your selected image size (%1 X %2) is bigger than your signs matrix "
                          "configuration (%3 X %4).  Would you like to stretch the image to fit?")
        .arg(picture.width())
        .arg(picture.height())
        .arg(sign.width())
        .arg(sign.height());
}

QImage fitPicture(const QImage& picture, QSize sign, bool stretch) {
    QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    if (!needsFitting(rgb.size(), sign))
        return rgb;
    if (stretch)
        return rgb.scaled(sign, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    return rgb.copy(0, 0, std::min(rgb.width(), sign.width()),
                    std::min(rgb.height(), sign.height()));
}

// ---------------------------------------------------------------------------------------

TextRenderer::TextRenderer(QString fontFolder, fonts::VorMargins margins)
    : m_fontFolder(std::move(fontFolder)), m_margins(margins) {}

void TextRenderer::setMargins(const fonts::VorMargins& margins) {
    m_margins = margins;
    m_pictures.clear();
}

const fonts::VorFont* TextRenderer::vorFont(const QString& name) {
    const QString key = name.toUpper();
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        std::optional<fonts::VorFont> font =
            fonts::VorFont::load(platform::resolvePath(name, m_fontFolder));
        it = m_fonts.insert(key, font ? std::make_shared<fonts::VorFont>(std::move(*font))
                                      : std::shared_ptr<fonts::VorFont>());
    }
    return it->get();
}

QImage TextRenderer::render(const anx::TextObject& o, bool selected) {
    const QString key = QStringLiteral("%1\x1f%2\x1f%3\x1f%4\x1f%5\x1f%6")
                            .arg(o.fontName)
                            .arg(o.fontSize)
                            .arg(o.backColour)
                            .arg(o.textColour)
                            .arg(selected)
                            .arg(o.content);
    if (auto it = m_pictures.constFind(key); it != m_pictures.constEnd())
        return *it;
    // A long editing session makes many pictures; the cache only has to serve the frames in use.
    if (m_pictures.size() > 4096)
        m_pictures.clear();
    QImage image =
        fonts::renderTextObject(
            o, [this](const QString& name) { return vorFont(name); }, m_margins, selected)
            .image;
    m_pictures.insert(key, image);
    return image;
}

QString TextRenderer::missingCharacters(const anx::TextObject& object) {
    if (!fonts::isVorFontName(object.fontName) || object.content.isEmpty())
        return {};
    const fonts::VorFont* font = vorFont(object.fontName);
    QString missing;
    for (const QChar ch : object.content) {
        if (missing.contains(ch))
            continue;
        const QByteArray code = signtext::encode(signtext::CodePage::Windows1252, QString(ch));
        // A character the file's code page lacks is stored as "?".
        bool drawn = code.size() == 1 && (code != "?" || ch == QLatin1Char('?'));
        if (drawn) {
            const auto glyph = font ? font->glyph(std::uint8_t(code.at(0))) : std::nullopt;
            drawn = glyph && (ch.isSpace() || std::any_of(glyph->bits.cbegin(), glyph->bits.cend(),
                                                          [](char b) { return b != 0; }));
        }
        if (!drawn)
            missing += ch;
    }
    return missing;
}

// ---------------------------------------------------------------------------------------

Editor::Editor(QSize sign) : m_sign(sign) {}

const EditorFrame* Editor::currentFrame() const {
    return m_current >= 0 && m_current < count() ? &m_frames.at(m_current) : nullptr;
}

EditorFrame* Editor::currentFrame() {
    return m_current >= 0 && m_current < count() ? &m_frames[m_current] : nullptr;
}

void Editor::newMessage(const QString& name) {
    m_frames.clear();
    m_current = -1;
    m_fileName = name;
    m_modified = false;
}

void Editor::touchShown(const EditorFrame* before) {
    const EditorFrame* now = currentFrame();
    auto rect = [](const EditorFrame* f) {
        return f ? std::array<int, 4>{f->record.x, f->record.y, f->record.w, f->record.h}
                 : std::array<int, 4>{-1, -1, -1, -1};
    };
    // The shown position and size changing counts as an edit, as in the frame row's fields.
    if (rect(before) != rect(now))
        m_modified = true;
}

void Editor::setCurrent(int index) {
    if (m_frames.isEmpty())
        return;
    const EditorFrame before = *currentFrame();
    m_current = std::clamp(index, 0, count() - 1);
    touchShown(&before);
}

Outcome Editor::insertFrame(EditorFrame frame) {
    if (count() >= kMaxFrames)
        return Outcome::refused(QString::fromLatin1(text::kTooManyFrames));
    m_frames.insert(m_current + 1, std::move(frame));
    ++m_current;
    m_modified = true;
    return {};
}

Outcome Editor::insertPicture(const QImage& picture, const QByteArray& functions,
                              std::uint8_t speed) {
    EditorFrame f;
    f.raw = picture.convertToFormat(QImage::Format_RGB32);
    f.record.w = std::uint16_t(f.raw.width());
    f.record.h = std::uint16_t(f.raw.height());
    f.record.functions = functions.left(kMaxFunctionChars);
    f.record.speed = speed;
    return insertFrame(std::move(f));
}

Outcome Editor::insertBlank(int w, int h) {
    return insertPicture(blankPicture(w, h), {}, 0);
}

Outcome Editor::insertTravel(const anx::TextObject& proto) {
    if (count() >= kMaxFrames)
        return Outcome::refused(QString::fromLatin1(text::kTooManyFrames));
    EditorFrame f;
    f.record.functions = "0";
    f.record.speed = 'C';
    // The line scrolls over the picture of the frame before it, which becomes a background
    // frame unless it already names one. Without a frame before there is nothing to show.
    if (EditorFrame* before = currentFrame()) {
        if (before->background == 0)
            before->background = m_current + 1;
        f.background = before->background;
    }
    anx::TextObject t = proto;
    t.x = 0;
    t.y = 0;
    f.texts.append(t);
    return insertFrame(std::move(f));
}

namespace {

EditorFrame fromFile(const anx::Frame& in) {
    EditorFrame f;
    f.record = in.record;
    f.target = in.record.gotoTarget;
    f.background = in.record.background;
    const auto& bytes = in.rawPicture.empty() || in.record.isTravel() ? in.picture : in.rawPicture;
    // A travel frame is rebuilt from its text; without one its stored line is all there is.
    if (!in.record.isTravel() || in.texts.isEmpty())
        f.raw = fromRgb332(bytes, in.record.w, in.record.h);
    f.texts = in.texts.mid(0, kMaxTexts);
    return f;
}

} // namespace

Outcome Editor::insertMessage(const anx::Message& message) {
    if (count() + message.frames.size() > kMaxFrames)
        return Outcome::refused(QString::fromLatin1(text::kTooManyFrames));
    for (const anx::Frame& frame : message.frames)
        insertFrame(fromFile(frame));
    m_modified = true;
    return {};
}

void Editor::openMessage(const anx::Message& message, const QString& name) {
    newMessage(name);
    for (const anx::Frame& frame : message.frames.mid(0, kMaxFrames))
        m_frames.append(fromFile(frame));
    m_current = m_frames.isEmpty() ? -1 : 0;
    m_modified = false;
}

Outcome Editor::replacePicture(const QImage& picture) {
    EditorFrame* f = currentFrame();
    if (!f || f->isTravel())
        return Outcome::refused();
    f->raw = picture.convertToFormat(QImage::Format_RGB32);
    f->record.x = 0;
    f->record.y = 0;
    f->record.w = std::uint16_t(f->raw.width());
    f->record.h = std::uint16_t(f->raw.height());
    m_modified = true;
    return {};
}

Outcome Editor::deleteCurrent() {
    if (!currentFrame())
        return Outcome::refused();
    m_frames.removeAt(m_current);
    m_current = std::min(m_current, count() - 1);
    m_modified = true;
    return {};
}

// ---------------------------------------------------------------------------------------

Outcome Editor::setGoto(const QString& targetText, const QString& loopText) {
    EditorFrame* f = currentFrame();
    if (!f)
        return Outcome::refused(QString::fromLatin1(text::kInvalidTarget));
    if (f->target != 0)
        return Outcome::refused(QString::fromLatin1(text::kJumpSet));
    const std::optional<int> target = parseNumber(targetText);
    if (!target || *target < 1 || *target > count())
        return Outcome::refused(QString::fromLatin1(text::kInvalidTarget));
    const std::optional<int> loop = parseNumber(loopText);
    if (!loop || *loop < 1 || *loop > 9)
        return Outcome::refused(QString::fromLatin1(text::kLoopRange));
    const int first = *target - 1;
    if (first >= m_current)
        return Outcome::refused(QString::fromLatin1(text::kIntersected));
    // Loops neither nest nor overlap: every frame the new loop spans must be free.
    for (int i = first; i <= m_current; ++i) {
        const EditorFrame& g = m_frames.at(i);
        if (g.target != 0 || g.record.loopCount != 0)
            return Outcome::refused(QString::fromLatin1(text::kIntersected));
    }
    for (int i = first; i <= m_current; ++i)
        m_frames[i].record.loopCount = std::uint8_t(*loop);
    f->target = *target;
    m_modified = true;
    return {};
}

Outcome Editor::clearGoto() {
    EditorFrame* f = currentFrame();
    if (!f || f->target == 0)
        return Outcome::refused(QString::fromLatin1(text::kNoLoop));
    f->target = 0;
    f->record.loopCount = 0;
    for (int i = m_current - 1; i >= 0 && m_frames.at(i).target == 0; --i)
        m_frames[i].record.loopCount = 0;
    m_modified = true;
    return {};
}

void Editor::setBackground(bool use) {
    if (EditorFrame* f = currentFrame()) {
        f->background = use ? m_current + 1 : 0;
        m_modified = true;
    }
}

void Editor::setFunctions(const QString& functions, char speed) {
    if (EditorFrame* f = currentFrame()) {
        f->record.functions = functions.left(kMaxFunctionChars).toLatin1();
        f->record.speed = std::uint8_t(speed);
        m_modified = true;
    }
}

void Editor::setTravelSpeed(char speed) {
    if (EditorFrame* f = currentFrame()) {
        f->record.speed = std::uint8_t(speed);
        m_modified = true;
    }
}

// ---------------------------------------------------------------------------------------

QPoint Editor::newTextPosition(int selected, TextRenderer& renderer) const {
    const EditorFrame* f = currentFrame();
    if (!f || selected < 0 || selected >= f->texts.size())
        return {0, 0};
    const anx::TextObject& t = f->texts.at(selected);
    return {t.x, t.y + renderer.render(t).height()};
}

Outcome Editor::addText(const anx::TextObject& object, int* index) {
    EditorFrame* f = currentFrame();
    if (!f || f->texts.size() >= kMaxTexts)
        return Outcome::refused();
    anx::TextObject t = object;
    t.x = std::max(0, t.x);
    t.y = std::max(0, t.y);
    f->texts.append(t);
    if (index)
        *index = int(f->texts.size()) - 1;
    m_modified = true;
    return {};
}

Outcome Editor::newText(const anx::TextObject& proto, int selected, TextRenderer& renderer,
                        int* index) {
    if (isEmpty()) {
        if (Outcome o = insertBlank(m_sign.width(), m_sign.height()); !o.ok)
            return o;
        selected = -1;
    }
    const EditorFrame* f = currentFrame();
    if (f->texts.size() >= kMaxTexts)
        return Outcome::refused();
    anx::TextObject t = proto;
    const QPoint at = newTextPosition(selected, renderer);
    t.x = at.x();
    t.y = at.y();
    return addText(t, index);
}

void Editor::updateText(int i, const anx::TextObject& object) {
    EditorFrame* f = currentFrame();
    if (!f || i < 0 || i >= f->texts.size())
        return;
    anx::TextObject& t = f->texts[i];
    const int x = t.x, y = t.y;
    t = object;
    t.x = x;
    t.y = y;
    m_modified = true;
}

void Editor::moveText(int i, int x, int y, TextRenderer& renderer) {
    EditorFrame* f = currentFrame();
    if (!f || i < 0 || i >= f->texts.size())
        return;
    anx::TextObject& t = f->texts[i];
    if (!f->isTravel()) {
        const QSize size = renderer.render(t).size();
        x = std::min(x, m_sign.width() - size.width());
        y = std::min(y, m_sign.height() - size.height());
    }
    // The file's record holds positions as 16-bit numbers: a negative one would wrap.
    x = std::clamp(x, 0, 0xFFFF);
    y = std::clamp(y, 0, 0xFFFF);
    if (t.x != x || t.y != y) {
        t.x = x;
        t.y = y;
        m_modified = true;
    }
}

void Editor::movePicture(int x, int y) {
    EditorFrame* f = currentFrame();
    if (!f || f->isTravel())
        return;
    x = std::max(0, std::min(x, m_sign.width() - int(f->record.w)));
    y = std::max(0, std::min(y, m_sign.height() - int(f->record.h)));
    if (f->record.x != x || f->record.y != y) {
        f->record.x = std::uint16_t(x);
        f->record.y = std::uint16_t(y);
        m_modified = true;
    }
}

Outcome Editor::removeText(int i) {
    EditorFrame* f = currentFrame();
    if (!f || i < 0 || i >= f->texts.size())
        return Outcome::refused();
    f->texts.removeAt(i);
    m_modified = true;
    return {};
}

void Editor::removeAllTexts() {
    EditorFrame* f = currentFrame();
    if (f && !f->texts.isEmpty()) {
        f->texts.clear();
        m_modified = true;
    }
}

// ---------------------------------------------------------------------------------------

QString Editor::gotoCaption(int index) const {
    if (index < 0 || index >= count())
        return QStringLiteral("Go-To: ---, Loop: -");
    const EditorFrame& f = m_frames.at(index);
    const int loop = f.record.loopCount;
    QString target = QStringLiteral("---");
    if (f.target != 0)
        target = QStringLiteral("%1").arg(f.target, 3, 10, QLatin1Char('0'));
    else if (loop != 0)
        target = index > 0 && m_frames.at(index - 1).record.loopCount == loop
                     ? QStringLiteral("< >")
                     : QStringLiteral("  >");
    const QString loopText = loop != 0 ? QString::number(loop) : QStringLiteral("-");
    return QStringLiteral("Go-To: %1, Loop: %2").arg(target, loopText);
}

QString Editor::backgroundCaption(int index) const {
    if (index < 0 || index >= count())
        return QStringLiteral("Background: 000");
    const int bg = m_frames.at(index).background;
    if (bg == index + 1)
        return QStringLiteral("Background: set");
    return QStringLiteral("Background: %1").arg(bg, 3, 10, QLatin1Char('0'));
}

QString Editor::positionLabel() const {
    if (isEmpty())
        return QStringLiteral("0/0");
    return QStringLiteral("%1 of %2").arg(m_current + 1).arg(count());
}

QString Editor::travelLabel(int index) const {
    char letter = 'C';
    if (index >= 0 && index < count()) {
        const std::uint8_t s = m_frames.at(index).record.speed;
        if (s >= 'A' && s <= 'E')
            letter = char(s);
    }
    return QStringLiteral("Travel(%1)").arg(QLatin1Char(letter));
}

QString Editor::speedName(std::uint8_t speed) {
    static const char* const names[] = {"Slowest", "Slow", "Normal", "Fast", "Fastest"};
    if (speed < 'A' || speed > 'E')
        return {};
    return QString::fromLatin1(names[speed - 'A']);
}

// ---------------------------------------------------------------------------------------

QImage Editor::composedPicture(int index, TextRenderer& renderer) const {
    const EditorFrame& f = m_frames.at(index);
    if (f.isTravel())
        return f.texts.isEmpty() ? f.raw : renderer.render(f.texts.first());
    QImage out = f.raw.isNull() ? blankPicture(f.record.w, f.record.h) : f.raw.copy();
    for (const anx::TextObject& t : f.texts)
        blit(out, renderer.render(t), t.x - f.record.x, t.y - f.record.y);
    return out;
}

anx::Message Editor::toMessage(TextRenderer& renderer) const {
    anx::Message m;
    m.frames.reserve(count());
    for (int n = 0; n < count(); ++n) {
        const EditorFrame& f = m_frames.at(n);
        anx::Frame out;
        out.record = f.record;
        out.record.index = std::uint16_t(n);
        out.record.gotoTarget = markerByte(f.target);
        out.record.background = markerByte(f.background);
        out.texts = f.texts;
        const QImage composed = composedPicture(n, renderer);
        if (f.isTravel()) {
            if (!f.texts.isEmpty()) {
                out.record.x = std::uint16_t(f.texts.first().x);
                out.record.y = std::uint16_t(f.texts.first().y);
            }
            out.record.w = std::uint16_t(composed.width());
            out.record.h = std::uint16_t(composed.height());
            out.picture = toRgb332(composed);
        } else {
            out.picture = toRgb332(composed);
            if (!f.texts.isEmpty())
                out.rawPicture = toRgb332(f.raw.isNull() ? composed : f.raw);
        }
        m.frames.append(std::move(out));
    }
    return m;
}

QStringList Editor::checkMessage(TextRenderer& renderer) const {
    QStringList notes;
    for (int n = 0; n < count(); ++n) {
        const EditorFrame& f = m_frames.at(n);
        int x = f.record.x, y = f.record.y, w = f.record.w, h = f.record.h;
        if (f.isTravel() && !f.texts.isEmpty()) {
            const QImage line = renderer.render(f.texts.first());
            x = f.texts.first().x;
            y = f.texts.first().y;
            w = line.width();
            h = line.height();
        }
        if (x + w > anx::kScreenWidth || y + h > anx::kScreenHeight)
            notes << QStringLiteral("Frame %1 lies outside 512 X 256 (%2, %3, %4 X %5): players "
                                    "stop there.")
                         .arg(n + 1)
                         .arg(x)
                         .arg(y)
                         .arg(w)
                         .arg(h);
        for (int k = 0; k < f.texts.size(); ++k) {
            const QString missing = renderer.missingCharacters(f.texts.at(k));
            if (!missing.isEmpty())
                notes << QStringLiteral("Frame %1, text %2: %3 has no \"%4\".")
                             .arg(n + 1)
                             .arg(k + 1)
                             .arg(f.texts.at(k).fontName, missing);
        }
        auto checkNumber = [&](int number, const char* what) {
            if (number > kLargestMarker)
                notes << QStringLiteral("Frame %1: %2 %3 is above 255 and is not saved.")
                             .arg(n + 1)
                             .arg(QLatin1String(what))
                             .arg(number);
            else if (number > count())
                notes << QStringLiteral("Frame %1: %2 %3 names no frame.")
                             .arg(n + 1)
                             .arg(QLatin1String(what))
                             .arg(number);
        };
        checkNumber(f.target, "go-to");
        checkNumber(f.background, "background");
    }
    return notes;
}

QStringList frameNumbers(int count) {
    QStringList list;
    list.reserve(count);
    for (int i = 1; i <= count; ++i)
        list << QString::number(i);
    return list;
}

} // namespace framix
