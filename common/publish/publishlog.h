#pragma once
// The record of group commands: one JSON object a line in "publish.log" of the work folder
// (time, group, command, files, and per sign its name, address, result, bytes and seconds),
// so that an operator can show what reached which sign.
#include "common/publish/publisher.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace publish {

inline const QString kPublishLogName = QStringLiteral("publish.log");

// The record of one run of a group command (a retry is a run of its own: only its signs).
QJsonObject publishRecord(const GroupJob& job, const std::vector<SignOutcome>& outcomes,
                          const QList<int>& served, const QDateTime& when, bool cancelled);
// Appends the record as one line to publish.log in folder; empty when written, else why not.
QString appendPublishLog(const QString& folder, const QJsonObject& record);

} // namespace publish
