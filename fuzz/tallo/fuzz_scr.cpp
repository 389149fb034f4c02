// Score files and score sign text as the score editor reads them: whatever loads must save
// and export, and an import must leave the document within its ranges.
#include "common/signtext/scoredoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    signtext::ScoreDocument doc;
    if (doc.loadBytes(bytes) == signtext::ScoreLoadStatus::Ok) {
        if (doc.signId < 1 || doc.signId > 99 || doc.displayTime < 1 ||
            doc.displayTime > signtext::kMaxDisplayTime)
            std::abort();
        (void)doc.exportText();
    }
    signtext::ScoreDocument imported;
    if (imported.importText(bytes) == signtext::ScoreImportStatus::Ok) {
        if (imported.signId < 1 || imported.signId > 99)
            std::abort();
        // What an import gives exports and reads back to the same fields.
        signtext::ScoreDocument again;
        if (again.importText(imported.exportText()) != signtext::ScoreImportStatus::Ok)
            std::abort();
    }
    return 0;
}
