// SEND.MSG as the sender walks it: any bytes give whole records up to the first cut one,
// and those records framed again are exactly the bytes they came from.
#include "linex/core/sendmsg.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    linex::SendMsgReader reader(bytes);
    QList<QByteArray> records;
    QByteArray record;
    qsizetype lastDone = 0;
    while (reader.next(record)) {
        if (reader.done() <= lastDone || reader.done() > reader.total())
            std::abort();
        lastDone = reader.done();
        records.append(record);
    }
    const QByteArray again = linex::encodeSendMsg(records);
    if (again != bytes.left(reader.done()))
        std::abort();
    if (reader.truncated() == (reader.done() == bytes.size()))
        std::abort();
    return 0;
}
