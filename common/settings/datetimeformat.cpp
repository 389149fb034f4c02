/*
 * Converts date and time format codes to indices into two fixed style lists and back, and renders
 * dates and times in those styles. A code is a style text, optionally followed by "!" options. The
 * text before the first "!" picks the index, and dateText and timeText switch on that index. The
 * *ForCode functions give an empty text for an unknown style, while the *Sample functions draw it
 * as style 0. buildDateCode and buildTimeCode write the version mark that applyVersionMark checks
 * for.
 */
#include "common/settings/datetimeformat.h"

namespace settings::datetimeformat {

namespace {

// Cuts at the first "!": "YYYY-M-D!V40" gives "YYYY-M-D", and a code without "!" is returned
// whole.
QString styleOf(const QString& code) {
    const qsizetype bang = code.indexOf(u'!');
    return bang < 0 ? code : code.left(bang);
}

// Pads to at least two digits with zeros: 7 gives "07"; 123 stays "123".
QString pad2(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Two year digits: the third and fourth character of the year in decimal.
QString yy(int year) {
    return QString::number(year).mid(2, 2);
}

// Guards list.at, which must not be given an out-of-range index.
bool validStyle(int style, const QStringList& list) {
    return style >= 0 && style < list.size();
}

} // namespace

// Built once on first use; a style's position in this list is the number that dateText switches
// on.
const QStringList& dateStyles() {
    static const QStringList list = {"M-D-YY", "M-D-YYYY", "MM-DD-YY", "MM-DD-YYYY",
                                     "YY-M-D", "YYYY-M-D", "YY-MM-DD", "YYYY-MM-DD"};
    return list;
}

const QStringList& timeStyles() {
    static const QStringList list = {"h:mm",    "hh:mm",    "h:mm:ss",    "hh:mm:ss",
                                     "h:mmtt",  "hh:mmtt",  "h:mm:sstt",  "hh:mm:sstt",
                                     "tt h:mm", "tt hh:mm", "tt h:mm:ss", "tt hh:mm:ss"};
    return list;
}

// An exact, case-sensitive match; indexOf gives -1 for a text that is not in the list.
int dateStyleIndex(const QString& code) {
    return int(dateStyles().indexOf(styleOf(code)));
}

int timeStyleIndex(const QString& code) {
    return int(timeStyles().indexOf(styleOf(code)));
}

// Looks for each option anywhere in the code, so "h:mm!24!12" reads as 12-hour here.
TimeOptions timeOptions(const QString& code) {
    return {code.contains(QLatin1String("!12")), code.contains(QLatin1String("!AM"))};
}

QString buildDateCode(int style) {
    const QStringList& list = dateStyles();
    // An invalid index falls back to style 0: buildDateCode(9) gives "M-D-YY!V40".
    return list.at(validStyle(style, list) ? style : 0) + QLatin1String(kVersionMark);
}

QString buildTimeCode(int style, TimeOptions options) {
    const QStringList& list = timeStyles();
    return list.at(validStyle(style, list) ? style : 0) +
           QLatin1String(options.hour12 ? "!12" : "!24") +
           QLatin1String(options.upperMarker ? "!AM" : "!am") + QLatin1String(kVersionMark);
}

// Both codes must carry the mark; if either lacks it, both are reset together so that the date and
// time codes stay from the same version.
bool applyVersionMark(QString& dateCode, QString& timeCode) {
    const QLatin1String mark(kVersionMark);
    if (dateCode.contains(mark) && timeCode.contains(mark))
        return false;
    dateCode = QLatin1String(kDefaultDateCode);
    timeCode = QLatin1String(kDefaultTimeCode);
    return true;
}

QString dateText(int style, const QDate& date) {
    const int y = date.year(), m = date.month(), d = date.day();
    const QString M = QString::number(m), D = QString::number(d), Y = QString::number(y);
    switch (style) {
    case 0:
        return M + '-' + D + '-' + yy(y);
    case 1:
        return M + '-' + D + '-' + Y;
    case 2:
        return pad2(m) + '-' + pad2(d) + '-' + yy(y);
    case 3:
        return pad2(m) + '-' + pad2(d) + '-' + Y;
    case 4:
    case 6: // the two-digit-year styles both print month and day without leading zeros
        return yy(y) + '-' + M + '-' + D;
    case 5:
        return Y + '-' + M + '-' + D;
    case 7:
        return Y + '-' + pad2(m) + '-' + pad2(d);
    default:
        return QString();
    }
}

QString timeText(int style, TimeOptions options, const QTime& time) {
    // The style arithmetic below would accept any number, so out-of-range styles are refused
    // first.
    if (style < 0 || style >= timeStyles().size())
        return QString();
    int h = time.hour();
    QString marker = QStringLiteral("am");
    // Only hours 13 to 23 give "pm" and, with hour12, drop by 12: 15:07 becomes 3 with "pm". Hours
    // 0 to 12 keep their value and get "am".
    if (h > 12) {
        marker = QStringLiteral("pm");
        if (options.hour12)
            h -= 12;
    }
    // Styles come in pairs (h, hh), then with seconds; 4..7 add the marker behind, 8..11
    // put it in front with a blank.
    const bool padded = style % 2 == 1;
    // Style 3 gives padded and seconds, that is "hh:mm:ss". Style 9 gives padded without seconds
    // and a front marker: "pm 03:07", which is "PM 03:07" in upper case.
    const bool seconds = (style / 2) % 2 == 1;
    QString out = (padded ? pad2(h) : QString::number(h)) + QLatin1Char(':') + pad2(time.minute());
    if (seconds)
        out += QLatin1Char(':') + pad2(time.second());
    if (style >= 8)
        out = marker + QLatin1Char(' ') + out;
    else if (style >= 4)
        out += marker;
    // The upper-casing affects only the marker letters, because the digits and separators have no
    // case.
    return options.upperMarker ? out.toUpper() : out;
}

namespace {

// The texts' reading of a time code: 12-hour when its first "!" is followed by "12".
TimeOptions sampleOptions(const QString& code) {
    // This differs from timeOptions: "h:mm!24!12" reads as 24-hour here, because its first "!" is
    // followed by "24".
    const qsizetype bang = code.indexOf(u'!');
    return {bang >= 0 && QStringView(code).mid(bang + 1).startsWith(QLatin1String("12")),
            code.contains(QLatin1String("!AM"))};
}

} // namespace

QString dateTextForCode(const QString& dateCode, const QDate& date) {
    return dateText(dateStyleIndex(dateCode), date);
}

QString timeTextForCode(const QString& timeCode, const QTime& time) {
    return timeText(timeStyleIndex(timeCode), sampleOptions(timeCode), time);
}

QString dateSample(const QString& dateCode, const QDate& date) {
    // std::max turns the -1 of an unknown code into style 0.
    return dateText(std::max(0, dateStyleIndex(dateCode)), date);
}

QString timeSample(const QString& timeCode, const QTime& time) {
    return timeText(std::max(0, timeStyleIndex(timeCode)), sampleOptions(timeCode), time);
}

QString dateTimeTextForCodes(const QString& dateCode, const QString& timeCode,
                             const QDateTime& moment) {
    // An unknown style leaves its half empty, but the single blank between the two halves is still
    // written.
    return dateTextForCode(dateCode, moment.date()) + QLatin1Char(' ') +
           timeTextForCode(timeCode, moment.time());
}

std::pair<QString, QString> samples(const QString& dateCode, const QString& timeCode,
                                    const QDateTime& moment) {
    return {dateSample(dateCode, moment.date()), timeSample(timeCode, moment.time())};
}

} // namespace settings::datetimeformat
