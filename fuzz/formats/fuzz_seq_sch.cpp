// Sequence and schedule files: lines, fields, the checks of a save, the time parser, the
// timeline and the setup dialog's reading of a row.
#include "common/playlist/editormodel.h"
#include "common/playlist/playlist.h"
#include "common/playlist/timeline.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = playlist::splitLines(bytes);
    for (const QString& line : lines) {
        const playlist::PathAndRest e = playlist::splitEntry(line);
        if (e.path.size() + e.rest.size() != line.size())
            std::abort();
    }
    // A sequence written and read again gives its lines back.
    if (playlist::splitLines(playlist::joinLines(lines)).size() != lines.size())
        std::abort();

    QList<playlist::ScheduleRow> rows = playlist::parseSchedule(lines);
    if (playlist::checkScheduleEntries(rows).ok()) {
        for (const playlist::ScheduleRow& r : rows) {
            if (r.cells[playlist::BegTime].size() != 5 || r.cells[playlist::EndTime].size() != 5)
                std::abort();
        }
    }
    // Any rows, checked or not: the stretches of a day cover it without gaps or overlaps.
    const playlist::ScheduleTimeline timeline(rows);
    for (const QDate& day : {QDate(2002, 2, 28), QDate(2024, 2, 29), QDate(2002, 12, 25)}) {
        int at = 0;
        for (const playlist::Stretch& s : timeline.stretches(day)) {
            if (s.begin != at || s.end <= s.begin)
                std::abort();
            at = s.end;
        }
        if (at != playlist::kMinutesPerDay)
            std::abort();
    }
    for (const playlist::ScheduleRow& r : rows.mid(0, 8)) {
        const playlist::ScheduleSetup setup = playlist::loadSetupDialog(r);
        if (setup.kindIndex < 0 || setup.kindIndex > 5)
            std::abort();
    }
    for (const QString& line : lines.mid(0, 8)) {
        const auto t = playlist::normalizeTime(line);
        if (t && playlist::normalizeTime(*t) != t)
            std::abort();
    }
    return 0;
}
