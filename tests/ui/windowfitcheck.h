#pragma once
// What an operator on a small screen would find wrong with a shown window: its frame
// outside the screen's available area, a control lying outside the window and not inside a
// scroll area, a caption cut short. CTest runs the window suites' "FitsTheScreen" cases on
// several offscreen screens (800 x 600 at 96 and 120 dpi, 1280 x 1024); each case shows a
// main window as the program does, then calls windowFitProblems. A picture of the window is
// left in $SIGNSUITE_SCREENSHOTS when that is set.
#include "common/ui/windowfit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

inline QString describeWidget(const QWidget* w) {
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (const auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QLatin1String(w->metaObject()->className()), w->objectName(), text);
}

// Whether w lies inside a scroll area's viewport below window (it is reached by scrolling).
inline bool scrolledInside(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
    return false;
}

// The problems found, empty when the window fits. The window must be shown.
inline QStringList windowFitProblems(QWidget* window) {
    QStringList out;
    QApplication::processEvents();
    QRect avail = window->screen()->availableGeometry();
    // At a fractional scale a frame of whole device pixels may round one pixel over.
    if (window->devicePixelRatioF() != std::floor(window->devicePixelRatioF()))
        avail.adjust(-1, -1, 1, 1);
    const QRect frame = window->frameGeometry();
    if (!avail.contains(frame))
        out << QStringLiteral("%1: frame %2,%3 %4x%5 outside the available area %6x%7")
                   .arg(QLatin1String(window->metaObject()->className()))
                   .arg(frame.x())
                   .arg(frame.y())
                   .arg(frame.width())
                   .arg(frame.height())
                   .arg(avail.width())
                   .arg(avail.height());
    const QRect inside = window->rect();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || w->width() <= 0)
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!scrolledInside(w, window) && !inside.contains(r))
            out << QStringLiteral("out of reach: %1 at %2,%3 %4x%5")
                       .arg(describeWidget(w))
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height());
        // The width a caption needs to show whole. A push button's style may ask for more
        // (a least width of its own), which the caption does not need.
        int need = 0;
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            // A label that may be cut on purpose (a long path, its hint holds it) is not.
            if (!l->wordWrap() && !l->text().isEmpty() && l->pixmap().isNull() &&
                l->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored)
                need = l->minimumSizeHint().width();
        } else if (const auto* t = qobject_cast<const QToolButton*>(w);
                   t && t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull()) {
            // an icon with a hint: its text is not shown
        } else if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w)) {
            const auto* b = static_cast<const QAbstractButton*>(w);
            QString text = b->text();
            text.remove(QLatin1Char('&'));
            if (!text.isEmpty())
                need = b->fontMetrics().horizontalAdvance(text) + 4 +
                       (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
        } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (!b->text().isEmpty())
                need = b->minimumSizeHint().width();
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (!g->title().isEmpty())
                need = g->fontMetrics().horizontalAdvance(g->title());
        }
        if (w->width() < need)
            out << QStringLiteral("cut short: %1 (%2 of %3 pixels)")
                       .arg(describeWidget(w))
                       .arg(w->width())
                       .arg(need);
    }
    const QString pictures = qEnvironmentVariable("SIGNSUITE_SCREENSHOTS");
    if (!pictures.isEmpty() && QDir().mkpath(pictures))
        window->grab().save(QDir(pictures).filePath(
            QStringLiteral("%1.png").arg(QString::fromLatin1(window->metaObject()->className())
                                             .replace(QLatin1String("::"), QLatin1String("-")))));
    return out;
}

// For EXPECT_TRUE: the window fits, else the problems, one a line.
inline ::testing::AssertionResult fitsTheScreen(QWidget* window) {
    const QStringList problems = windowFitProblems(window);
    if (problems.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems.join(QLatin1Char('\n')).toStdString();
}

// At 96 dots per inch a window's controls fit in the size the documents give it (device
// pixels), so it has that size and nothing scrolls; elsewhere this holds trivially.
inline ::testing::AssertionResult hasThePartSizeAt96Dpi(QWidget* window, QSize part) {
    const double dpi = window->screen()->logicalDotsPerInch() * window->devicePixelRatioF();
    if (dpi >= 120)
        return ::testing::AssertionSuccess();
    QStringList problems;
    if (window->size() != part)
        problems << QStringLiteral("%1 x %2 instead of %3 x %4")
                        .arg(window->width())
                        .arg(window->height())
                        .arg(part.width())
                        .arg(part.height());
    if (window->findChild<QWidget*>(QLatin1String(ui::kScrollName)))
        problems << QStringLiteral("its controls scroll");
    if (window->minimumSizeHint().width() > part.width() ||
        window->minimumSizeHint().height() > part.height())
        problems << QStringLiteral("the controls need %1 x %2")
                        .arg(window->minimumSizeHint().width())
                        .arg(window->minimumSizeHint().height());
    if (problems.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems.join(QStringLiteral("; ")).toStdString();
}
