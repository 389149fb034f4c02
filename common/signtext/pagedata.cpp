#include "common/signtext/pagedata.h"

namespace signtext {
TPageData::TPageData() {
    align.fill(QByteArrayLiteral("L"));
    speed.fill(3);
}
} // namespace signtext
