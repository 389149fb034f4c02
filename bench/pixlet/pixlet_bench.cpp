// The graphics editor's interactive steps: the zoom view after a one-pixel change, a border
// fill of the whole canvas, one rubber-band step of a large ellipse, and a repaint of a full
// text editor, unchanged and after a keystroke.
#include "bench/common/qtmain.h"
#include "pixlet/core/billeditor.h"
#include "pixlet/core/editor.h"
#include "pixlet/core/zoom.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace pixlet;

QImage blackCanvas() {
    QImage c(kCanvasSize, QImage::Format_RGB32);
    c.fill(0xFF000000);
    return c;
}

// refresh_zoom of the 63 x 42 region after one pixel changed, the overview included.
void BM_RefreshZoomOnePixel(benchmark::State& state) {
    QImage canvas = blackCanvas();
    ZoomView zoom;
    zoom.enter(canvas, {300, 200});
    bool red = false;
    for (auto _ : state) {
        red = !red;
        canvas.setPixel(300, 200, red ? 0xFFE00000 : 0xFF000000);
        benchmark::DoNotOptimize(zoom.refresh(canvas));
    }
}
BENCHMARK(BM_RefreshZoomOnePixel)->Unit(benchmark::kMicrosecond);

// A border fill spreading over the whole 625 x 415 canvas.
void BM_BorderFillWholeCanvas(benchmark::State& state) {
    QImage canvas = blackCanvas();
    bool white = false;
    for (auto _ : state) {
        white = !white;
        benchmark::DoNotOptimize(
            borderFill(canvas, {312, 207}, 0xFFE00000, white ? 0xFFFFFFFF : 0xFF000000));
    }
    state.counters["pixels"] = 625 * 415;
}
BENCHMARK(BM_BorderFillWholeCanvas)->Unit(benchmark::kMillisecond);

// One step of the rubber band of a 600 x 400 ellipse: the pointer moves and the drawing
// area's picture is composed again with the outline over the canvas.
void BM_RubberBandEllipseStep(benchmark::State& state) {
    Editor editor;
    editor.chooseTool(Tool::Ellipse);
    editor.setPenWidth(int(state.range(0)));
    editor.press({10, 10}, MouseButton::Left);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        editor.move({wide ? 610 : 609, 410});
        benchmark::DoNotOptimize(editor.composeView());
    }
}
BENCHMARK(BM_RubberBandEllipseStep)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// A text editor at the benchmark's zoom holding 10 lines of 40 characters of a shipped VOR
// font, repainted once; false (the benchmark skipped) when the font cannot be read.
bool fullEditor(benchmark::State& state, BillEditor& text, BillEnv& env) {
    env.fontFolder = QStringLiteral(SIGNSUITE_FONT_DIR);
    env.zoom = int(state.range(0));
    for (int line = 0; line < 10; ++line) {
        if (line > 0)
            text.key(BillEditor::Key::Enter);
        for (int i = 0; i < 40; ++i)
            if (text.type('A' + (line + i) % 26, QStringLiteral("PROP13.FNT"), QString(),
                          0xFFE00000, 1 + i % 2, env) != BillEditor::TypeResult::Added) {
                state.SkipWithError("PROP13.FNT could not be read");
                return false;
            }
    }
    text.repaint(env);
    return true;
}

// The editor's repaint as the drawing area asks for it (a move, the space bar, the caret),
// at zoom 1 and 10.
void BM_TextEditorRepaint(benchmark::State& state) {
    BillEnv env;
    BillEditor text;
    if (!fullEditor(state, text, env))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(text.repaint(env));
}
BENCHMARK(BM_TextEditorRepaint)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A keystroke in the middle of the fifth line and its repaint, then Backspace and its
// repaint (two repaints an iteration): the characters after it move, the lines below stay.
void BM_TextEditorKeystroke(benchmark::State& state) {
    BillEnv env;
    BillEditor text;
    if (!fullEditor(state, text, env))
        return;
    for (int i = 0; i < 5; ++i)
        text.key(BillEditor::Key::Up);
    for (int i = 0; i < 20; ++i)
        text.key(BillEditor::Key::Right);
    for (auto _ : state) {
        text.type('W', QStringLiteral("PROP13.FNT"), QString(), 0xFFE00000, 1, env);
        benchmark::DoNotOptimize(text.repaint(env));
        text.key(BillEditor::Key::Backspace);
        benchmark::DoNotOptimize(text.repaint(env));
    }
}
BENCHMARK(BM_TextEditorKeystroke)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithQt<QGuiApplication>(argc, argv);
}
