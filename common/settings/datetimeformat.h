#pragma once
// Date and time format codes ("M-D-YY!V40", "h:mm!12!AM!V40") and the texts they give.
// The one implementation behind the Setup page samples, the player's time and date fields
// and the score preview.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <utility>

namespace settings::datetimeformat {

inline constexpr const char* kDefaultDateCode = "M-D-YY!V40";
inline constexpr const char* kDefaultTimeCode = "h:mm!12!AM!V40";
// Marks codes of this version; codes without it are from an older one.
inline constexpr const char* kVersionMark = "!V40";

// The eight date styles ("M-D-YY" .. "YYYY-MM-DD") and twelve time styles ("h:mm" ..
// "tt hh:mm:ss") in list order.
const QStringList& dateStyles();
const QStringList& timeStyles();

// What a time code says besides its style.
struct TimeOptions {
    bool hour12 = true;      // "!12" (else "!24")
    bool upperMarker = true; // "!AM" (else "!am"): the whole time text in upper case
};

// The style index of a code: the text before its first "!" looked up in the style list;
// -1 when it names no style.
int dateStyleIndex(const QString& code);
int timeStyleIndex(const QString& code);
// The Setup page's reading of a time code: "12hr" when it contains "!12", "AM/PM" when it
// contains "!AM".
TimeOptions timeOptions(const QString& code);

// Building codes from the lists: style text + "!V40"; time style + "!12"/"!24" +
// "!AM"/"!am" + "!V40". An index out of range counts as 0.
QString buildDateCode(int style);
QString buildTimeCode(int style, TimeOptions options);

// The format-marker rule: when either code lacks "!V40", both become the defaults.
// Returns true when it replaced them.
bool applyVersionMark(QString& dateCode, QString& timeCode);

// The date text of a style for a date ("%d-%d-%c%c" and its siblings; YY is the third and
// fourth character of the year in decimal). Empty for an unknown style.
QString dateText(int style, const QDate& date);
// The time text of a style: marker "pm" when the hour is above 12 (then, with hour12, the
// hour drops by 12), else "am"; upper-cased with upperMarker. Empty for an unknown style.
QString timeText(int style, TimeOptions options, const QTime& time);

// Texts straight from stored codes, as the player and the score preview print them: an
// unknown style gives an empty text. The hour system is 12 when the first "!" of the
// time code is followed by "12"; upper case when the code contains "!AM".
QString dateTextForCode(const QString& dateCode, const QDate& date);
QString timeTextForCode(const QString& timeCode, const QTime& time);

// Date and time of one moment as the player prints both ("%s %s").
QString dateTimeTextForCodes(const QString& dateCode, const QString& timeCode,
                             const QDateTime& moment);

// The Setup page samples: as the texts above, but an unknown style is drawn as style 0.
QString dateSample(const QString& dateCode, const QDate& date);
QString timeSample(const QString& timeCode, const QTime& time);
// The samples of one moment: {date sample, time sample}.
std::pair<QString, QString> samples(const QString& dateCode, const QString& timeCode,
                                    const QDateTime& moment);

} // namespace settings::datetimeformat
