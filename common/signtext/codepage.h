#pragma once
// Byte encodings of the suite's files: documents are Windows-1252, sign text is CP437
// (the signs' OEM character set). Conversion goes through glibc iconv; a byte or character
// with no counterpart becomes "?".
#include <QByteArray>
#include <QString>

namespace signtext {

enum class CodePage { Windows1252, Cp437 };

// Decodes bytes of the given code page.
QString decode(CodePage page, const QByteArray& bytes);
// Encodes text in the given code page; characters it lacks become "?".
QByteArray encode(CodePage page, const QString& text);
// The characters of text the code page lacks (what encode turns into "?"), each once, in
// the order they first occur; empty when every character has its byte.
QString unmappable(CodePage page, const QString& text);

} // namespace signtext
