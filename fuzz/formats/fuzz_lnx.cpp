// ".LNX" page files, read as the editor reads them (one snapshot of the INI engine) and
// built into sign text.
#include "common/signtext/pagedata.h"
#include "common/signtext/signtext.h"

#include <cstdlib>

// Every allocation of an input is freed before the next input starts, so a small quarantine
// still catches a use after free, and the run's memory stays what the reader needs rather
// than the sanitizer's default 256 MB of freed blocks.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const signtext::PageFileResult r = signtext::readPageFileContent(bytes, 4);
    if (r.pages.size() > signtext::kMaxPages)
        std::abort();

    signtext::BuildOptions options;
    options.fileName = QStringLiteral("FUZZ.TXT");
    options.sendImmediately = true;
    const QByteArray text = signtext::joinLines(signtext::buildSignText(r.pages, options));
    // Codes were brought into range as they were read: what the builder writes, a reader
    // takes whole.
    if (signtext::read(text).status != signtext::ReadStatus::Ok)
        std::abort();
    return 0;
}
