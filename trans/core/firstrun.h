#pragma once
// The settings a newcomer starts with: the virtual sign on this computer, over TCP/IP.
#include <QString>

namespace settings {
class TransIni;
}

namespace trans {

// When the settings file does not exist yet, writes settings whose sign table holds
// "Virtual sign" at 127.0.0.1 with ID 1, with the kind TCP/IP chosen and that sign selected,
// and the local pane opening on localFolder.
// Existing settings are never touched. Returns true when it wrote them.
bool seedFirstRunSettings(settings::TransIni& ini, const QString& localFolder,
                          QString* error = nullptr);

} // namespace trans
