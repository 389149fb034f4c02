// The sign's listing (DIR.TMP) is written by the sign: any bytes must read without harm,
// and every entry must name a sign file the remote pane can act on.
#include "common/link/signlisting.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (bool debugMode : {false, true}) {
        const signlink::SignListing listing = signlink::parseSignListing(text, debugMode);
        for (const QString& line : listing.entries) {
            const QString name = signlink::signFileNameOfEntry(line);
            (void)signlink::isSystemFileName(name);
        }
    }
    return 0;
}
