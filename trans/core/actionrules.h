#pragma once
// Which local-pane actions a file selection allows, and the play-list kind of a file.
#include <QString>
#include <QStringList>

namespace trans {

struct LocalActions {
    bool insertPlay = false;
    bool sendFile = false;
    bool run = false;
};

// Buttons after a click in the file list: one file enables by its extension (insert-play
// types: InsertPlay and Send File; SEQ/SCH: Run; others: Send File); several enable Send File.
LocalActions actionsForSelection(const QStringList& selectedNames);

// True for the extensions sent only by Run (".SEQ", ".SCH"); any case.
bool isPlayListName(const QString& name);

} // namespace trans
