// The About window's rain: the time of one frame (RainStep) on a shown window
// of the default size, offscreen. Each frame's repaint is flushed between
// timings, as the event loop does between timer ticks, but not timed.
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "about/aboutbox.h"
#include "bench/benchapp.h"
#include "bench/benchsection.h"

namespace {

// CPU time of this thread: a frame's own cost, without the time the
// scheduler gave to other processes in between.
double threadCpuMs() {
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
#else
    return 0.0;
#endif
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void rainSection(const BenchContext&) {
    const std::unique_ptr<QApplication> ownApp = ensureBenchApplication();

    auto* box = new TAboutBox;
    box->show();
    // Frames are driven below, not by the window's own timer.
    box->findChild<QTimer*>(QStringLiteral("tmTimer"))->stop();
    QApplication::processEvents();
    for (int frame = 0; frame < 200; ++frame) {
        box->tmTimerTimer();
        QApplication::processEvents();
    }

    constexpr int kFrames = 3000;
    std::vector<double> stepMs;
    std::vector<double> stepCpuMs;
    std::vector<double> paintMs;
    stepMs.reserve(kFrames);
    stepCpuMs.reserve(kFrames);
    paintMs.reserve(kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        const double cpuStart = threadCpuMs();
        auto start = std::chrono::steady_clock::now();
        box->tmTimerTimer();
        stepMs.push_back(msSince(start));
        stepCpuMs.push_back(threadCpuMs() - cpuStart);
        start = std::chrono::steady_clock::now();
        QApplication::processEvents();
        paintMs.push_back(msSince(start));
    }
    const auto quantile = [](std::vector<double> values, double q) {
        const auto at = values.begin() + static_cast<std::ptrdiff_t>(q * (values.size() - 1));
        std::nth_element(values.begin(), at, values.end());
        return *at;
    };
    const auto median = [&](const std::vector<double>& values) { return quantile(values, 0.5); };
    const double worst = *std::max_element(stepMs.begin(), stepMs.end());
    benchLine("rain", fmt("%d drops on %dx%d cells, %d frames", rain::dropCount,
                          box->rain().matrixWidth(), box->rain().matrixHeight(), kFrames));
    benchLine("rain", fmt("RainStep median %.3f ms (target < 1 ms), worst %.3f ms (target < 5 ms)",
                          median(stepMs), worst));
    benchLine("rain", fmt("RainStep 99th percentile %.3f ms; thread CPU time median %.3f ms, "
                          "worst %.3f ms",
                          quantile(stepMs, 0.99), median(stepCpuMs),
                          *std::max_element(stepCpuMs.begin(), stepCpuMs.end())));
    benchLine("rain", fmt("repaint between frames (not in target) median %.3f ms, worst %.3f ms",
                          median(paintMs), *std::max_element(paintMs.begin(), paintMs.end())));
    delete box;
}

}  // namespace

PENDREL_BENCH_SECTION("rain", "one About-window rain frame (RainStep), offscreen", rainSection);
