#pragma once
// The score editor's preview: the page drawn as the sign shows it (time and date fields
// with the PC's clock in TRANS.INI's formats, temperatures as fixed samples), the zoom
// steps of the preview picture, and the layout checks shown beside it.
#include "common/fonts/ptnfont.h"
#include "common/signtext/scoredoc.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

namespace tallo {

// The date and time texts a preview shows for the clock fields.
struct ClockTexts {
    QString date;
    QString time;
};

// True when some field is a time, date or date-time field (only then is the clock read).
bool needsClock(const signtext::ScoreDocument& doc);

// What a field draws: its OEM text, or for the clock and temperature fields the time
// text, the date text, both with a blank between, "0C" or "32F".
QByteArray previewText(const signtext::ScoreDocument& doc, int index, const ClockTexts& clock);

// A black picture of the sign's size (RGB32) for composePreview.
QImage blankPreview(QSize signSize);
// Fills picture with black and draws every field that takes part (non-empty text) in its
// font, colour and kind.
void composePreview(QImage& picture, const signtext::ScoreDocument& doc,
                    const fonts::PtnFontSet& set, const ClockTexts& clock);

// The zoom of the preview picture: 100 to 400 percent in steps of 50; each step in scales
// the shown picture by 3/2 and each step out by 2/3, the remainder dropped every time.
class PreviewZoom {
public:
    // Back to 100 percent at the sign's size.
    void reset(QSize signSize);
    // False (nothing changes) past 400 or below 100.
    bool zoomIn();
    bool zoomOut();
    int percent() const { return m_percent; }
    QSize pictureSize() const { return m_size; }

private:
    int m_percent = 100;
    QSize m_size{128, 48};
};

// Where a field lands on the sign and what is wrong with it.
struct FieldExtent {
    int index = 0; // 0..19
    QRect rect;    // in sign pixels
    bool outside = false;
    bool overlaps = false;
};
// The fields taking part, with their rectangles; outside when a field reaches past the
// sign, overlaps when it shares pixels with another field.
QList<FieldExtent> fieldExtents(const signtext::ScoreDocument& doc, QSize signSize,
                                const ClockTexts& clock);
// The fields (0..19) taking part whose text holds "}", which a sign takes as the end of
// the text command.
QList<int> fieldsCutShort(const signtext::ScoreDocument& doc);

// Paints the part exposed (in shown coordinates) of picture stretched to shown, with the
// fields reaching outside the sign or overlapping outlined.
void paintPreview(QPainter& painter, const QRect& exposed, QSize shown, const QImage& picture,
                  const QList<FieldExtent>& extents);

} // namespace tallo
