// Sign text as the player reads it and as the score editor imports it.
#include "common/signtext/score.h"
#include "common/signtext/signtext.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const signtext::Script script = signtext::read(bytes);
    std::int64_t last = 0;
    for (const signtext::Command& c : script.commands) {
        if (c.endOffset < last || c.endOffset > bytes.size())
            std::abort();
        last = c.endOffset;
        for (const signtext::ContentItem& i : c.text.items) {
            if (i.text.size() > signtext::kMaxSegment)
                std::abort();
        }
    }

    const signtext::ScoreImport score = signtext::importScore(bytes);
    if (score.fields.size() > signtext::kScoreFields || score.signId < 1 || score.signId > 99)
        std::abort();
    // An imported score exports to sign text that the player accepts.
    if (score.status == signtext::ScoreImportStatus::Ok &&
        signtext::read(signtext::exportScore(score.signId, score.displayTime, score.fields))
                .status == signtext::ReadStatus::BadHeader)
        std::abort();
    return 0;
}
