#pragma once
// The main of a benchmark program that needs a Qt application (QCoreApplication,
// QGuiApplication or QApplication): the offscreen platform unless one is chosen, then the
// benchmarks named on the command line.
#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace bench {

template <class App> int runWithQt(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
