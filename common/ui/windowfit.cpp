#include "common/ui/windowfit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

const QScreen* screenOf(const QWidget* window) {
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}

// The frame drawn around a top-level window: as the platform tells it (a window manager
// tells it once the window has been shown), else a title bar and thin borders wherever a
// window manager may draw them.
QMargins frameOf(const QWidget* window) {
    if (window && window->isWindow()) {
        const_cast<QWidget*>(window)->winId(); // the platform window knows its frame
        if (const QWindow* handle = window->windowHandle()) {
            const QMargins m = handle->frameMargins();
            if (!m.isNull())
                return m;
        }
    }
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return {};
    const int title = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return {4, std::max(title, 20) + 8, 4, 4};
}

// Puts the window's contents into a scroll area, so every control stays reachable.
void makeScrollable(QWidget* window) {
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        QWidget* central = main->centralWidget();
        if (!central || qobject_cast<QScrollArea*>(central))
            return;
        main->takeCentralWidget();
        auto* area = new QScrollArea;
        area->setObjectName(QLatin1String(kScrollName));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(central);
        main->setCentralWidget(area);
        return;
    }
    QLayout* layout = window->layout();
    if (!layout)
        return;
    auto* inner = new QWidget;
    inner->setLayout(layout); // takes the layout over, with the widgets it arranges
    auto* area = new QScrollArea;
    area->setObjectName(QLatin1String(kScrollName));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(inner);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
}

QSize neededSize(QWidget* window) {
    window->ensurePolished();
    if (window->layout())
        window->layout()->activate();
    QSize need = window->minimumSizeHint();
    if (!need.isValid())
        need = QSize(0, 0);
    if (window->minimumSize() != window->maximumSize())
        need = need.expandedTo(window->minimumSize());
    return need;
}

} // namespace

ScreenMetrics screenMetrics(const QWidget* window) {
    const QScreen* s = screenOf(window);
    if (!s)
        return {};
    const double dpr = s->devicePixelRatio();
    return {int(std::lround(s->geometry().width() * dpr)),
            int(std::lround(s->geometry().height() * dpr)), s->logicalDotsPerInch() * dpr};
}

bool largeFontScreen(const ScreenMetrics& screen) {
    return screen.width == 800 && screen.dpi >= 120;
}

bool maximisingScreen(const ScreenMetrics& screen) {
    return screen.width == 640 || largeFontScreen(screen);
}

void compactButtons(std::initializer_list<QAbstractButton*> buttons) {
    for (QAbstractButton* b : buttons) {
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        const QFontMetrics fm(b->font());
        b->setMinimumWidth(fm.horizontalAdvance(text) + 2 * fm.averageCharWidth() + 8);
    }
}

int captionWidth(const QString& caption) {
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    // The window menu, minimise, maximise and close buttons take about four title heights.
    return title.horizontalAdvance(caption) + 4 * (title.height() + 12) + 24;
}

QSize windowRoom(const QWidget* window) {
    const QScreen* s = screenOf(window);
    if (!s)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QMargins frame = frameOf(window);
    const QRect avail = s->availableGeometry();
    return QSize(avail.width() - frame.left() - frame.right(),
                 avail.height() - frame.top() - frame.bottom());
}

void fitWindow(QWidget* window, QSize partSize, Placement placement) {
    const QScreen* s = screenOf(window);
    if (!window || !s)
        return;
    const double dpr = s->devicePixelRatio();
    const QSize part = partSize.isEmpty() ? QSize()
                                          : QSize(int(std::lround(partSize.width() / dpr)),
                                                  int(std::lround(partSize.height() / dpr)));
    fitWindowSize(window, part, placement);
}

void keepOnScreen(QWidget* window) {
    if (!window)
        return;
    fitWindowSize(window, window->testAttribute(Qt::WA_Resized) ? window->size() : QSize(),
                  Placement::Keep);
}

void fitWindowSize(QWidget* window, QSize size, Placement placement) {
    const QScreen* s = screenOf(window);
    if (!window || !s)
        return;
    const bool fixed =
        window->minimumSize() == window->maximumSize() && window->minimumSize() != QSize(0, 0);
    if (fixed) { // the fixed size is what the window asks for; the rule may change it
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    const QSize room = windowRoom(window);
    QSize need = neededSize(window);
    if (need.width() > room.width() || need.height() > room.height()) {
        // What cannot be shown whole scrolls in as much of the screen as it needs.
        makeScrollable(window);
        neededSize(window); // the layout takes the scroll area's smaller minimum
        need = need.boundedTo(room);
    }
    QSize part = size.isEmpty() ? window->sizeHint() : size;
    if (!part.isValid())
        part = need;
    const QSize fitted = part.expandedTo(need).boundedTo(room);
    if (fixed)
        window->setFixedSize(fitted);
    else
        window->resize(fitted);
    if (placement == Placement::Keep)
        return;

    const QRect avail = s->availableGeometry();
    const QMargins frame = frameOf(window);
    const int outerW = fitted.width() + frame.left() + frame.right();
    const int outerH = fitted.height() + frame.top() + frame.bottom();
    int x = avail.x() + (avail.width() - outerW) / 2;
    int y = avail.y() + (avail.height() - outerH) / 2;
    if (placement == Placement::CentredRaised)
        y -= 15;
    else if (placement == Placement::Top)
        y = avail.y();
    x = std::clamp(x, avail.x(), std::max(avail.x(), avail.right() + 1 - outerW));
    y = std::clamp(y, avail.y(), std::max(avail.y(), avail.bottom() + 1 - outerH));
    window->move(x, y); // move() places the frame's top-left corner
}

} // namespace ui
