// ".LNX" page files, read through the INI engine and built into sign text.
#include "common/settings/inifile.h"
#include "common/signtext/pagedata.h"
#include "common/signtext/signtext.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const signtext::PageFileAccess file{
        [&](const QString& s, const QString& k, const QString& def) {
            return settings::IniFile::lookup(bytes, s, k, def);
        },
        {}};
    const signtext::PageFileResult r = signtext::readPageFile(file, 4);
    if (r.pages.size() > signtext::kMaxPages)
        std::abort();

    signtext::BuildOptions options;
    options.fileName = QStringLiteral("FUZZ.TXT");
    options.sendImmediately = true;
    const QByteArray text = signtext::joinLines(signtext::buildSignText(r.pages, options));
    // What the builder writes, a reader takes whole (function and speed codes that do not
    // fit their one- and two-digit fields aside).
    bool codesFit = true;
    for (const signtext::TPageData& p : r.pages) {
        for (int m = 0; m < options.frames; ++m)
            codesFit = codesFit && p.func[m] < 100 && p.speed[m] < 10;
    }
    if (codesFit && signtext::read(text).status != signtext::ReadStatus::Ok)
        std::abort();
    return 0;
}
