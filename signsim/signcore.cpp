/*
 * Holds one sign's shared state and derives the sign's clock from the host clock plus a stored
 * offset. Fault names map to Fault values through one table that both parseFault and faultNames
 * read, so the two always list the same names.
 */
#include "signsim/signcore.h"

#include "common/link/packet.h"

#include <QRegularExpression>

#include <array>

namespace signsim {

namespace {

struct FaultName {
    const char* name;
    Fault fault;
};
// Names are compared case-insensitively, and the order here is the order faultNames prints.
constexpr std::array kFaults{
    FaultName{"crc", Fault::Crc},         FaultName{"nlen", Fault::Nlen},
    FaultName{"resend", Fault::Resend},   FaultName{"silent", Fault::Silent},
    FaultName{"exists", Fault::Exists},   FaultName{"diskfull", Fault::DiskFull},
    FaultName{"openerr", Fault::OpenErr}, FaultName{"noise", Fault::Noise},
    FaultName{"drop", Fault::Drop},
};

// Three numbers joined by sep, blanks around allowed: "11-4-2002", "9:5:0".
bool threeNumbers(QByteArrayView text, char sep, int* a, int* b, int* c) {
    static const QRegularExpression dash(
        QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,4})-(\\d{1,4})\\s*$"));
    static const QRegularExpression colon(
        QStringLiteral("^\\s*(\\d{1,4}):(\\d{1,4}):(\\d{1,4})\\s*$"));
    // Each part takes one to four digits, so range checks are left to the caller.
    const auto m = (sep == '-' ? dash : colon).match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return false;
    *a = m.captured(1).toInt();
    *b = m.captured(2).toInt();
    *c = m.captured(3).toInt();
    return true;
}

} // namespace

std::optional<Fault> parseFault(const QString& name) {
    for (const FaultName& f : kFaults)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return f.fault;
    return std::nullopt;
}

QString faultNames() {
    QStringList names;
    for (const FaultName& f : kFaults)
        names << QLatin1String(f.name);
    return names.join(QLatin1Char('|'));
}

SignCore::SignCore(platform::Clock& clock, SignConfig config)
    : m_clock(clock), m_config(std::move(config)), m_disk(m_config.diskFolder, m_config.freeBytes) {
}

QDateTime SignCore::signTime() const {
    return m_clock.localDateTime().addSecs(m_offsetSecs);
}

void SignCore::setSignTime(const QDateTime& when) {
    // Only the offset is kept, so the sign's clock keeps running with the host's.
    m_offsetSecs = m_clock.localDateTime().secsTo(when);
}

void SignCore::setDimming(int level) {
    m_dimming = level;
    // The listener hears every call, even when the level is unchanged.
    if (m_listener)
        m_listener->dimmingChanged(level);
}

bool SignCore::setDateText(QByteArrayView text) {
    int month = 0, day = 0, year = 0;
    if (!threeNumbers(text, '-', &month, &day, &year) || !signlink::isValidDate(month, day, year))
        return false;
    const QDateTime now = signTime();
    const QDateTime wanted(QDate(year, month, day), now.time());
    // Keeps the time of day and moves only the date by changing the offset.
    m_offsetSecs += now.secsTo(wanted);
    return true;
}

bool SignCore::setTimeText(QByteArrayView text) {
    int hour = 0, minute = 0, second = 0;
    if (!threeNumbers(text, ':', &hour, &minute, &second) ||
        !signlink::isValidTime(hour, minute, second))
        return false;
    const QDateTime now = signTime();
    const QDateTime wanted(now.date(), QTime(hour, minute, second));
    // With the sign at 10:00:00, '10:30:0' adds 1800 seconds to the offset.
    m_offsetSecs += now.secsTo(wanted);
    return true;
}

void SignCore::setFormats(const QString& dateCode, const QString& timeCode) {
    m_dateFormat = dateCode;
    m_timeFormat = timeCode;
}

std::uint8_t SignCore::playLogAnswer(QByteArray* text) {
    // The first request always gets text, since nothing has been sent yet. An unchanged version
    // leaves *text untouched.
    if (m_logSent && *m_logSent == m_playLog.version())
        return signlink::StatusPlayLogSame;
    m_logSent = m_playLog.version();
    // The answer must fit one packet; leave room for the status byte.
    *text = m_playLog.text(signlink::kBlockSize);
    return signlink::StatusPlayLogText;
}

void SignCore::played(const QString& what) {
    // The entry is stamped with the sign's time, not the host's.
    m_playLog.add(signTime(), what);
    note(QStringLiteral("play log: ") + what);
}

void SignCore::note(const QString& event) {
    // Without a sink, the event is dropped.
    if (m_sink)
        m_sink(event);
}

} // namespace signsim
