#pragma once
// Groups of the sign table: which signs a group names and how each is reached, as the
// location selection would reach it. A group command never changes the current location.
#include "common/settings/transini.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace publish {

// One sign of a group and its address.
struct SignTarget {
    int row = 0; // 1 to 50
    QString name;
    bool tcp = false;
    QString host;     // TCP/IP kind: the row's IP Address cell
    quint16 port = 0; // TCP/IP kind: the TCP IP Port of the settings
    QString portName; // RS232 kind: the Com Port of the settings
    std::uint8_t signId = 1;

    // "127.0.0.2:3001" or "COM1": where the sign is reached (its ID apart).
    QString linkText() const;
    // "127.0.0.2:3001, ID 1" or "COM1, ID 3".
    QString address() const;
};

// Row rowNumber (1 to 50) of the table as a sign reached by the settings' communication kind,
// as the location selection would reach it; nothing is checked.
SignTarget signTargetOf(const settings::TSIGN_TBL& row, int rowNumber,
                        const settings::TransSettings& s);

// True for "All signs" (any case): every sign of the table.
bool isAllSigns(const QString& group);
// The groups a table offers: "All signs" first, then every name its signs' Groups cells give,
// in the order they first appear, each once (compared without regard to case).
QStringList groupNames(const settings::SignTable& table);

struct GroupMembers {
    QList<SignTarget> signs; // in table order
    QString error;           // why the group cannot be served: then nothing is sent to any sign
    bool ok() const { return error.isEmpty(); }
};

// The signs of group (names compared without regard to case) with their addresses from the
// settings' communication kind. A name that is no group, a group without signs, a member
// without an IP Address (TCP/IP kind) or with sign ID 0 give an error naming it.
GroupMembers resolveGroup(const settings::SignTable& table, const settings::TransSettings& s,
                          const QString& group);

} // namespace publish
