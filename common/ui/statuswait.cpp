/*
 * Shows a status text at once and lets the injected clock run a continuation later through
 * callAfter, returning the timer id. The status-bar and label overloads share one template. It
 * writes the text through a setter and watches the widget with a QPointer, so the continuation is
 * skipped when the widget was deleted before the wait ended.
 */
#include "common/ui/statuswait.h"

#include <QLabel>
#include <QPointer>
#include <QStatusBar>

namespace ui {

platform::TimerId showStatusThen(platform::Clock& clock,
                                 const std::function<void(const QString&)>& show,
                                 const QString& text, int ms, std::function<void()> then) {
    if (show)
        show(text);
    // An empty then is allowed: the timer still fires and does nothing.
    return clock.callAfter(ms, [then = std::move(then)] {
        if (then)
            then();
    });
}

namespace {

template <typename W>
platform::TimerId showOn(platform::Clock& clock, W* widget,
                         const std::function<void(W&, const QString&)>& set, const QString& text,
                         int ms, std::function<void()> then) {
    // The guard turns null when the widget is destroyed. It also starts null for a null widget, so
    // then never runs in that case either.
    QPointer<W> guard(widget);
    if (widget)
        set(*widget, text);
    return clock.callAfter(ms, [guard, then = std::move(then)] {
        if (guard && then)
            then();
    });
}

} // namespace

platform::TimerId showStatusThen(platform::Clock& clock, QStatusBar* bar, const QString& text,
                                 int ms, std::function<void()> then) {
    return showOn<QStatusBar>(
        clock, bar, [](QStatusBar& b, const QString& t) { b.showMessage(t); }, text, ms,
        std::move(then));
}

platform::TimerId showStatusThen(platform::Clock& clock, QLabel* label, const QString& text, int ms,
                                 std::function<void()> then) {
    return showOn<QLabel>(
        clock, label, [](QLabel& l, const QString& t) { l.setText(t); }, text, ms, std::move(then));
}

} // namespace ui
