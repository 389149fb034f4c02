#include "common/signtext/codepage.h"

#include "common/settings/inifile.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace signtext {

namespace {

// Runs iconv over the whole input; onFailure is asked for the replacement of an input unit
// that has no counterpart and returns how many input bytes it stands for.
template <typename OnFailure>
QByteArray convert(const char* to, const char* from, const QByteArray& in, OnFailure onFailure) {
    QByteArray out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    std::vector<char> buf(static_cast<std::size_t>(in.size()) * 4 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    std::size_t inLeft = static_cast<std::size_t>(in.size());
    while (inLeft > 0) {
        char* outPtr = buf.data();
        std::size_t outLeft = buf.size();
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf.data(), static_cast<qsizetype>(outPtr - buf.data()));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            const std::size_t skip = onFailure(inPtr, inLeft, out);
            inPtr += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QString decode(CodePage page, const QByteArray& bytes) {
    if (page == CodePage::Windows1252)
        return settings::IniFile::decode(bytes);
    const QByteArray utf8 =
        convert("UTF-8", "CP437", bytes, [](const char* p, std::size_t, QByteArray& out) {
            // CP437 defines all 256 bytes; kept for an iconv without some of them.
            out.append(QString(QChar(static_cast<std::uint8_t>(*p))).toUtf8());
            return std::size_t(1);
        });
    return QString::fromUtf8(utf8);
}

QByteArray encode(CodePage page, const QString& text) {
    if (page == CodePage::Windows1252)
        return settings::IniFile::encode(text);
    const QByteArray utf8 = text.toUtf8();
    return convert("CP437", "UTF-8", utf8, [](const char* p, std::size_t left, QByteArray& out) {
        // One UTF-8 sequence has no CP437 byte: it becomes "?".
        const auto lead = static_cast<std::uint8_t>(*p);
        const std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        out.append('?');
        return std::min(len, left);
    });
}

QString unmappable(CodePage page, const QString& text) {
    QString out;
    QList<char32_t> seen;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80 || seen.contains(c))
            continue;
        seen.append(c);
        const QString one = QString::fromUcs4(&c, 1);
        if (decode(page, encode(page, one)) != one)
            out += one;
    }
    return out;
}

} // namespace signtext
