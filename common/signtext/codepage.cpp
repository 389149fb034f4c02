#include "common/signtext/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace signtext {

namespace {

const char* iconvName(CodePage page) {
    return page == CodePage::Cp437 ? "CP437" : "CP1252";
}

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
    // Bytes the code page leaves undefined keep their value as a character, so a file read
    // and written again keeps them.
    const QByteArray utf8 =
        convert("UTF-8", iconvName(page), bytes, [](const char* p, std::size_t, QByteArray& out) {
            out.append(QString(QChar(static_cast<std::uint8_t>(*p))).toUtf8());
            return std::size_t(1);
        });
    return QString::fromUtf8(utf8);
}

QByteArray encode(CodePage page, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return convert(
        iconvName(page), "UTF-8", utf8, [](const char* p, std::size_t left, QByteArray& out) {
            // One UTF-8 sequence is replaced; a C1 control (an undefined byte
            // read back) goes out as that byte.
            const auto lead = static_cast<std::uint8_t>(*p);
            std::size_t len = 1;
            if (lead >= 0xF0)
                len = 4;
            else if (lead >= 0xE0)
                len = 3;
            else if (lead >= 0xC0)
                len = 2;
            len = std::min(len, left);
            const QString ch = QString::fromUtf8(p, static_cast<qsizetype>(len));
            if (ch.size() == 1 && ch.at(0).unicode() >= 0x80 && ch.at(0).unicode() < 0xA0)
                out.append(static_cast<char>(ch.at(0).unicode()));
            else
                out.append('?');
            return len;
        });
}

} // namespace signtext
