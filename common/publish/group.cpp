/*
 * Turns rows of the sign table into addressed sign targets and resolves a group name against the
 * rows' Groups cells. groupNames lists the choices, starting with All signs. resolveGroup returns
 * the member signs in table order, each built by signTargetOf from the shared settings. When the
 * group cannot be served, it returns an error and an empty list instead.
 */
#include "common/publish/group.h"

namespace publish {

namespace {

const QString kSignIdZero = QStringLiteral("Sign ID can't equal 0,Please change it");

bool isSign(const settings::TSIGN_TBL& row) {
    return !row.name.isEmpty(); // gaps are skipped, as at save
}

} // namespace

QString SignTarget::linkText() const {
    return tcp ? QStringLiteral("%1:%2").arg(host).arg(port) : portName;
}

QString SignTarget::address() const {
    return QStringLiteral("%1, ID %2").arg(linkText()).arg(signId);
}

SignTarget signTargetOf(const settings::TSIGN_TBL& row, int rowNumber,
                        const settings::TransSettings& s) {
    SignTarget t;
    t.row = rowNumber;
    t.name = row.name;
    // Communication kind 1 means TCP/IP. Any other value reaches the sign over the serial port
    // named in the settings, which every sign shares.
    t.tcp = s.commKind == 1;
    t.host = row.ip.trimmed();
    t.port = quint16(s.tcpPort);
    t.portName = s.comPort;
    t.signId = settings::signIdByte(row.id);
    return t;
}

bool isAllSigns(const QString& group) {
    return group.trimmed().compare(QLatin1String(settings::kAllSignsGroup), Qt::CaseInsensitive) ==
           0;
}

QStringList groupNames(const settings::SignTable& table) {
    // All signs comes first even for an empty table, so the list always has at least one entry.
    QStringList names{QString::fromLatin1(settings::kAllSignsGroup)};
    for (const settings::TSIGN_TBL& row : table) {
        if (!isSign(row))
            continue;
        for (const QString& g : settings::groupNamesOf(row.groups))
            if (!names.contains(g, Qt::CaseInsensitive))
                names << g;
    }
    return names;
}

GroupMembers resolveGroup(const settings::SignTable& table, const settings::TransSettings& s,
                          const QString& group) {
    GroupMembers out;
    const QString wanted = group.trimmed();
    const bool all = isAllSigns(wanted);
    // For All signs, named starts true. An empty table then reports that the group has no signs,
    // not that there is no such group.
    bool named = all;
    for (int i = 0; i < settings::kSignTableRows; ++i) {
        const settings::TSIGN_TBL& row = table[size_t(i)];
        const QStringList groups = settings::groupNamesOf(row.groups);
        const bool member =
            all || (!wanted.isEmpty() && groups.contains(wanted, Qt::CaseInsensitive));
        // Membership is noted before the gap test. A group named only in rows without a sign name
        // still exists and reports no signs rather than no group.
        named = named || member;
        if (!member || !isSign(row))
            continue;
        // Table rows are counted from 1, so index 0 becomes row 1.
        out.signs << signTargetOf(row, i + 1, s);
    }
    if (!named) {
        out.error = QStringLiteral("There is no group \"%1\" in the sign table.").arg(wanted);
    } else if (out.signs.isEmpty()) {
        out.error = QStringLiteral("The group \"%1\" has no signs.").arg(wanted);
    } else {
        // Only the first bad member is reported. For each sign, the missing-host check comes
        // before the ID check.
        for (const SignTarget& t : out.signs) {
            if (t.tcp && t.host.isEmpty())
                out.error = QStringLiteral("The sign \"%1\" of the group \"%2\" has no IP Address.")
                                .arg(t.name, wanted);
            else if (t.signId == 0)
                out.error = QStringLiteral("The sign \"%1\" of the group \"%2\": %3")
                                .arg(t.name, wanted, kSignIdZero);
            if (!out.error.isEmpty())
                break;
        }
    }
    // On any error the list is emptied, so a caller never sends to part of a group.
    if (!out.ok())
        out.signs.clear();
    return out;
}

} // namespace publish
