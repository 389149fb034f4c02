#include "common/settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using settings::IniFile;
using settings::WriteStatus;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kSample = "; settings written by hand\r\n"
                           "[System]\r\n"
                           "Com Port=COM2\r\n"
                           "  Baud Rate  =  19200  \r\n"
                           "Quoted=\"  spaced  \"\r\n"
                           "Single='x'\r\n"
                           "HalfQuote=\"abc\r\n"
                           "Empty=\r\n"
                           "Eq=a=b\r\n"
                           "Dup=first\r\n"
                           "dup=second\r\n"
                           "\r\n"
                           "[ Main Menu ]\r\n"
                           "Program Path=C:\\Tools\\Pixlet.exe\n"
                           "NoEquals\r\n"
                           "Old Mac=CR only\r"
                           "After Mac=next\r"
                           "[system]\r\n"
                           "Later=ignored\r\n"
                           "[SIGN 1]\r\n"
                           "Name=Hall";

struct ReadCase {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
};

} // namespace

TEST(IniFileRead, FollowsProfileRules) {
    const ReadCase cases[] = {
        {"System", "Com Port", "x", "COM2"},
        {"SYSTEM", "com port", "x", "COM2"},       // names without regard to case
        {" System ", " Baud Rate ", "x", "19200"}, // blanks trimmed
        {"System", "Quoted", "x", "  spaced  "},   // one pair of quotes removed
        {"System", "Single", "x", "x"},            // single quotes too
        {"System", "HalfQuote", "x", "\"abc"},     // unmatched quote kept
        {"System", "Empty", "def", ""},            // present but empty: not the default
        {"System", "Eq", "x", "a=b"},              // first "=" splits
        {"System", "Dup", "x", "first"},           // first of duplicates wins
        {"System", "Missing", "def", "def"},       // missing key
        {"Nowhere", "Com Port", "def", "def"},     // missing section
        {"main menu", "program path", "x", "C:\\Tools\\Pixlet.exe"}, // LF-only line end
        {"SIGN 1", "Name", "x", "Hall"},                             // no final line end
        {"Main Menu", "NoEquals", "def", "def"},                     // a line without "=" is no key
        {"Main Menu", "Old Mac", "x", "CR only"},                    // CR alone ends a line
        {"Main Menu", "After Mac", "x", "next"},
        {"System", "Later", "def", "def"},         // a later section of the same name is ignored
        {"System", "Missing", "  def  ", "  def"}, // the default loses its trailing spaces
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(IniFile::lookup(kSample, c.section, c.key, c.def), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

TEST(IniFileRead, ValuesAreReadWholeUnlessAFixedBufferIsAsked) {
    const QString longValue(300, QLatin1Char('v'));
    const QByteArray plain = "[A]\r\nk=" + longValue.toLatin1() + "\r\n";
    const QByteArray quotedFile = "[A]\r\nk=\"" + longValue.toLatin1() + "\"\r\n";
    EXPECT_EQ(IniFile::lookup(plain, "A", "k", {}), longValue);
    EXPECT_EQ(IniFile::lookup(quotedFile, "A", "k", {}), longValue);

    // Through the 200-byte buffer (the multi-line page file): cut at 199, and a quoted value
    // too long for it loses only its opening quote.
    const auto cut = [](const QByteArray& bytes) {
        return settings::IniSnapshot(bytes).readString("A", "k", {}, settings::kProfileValueMax);
    };
    EXPECT_EQ(cut(plain), longValue.left(199));
    EXPECT_EQ(cut(quotedFile), longValue.left(199));
    const QByteArray fits = "\"" + QByteArray(199, 'q') + "\"";
    EXPECT_EQ(cut("[A]\r\nk=" + fits), QString(199, QLatin1Char('q')));

    // A long value survives a write of another key.
    QTemporaryDir dir;
    IniFile ini(dir.filePath("TRANS.INI"));
    const QString path = "/home/" + QString(203, QLatin1Char('p'));
    ASSERT_EQ(ini.writeString("System", "Local Path", path), WriteStatus::Ok);
    ASSERT_EQ(ini.writeString("System", "Local Path", ini.readString("System", "Local Path")),
              WriteStatus::Ok);
    EXPECT_EQ(ini.readString("System", "Local Path"), path);
}

TEST(IniFileRead, IntegersAsTheProfileReaderReadsThem) {
    const std::pair<const char*, int> cases[] = {
        {"42", 42},     {"  42", 42},      {"-7", -7},
        {"+7", 7},      {"0x1A", 26},      {"0X1a", 26},
        {"-0x10", -16}, {"0x", 0},         {"12abc", 12},
        {"1 2", 1},     {"abc", 0},        {"-", 0},
        {"019", 19},    {"3.9", 3},        {"0b101", 5},
        {"0o17", 15},   {"4294967297", 1}, {"2147483648", -2147483647 - 1},
        {"-1", -1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IniFile::parseProfileInt(QString::fromLatin1(text)), expected) << text;

    QTemporaryDir dir;
    const QString path = dir.filePath("T.INI");
    putFile(path, "[S]\r\nnum= 300 \r\nempty=\r\ntext=COM1\r\nt=1\r\nf=0\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readInt("S", "num", 5), 300);
    EXPECT_EQ(ini.readInt("S", "empty", 5), 5); // an empty value gives the default
    EXPECT_EQ(ini.readInt("S", "text", 5), 0);
    EXPECT_EQ(ini.readInt("S", "missing", 5), 5);
    EXPECT_TRUE(ini.readBool("S", "t", false));
    EXPECT_FALSE(ini.readBool("S", "f", true));
    EXPECT_TRUE(ini.readBool("S", "missing", true));
}

TEST(IniFileWrite, ChangesOneLineInPlace) {
    QTemporaryDir dir;
    const QString path = dir.filePath("TRANS.INI");
    putFile(path, kSample);
    IniFile ini(path);

    ASSERT_EQ(ini.writeString("system", "BAUD RATE", "9600"), WriteStatus::Ok);
    QByteArray expected = kSample;
    expected.replace("  Baud Rate  =  19200  \r\n", "  Baud Rate=9600\r\n");
    EXPECT_EQ(fileBytes(path), expected);

    // A new key goes after the section's last key, before the blank line.
    ASSERT_EQ(ini.writeInt("System", "Location", 3), WriteStatus::Ok);
    expected.replace("dup=second\r\n", "dup=second\r\nLocation=3\r\n");
    EXPECT_EQ(fileBytes(path), expected);

    // A section whose last line has no line end gets one before the new key.
    ASSERT_EQ(ini.writeString("sign 1", "Sign ID", "44"), WriteStatus::Ok);
    expected += "\r\nSign ID=44\r\n";
    EXPECT_EQ(fileBytes(path), expected);

    // A new section follows the last line directly.
    ASSERT_EQ(ini.writeBool("Modem", "Check Dial Tone", false), WriteStatus::Ok);
    expected += "[Modem]\r\nCheck Dial Tone=0\r\n";
    EXPECT_EQ(fileBytes(path), expected);
    EXPECT_EQ(ini.readInt("Modem", "Check Dial Tone", 1), 0);
}

TEST(IniFileWrite, FollowsProfileRules) {
    struct WriteCase {
        const char* before;
        const char* section;
        const char* key;
        const char* after;
    };
    const WriteCase cases[] = {
        // a new section follows the last line directly; a last line without end gets CR LF
        {"[A]\r\nx=1\r\n", "B", "k", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        {"[A]\r\nx=1", "B", "k", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        // a key rewritten on a last line without end gets CR LF too
        {"[A]\r\nx=1", "A", "x", "[A]\r\nx=v\r\n"},
        {"[A]\r\nx=1\r\ny=2", "a", "Y", "[A]\r\nx=1\r\ny=v\r\n"},
        // CR alone is a line end: nothing is added after it
        {"[A]\rx=1\r", "A", "k", "[A]\rx=1\rk=v\r\n"},
        {"[A]\rx=1\r", "A", "x", "[A]\rx=v\r"},
        // only the first section of a name is written to
        {"[A]\r\nx=1\r\n[a]\r\ny=2\r\n", "A", "y", "[A]\r\nx=1\r\ny=v\r\n[a]\r\ny=2\r\n"},
        // a line without "=" is no key: the key is added, the line stays
        {"[A]\r\nk\r\n", "A", "k", "[A]\r\nk\r\nk=v\r\n"},
    };
    for (const WriteCase& c : cases)
        EXPECT_EQ(IniFile::withValue(c.before, c.section, c.key, "v"), QByteArray(c.after))
            << c.before;
}

TEST(IniFileWrite, CreatesFolderAndFileWithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("new/sub/Framix.INI");
    IniFile ini(path);
    EXPECT_FALSE(ini.exists());
    ASSERT_EQ(ini.writeString("System", "Sign Width", "100"), WriteStatus::Ok);
    ASSERT_EQ(ini.writeString("System", "Sign Height", "50"), WriteStatus::Ok);
    EXPECT_EQ(fileBytes(path), "[System]\r\nSign Width=100\r\nSign Height=50\r\n");
    EXPECT_EQ(ini.sections(), QStringList{"System"});
    EXPECT_EQ(ini.keys("SYSTEM"), (QStringList{"Sign Width", "Sign Height"}));
}

TEST(IniFileWrite, KeepsWindows1252Bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("T.INI");
    // 0xE9 is e-acute, 0x80 the euro sign, 0x81 has no character in the code page.
    putFile(path, "[S]\r\nodd=\x81\x8d\r\nname=Caf\xe9 \x80\r\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("S", "name"), QString::fromUtf8("Caf\u00e9 \u20ac"));
    EXPECT_EQ(ini.readString("S", "odd"), QString(QChar(0x81)) + QChar(0x8d));
    ASSERT_EQ(ini.writeString("S", "new", QString::fromUtf8("M\u00fcller \u20ac \u4e2d")),
              WriteStatus::Ok);
    EXPECT_EQ(fileBytes(path),
              "[S]\r\nodd=\x81\x8d\r\nname=Caf\xe9 \x80\r\nnew=M\xfcller \x80 ?\r\n");
}

TEST(IniFileWrite, ValueLineEndsCannotSplitTheLine) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("T.INI"));
    ASSERT_EQ(ini.writeString("S", "k", "a\r\n[Evil]\r\nx=1"), WriteStatus::Ok);
    EXPECT_EQ(ini.sections(), QStringList{"S"});
    EXPECT_EQ(ini.readString("S", "k"), "a  [Evil]  x=1");
}

TEST(IniFileWrite, RemovesKeysAndSections) {
    QTemporaryDir dir;
    const QString path = dir.filePath("T.INI");
    putFile(path, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
    IniFile ini(path);
    ASSERT_EQ(ini.removeKey("a", "X"), WriteStatus::Ok);
    ASSERT_EQ(ini.removeSection("b"), WriteStatus::Ok);
    EXPECT_EQ(fileBytes(path), "[A]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

TEST(IniFileBadInput, GivesDefaultsAndNeverFails) {
    QTemporaryDir dir;
    const QString path = dir.filePath("T.INI");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("S", "k", "d"), "d"); // no file at all

    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) & 0xff));
    const QByteArray inputs[] = {
        QByteArray(),                  // empty
        binary,                        // binary
        QByteArray("[S"),              // truncated in a header
        QByteArray("[S]\r\nke"),       // truncated in a key name
        QByteArray("\0\0[S]\0=\0", 9), // NUL bytes
        QByteArray(2'000'000, 'x'),    // one very long line
        QByteArray("]]][[[===\r\r\r\n\n"),
    };
    for (const QByteArray& in : inputs) {
        putFile(path, in);
        EXPECT_EQ(ini.readString("S", "k", "d"), "d");
        EXPECT_EQ(ini.readInt("S", "k", 7), 7);
        // A write still lands, and every byte that was there stays.
        ASSERT_EQ(ini.writeString("Other", "k", "v"), WriteStatus::Ok);
        EXPECT_TRUE(fileBytes(path).startsWith(in));
        EXPECT_EQ(ini.readString("Other", "k"), "v") << in.left(40).toHex().toStdString();
    }
}

TEST(IniFileWrite, UnwritableFolderGivesClearError) {
    QTemporaryDir dir;
    putFile(dir.filePath("plainfile"), "x");
    IniFile ini(dir.filePath("plainfile/sub/TRANS.INI"));
    EXPECT_EQ(ini.writeString("S", "k", "v"), WriteStatus::FolderError);
    EXPECT_TRUE(ini.lastError().contains("Cannot create the folder"))
        << ini.lastError().toStdString();
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
}

TEST(IniFileWrite, ReadOnlyFileIsLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("TRANS.INI");
    putFile(path, "[S]\r\nk=old\r\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
    IniFile ini(path);
    EXPECT_EQ(ini.writeString("S", "k", "new"), WriteStatus::WriteError);
    EXPECT_TRUE(ini.lastError().contains("read-only"));
    EXPECT_EQ(fileBytes(path), "[S]\r\nk=old\r\n");
}

TEST(IniFileRead, NamesInWindows1252MatchWithoutRegardToCase) {
    const settings::IniSnapshot snap(QByteArray("[Caf\xe9]\r\n\xc9t\xe9 = \x80 summer\r\n"));
    EXPECT_EQ(snap.readString(QString::fromUtf8("CAFÉ"), QString::fromUtf8("été")),
              QString::fromUtf8("€ summer"));
    EXPECT_EQ(snap.keys(QString::fromUtf8("café")), QStringList{QString::fromUtf8("Été")});
}

TEST(IniFileRead, SnapshotHoldsOneMoment) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("T.INI"));
    ASSERT_EQ(ini.writeInt("S", "k", 1), WriteStatus::Ok);
    const settings::IniSnapshot before = ini.snapshot();
    ASSERT_EQ(ini.writeInt("S", "k", 2), WriteStatus::Ok);
    EXPECT_EQ(before.readInt("S", "k", 0), 1);
    EXPECT_EQ(ini.readInt("S", "k", 0), 2); // the file itself is read afresh
}

TEST(IniFileBatch, OnePassEndsAsKeyByKeyWritesWould) {
    const QList<QByteArray> files = {
        "",
        "[A]\r\nx=1\r\n\r\n[b]\r\ny = 2\r\nflag\r\n[a]\r\nz=3",
        "; top\r\n[Sec]\r\nKey=old\r\n[Other]",
        "[A]\nx=1\n[A]\nx=2\ny=3\n",
        "[A]\rx=1\r[b]\ry=2", // CR alone ends lines
    };
    const QList<IniFile::Write> writes = {
        {"a", "X", "10"},
        {"A", "new", "n1"},
        {"B", "flag", "set"},
        {"b", "y", "20"},
        {"Fresh", "k", "v"},
        {"a", "new", "n2"},
        {"fresh", "K2", "v2"},
        {"Other", "o", "1"},
        {" sec ", " key ", "x y"},
        {"C", "multi", "line\r\nbreak"},
        {"A", "z", ""},
    };
    for (const QByteArray& file : files) {
        QByteArray oneByOne = file;
        for (const IniFile::Write& w : writes)
            oneByOne = IniFile::withValue(oneByOne, w.section, w.key, w.value);
        EXPECT_EQ(IniFile::withValues(file, writes), oneByOne) << file.constData();
    }
    // A batch that names the lines before the first section goes key by key.
    const QList<IniFile::Write> top = {{"", "k", "1"}, {"A", "x", "2"}};
    QByteArray expected = files[1];
    for (const IniFile::Write& w : top)
        expected = IniFile::withValue(expected, w.section, w.key, w.value);
    EXPECT_EQ(IniFile::withValues(files[1], top), expected);
}
