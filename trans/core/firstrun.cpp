/*
 * Writes the first settings file for the local virtual sign. The settings and the one-row sign
 * table are saved together in a single save call.
 */
#include "trans/core/firstrun.h"

#include "common/settings/transini.h"

namespace trans {

bool seedFirstRunSettings(settings::TransIni& ini, const QString& localFolder, QString* error) {
    if (ini.exists())
        return false;
    settings::TransSettings s;
    // 1 is the commKind value that TCommForm::run treats as TCP/IP.
    s.commKind = 1;
    s.ipAddress = QStringLiteral("127.0.0.1");
    s.signId = 1;
    s.location = 0;
    s.localPath = localFolder;
    settings::SignTable table;
    table[0].name = QStringLiteral("Virtual sign");
    table[0].ip = QStringLiteral("127.0.0.1");
    table[0].id = QStringLiteral("1");
    if (ini.save(s, table) != settings::WriteStatus::Ok) {
        if (error)
            *error = ini.lastError();
        return false;
    }
    return true;
}

} // namespace trans
