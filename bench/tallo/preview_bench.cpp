// The score preview at its largest: 20 fields of 127 characters on a 512 x 128 sign, drawn
// with the shipped fonts, then shown at zoom 400 in a preview area of 1024 x 768.
#include "bench/common/qtmain.h"
#include "tallo/core/preview.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

signtext::ScoreDocument fullBoard() {
    signtext::ScoreDocument d;
    for (int i = 0; i < signtext::kScoreFields; ++i) {
        signtext::ScoreDocField& f = d.fields[i];
        QString text;
        for (int c = 0; c < signtext::kScoreTextMax; ++c)
            text += QChar(u'!' + (c * 7 + i) % 90);
        f.text = text;
        f.font = i % 9;
        f.kind = i % 3;
        f.colour = i % 5;
        f.x = (i * 37) % 200;
        f.y = (i * 13) % 120;
        f.textType = i == 7 ? int(signtext::ScoreTextType::ShowDateTime) : 0;
    }
    d.refreshMarkers();
    return d;
}

struct Fixture {
    fonts::PtnFontSet fonts;
    signtext::ScoreDocument doc = fullBoard();
    tallo::ClockTexts clock{QStringLiteral("11-4-02"), QStringLiteral("9:05 AM")};
    QImage picture = tallo::blankPreview(QSize(512, 128));
    tallo::PreviewZoom zoom;
    Fixture() {
        fonts::LoadPtnFonts(fonts, QStringLiteral(SIGNSUITE_FONT_DIR),
                            fonts::PtnLoadMode::ScoreEditor);
        zoom.reset(picture.size());
        while (zoom.zoomIn()) {
        }
    }
};

void BM_ComposePreview(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        tallo::composePreview(f.picture, f.doc, f.fonts, f.clock);
        benchmark::DoNotOptimize(f.picture.constBits());
    }
}
BENCHMARK(BM_ComposePreview)->Unit(benchmark::kMillisecond);

// What the Preview button costs: compose, check the layout, paint the visible area at 400 %.
void BM_PreviewAtZoom400(benchmark::State& state) {
    Fixture f;
    QImage viewport(1024, 768, QImage::Format_RGB32);
    for (auto _ : state) {
        tallo::composePreview(f.picture, f.doc, f.fonts, f.clock);
        const QList<tallo::FieldExtent> extents =
            tallo::fieldExtents(f.doc, f.picture.size(), f.clock);
        QPainter p(&viewport);
        // The scrolled-to middle of the 5832 x 1458 picture.
        p.translate(-2400, -300);
        tallo::paintPreview(p, QRect(2400, 300, 1024, 768), f.zoom.pictureSize(), f.picture,
                            extents);
        p.end();
        benchmark::DoNotOptimize(viewport.constBits());
    }
    state.counters["shown_w"] = f.zoom.pictureSize().width();
}
BENCHMARK(BM_PreviewAtZoom400)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithQt<QGuiApplication>(argc, argv);
}
