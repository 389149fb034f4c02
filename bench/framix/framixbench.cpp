// The message editor's costly moments: painting the sign panel, one drag step of a text
// object, saving and opening a long message, importing a video.
#include "../../tests/framix/videofixture.h"
#include "bench/common/qtmain.h"
#include "framix/core/editor.h"
#include "framix/core/operations.h"
#include "framix/core/panel.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace framix;

namespace {

QString fontFolder() {
    // SIGNSUITE_SOURCE_DIR, when set, overrides the source folder built into the program; the
    // fonts lie in its fonts subfolder.
    const QString env = qEnvironmentVariable("SIGNSUITE_SOURCE_DIR");
    return (env.isEmpty() ? QStringLiteral(SIGNSUITE_SOURCE) : env) + QStringLiteral("/fonts");
}

anx::TextObject vorText(int i) {
    anx::TextObject t;
    t.fontName = QStringLiteral("PROP13.FNT");
    t.textColour = 0x00FFFF;
    t.backColour = 0x400000;
    t.content = QStringLiteral("Text object %1 on the sign").arg(i);
    // Texts step diagonally by 20 pixels, e.g. i = 3 lies at (70, 60).
    t.x = 10 + 20 * i;
    t.y = 20 * i;
    return t;
}

// A 512 x 256 sign with a background frame and a frame holding a picture and ten texts.
Editor bigSign(TextRenderer& r) {
    Editor e({512, 256});
    QImage back(512, 256, QImage::Format_RGB32);
    back.fill(qRgb(0, 0, 96));
    e.insertPicture(back);
    e.setBackground(true);
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            picture.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
    e.insertPicture(picture);
    e.currentFrame()->background = 1;
    e.movePicture(100, 30);
    // The texts go to whichever frame is current after the second insertPicture.
    for (int i = 0; i < kMaxTexts; ++i)
        e.addText(vorText(i));
    renderPanel(e, r, 0); // fonts read once, as in a running editor
    return e;
}

void BM_PanelPaintZoom8(benchmark::State& state) {
    TextRenderer r(fontFolder(), {});
    Editor e = bigSign(r);
    const int zoom = 8;
    QImage panel(512, 256, QImage::Format_RGB32);
    // The screen is the panel at zoom 8: 4096 x 2048 pixels.
    QImage screen(512 * zoom, 256 * zoom, QImage::Format_RGB32);
    for (auto _ : state) {
        renderPanelInto(panel, e, r, 3);
        // The painter is made inside the loop so it ends with each iteration, finishing that
        // iteration's painting on screen.
        QPainter p(&screen);
        // The whole screen rectangle is repainted, the full cost that a drag step avoids.
        paintPanel(p, panel, zoom, pictureRect(e), screen.rect());
    }
}
BENCHMARK(BM_PanelPaintZoom8)->Unit(benchmark::kMillisecond);

void BM_TextDragStepZoom8(benchmark::State& state) {
    TextRenderer r(fontFolder(), {});
    Editor e = bigSign(r);
    const int zoom = 8;
    QImage panel(512, 256, QImage::Format_RGB32);
    QImage screen(512 * zoom, 256 * zoom, QImage::Format_RGB32);
    // step moves the text through x 40..89 and y 60..89, so every iteration really moves it.
    int step = 0;
    for (auto _ : state) {
        const int selected = 3;
        // The rectangle is taken before moveText so that movedArea gets both the old and the new
        // place of the text.
        const QRect from = textRect(e.currentFrame()->texts[selected], r);
        e.moveText(selected, 40 + step % 50, 60 + step % 30, r);
        ++step;
        renderPanelInto(panel, e, r, selected);
        QPainter p(&screen);
        paintPanel(p, panel, zoom, pictureRect(e),
                   movedArea(from, textRect(e.currentFrame()->texts[selected], r), zoom));
    }
}
BENCHMARK(BM_TextDragStepZoom8)->Unit(benchmark::kMillisecond);

Editor longMessage() {
    // 500 blank 128 x 32 frames, each with three PROP10.FNT texts at x 2 and y 0, 10 and 20.
    Editor e({128, 32});
    for (int n = 0; n < 500; ++n) {
        e.insertBlank(128, 32);
        for (int k = 0; k < 3; ++k) {
            anx::TextObject t = vorText(k);
            t.fontName = QStringLiteral("PROP10.FNT");
            t.content = QStringLiteral("Frame %1 line %2").arg(n).arg(k);
            t.x = 2;
            t.y = 10 * k;
            e.addText(t);
        }
    }
    return e;
}

void BM_Save500Frames(benchmark::State& state) {
    QTemporaryDir dir;
    TextRenderer r(fontFolder(), {});
    Editor e = longMessage();
    const QString path = dir.filePath(QStringLiteral("LONG.ANX"));
    for (auto _ : state) {
        // Each iteration overwrites the same file.
        if (!saveFile(e, r, path).ok)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_Save500Frames)->Unit(benchmark::kMillisecond);

void BM_Open500Frames(benchmark::State& state) {
    QTemporaryDir dir;
    TextRenderer r(fontFolder(), {});
    Editor e = longMessage();
    const QString path = dir.filePath(QStringLiteral("LONG.ANX"));
    // Saved once before the loop, so only openFile is timed; an open must give back all 500 frames
    // to count.
    saveFile(e, r, path);
    for (auto _ : state) {
        // A fresh editor each iteration keeps frames from piling up across opens.
        Editor back({128, 32});
        if (!openFile(back, path).ok || back.count() != 500)
            state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_Open500Frames)->Unit(benchmark::kMillisecond);

void BM_ImportVideo250(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CLIP.AVI"));
    // 250 frames of 640 x 480, frame i filled with hue i % 360.
    if (!framixtest::writeTestVideo(path, 250, {640, 480},
                                    [](int i) { return QColor::fromHsv(i % 360, 200, 200); })) {
        state.SkipWithError("cannot write the video");
        return;
    }
    ImportHooks hooks;
    hooks.videoStretch = true;
    for (auto _ : state) {
        Editor e({128, 32});
        if (!insertFromFile(e, path, hooks).ok || e.count() != 250)
            state.SkipWithError("import failed");
    }
}
// A fixed three iterations.
BENCHMARK(BM_ImportVideo250)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // A QGuiApplication is made before the benchmarks run, on the offscreen platform unless
    // QT_QPA_PLATFORM names one.
    return bench::runWithQt<QGuiApplication>(argc, argv);
}
