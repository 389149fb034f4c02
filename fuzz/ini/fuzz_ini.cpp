// Settings files come from anywhere: every byte string must read without failing, and a
// write must always be readable back, whatever the file held before.
#include "common/settings/inifile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    using settings::IniFile;

    const QString value = IniFile::lookup(bytes, QStringLiteral("System"),
                                          QStringLiteral("Com Port"), QStringLiteral("COM1"));
    if (value.size() > bytes.size() + 4)
        std::abort();
    (void)IniFile::parseProfileInt(IniFile::decode(bytes));

    // Names taken from the input itself.
    const qsizetype cut = bytes.indexOf('\0');
    if (cut > 0) {
        const QString section = IniFile::decode(bytes.left(cut));
        (void)IniFile::lookup(bytes, section, section, QString());
    }

    const QString written = QStringLiteral("v a=l");
    const QByteArray after =
        IniFile::withValue(bytes, QStringLiteral("Sign 7"), QStringLiteral("Name"), written);
    if (IniFile::lookup(after, QStringLiteral("SIGN 7"), QStringLiteral("name"), QString()) !=
        written)
        std::abort();
    // A new key is one contiguous insertion: every byte the file held stays, in order.
    if (IniFile::lookup(bytes, QStringLiteral("Sign 7"), QStringLiteral("Name"),
                        QStringLiteral("\x01")) == QStringLiteral("\x01")) {
        const qsizetype extra = after.size() - bytes.size();
        qsizetype i = 0;
        while (i < bytes.size() && bytes[i] == after[i])
            ++i;
        if (extra <= 0 || after.mid(i + extra) != bytes.mid(i))
            std::abort();
    }
    return 0;
}
