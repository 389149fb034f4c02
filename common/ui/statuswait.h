#pragma once
// Shows a status text, then continues after a wait on the injected clock, without blocking
// the event loop: the continuation runs from the clock's callback, never from a
// processEvents loop.
#include "common/platform/clock.h"

#include <QString>

#include <functional>

class QLabel;
class QStatusBar;

namespace ui {

// Calls show(text) now and then() after ms milliseconds of clock time. Returns the timer
// id, which clock.cancel() accepts to drop the continuation.
platform::TimerId showStatusThen(platform::Clock& clock,
                                 const std::function<void(const QString&)>& show,
                                 const QString& text, int ms, std::function<void()> then);
// The same for a status bar (its message) or a label (its text). When the widget is gone
// by the time the wait ends, the continuation does not run.
platform::TimerId showStatusThen(platform::Clock& clock, QStatusBar* bar, const QString& text,
                                 int ms, std::function<void()> then);
platform::TimerId showStatusThen(platform::Clock& clock, QLabel* label, const QString& text, int ms,
                                 std::function<void()> then);

} // namespace ui
