#pragma once
// Checks of what the operator typed into the Setup dialog, before anything is stored.
#include <QString>

#include <optional>

namespace trans {

// A sign ID cell: a decimal number 1 to 255 (blanks around it allowed).
std::optional<int> parseSignIdCell(const QString& text);

// The TCP port edit: a decimal number 1 to 65535.
std::optional<int> parseTcpPort(const QString& text);

// The message for an ID cell in table row `row` that parseSignIdCell refuses.
QString badSignIdMessage(int row, const QString& text);

// The message for a TCP port edit that parseTcpPort refuses.
QString badTcpPortMessage(const QString& text);

} // namespace trans
