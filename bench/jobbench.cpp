// The whole hash job through the main window (offscreen): time from Ekle to
// the finish step against the engine's digests alone, and the UI
// thread's worst event-loop delay meanwhile, seen by a 10 ms timer. Both in
// wall time: the job spans two threads.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/appform.h"
#include "bench/benchapp.h"
#include "bench/benchsection.h"
#include "engine/digest.h"
#include "engine/filestream.h"
#include "engine/onepass.h"
#include "engine/opensslloader.h"

namespace {

// The job's work without the window: load, one read feeding all five, release.
double engineAloneSeconds(const BenchContext& c) {
    // Includes loading and releasing the library.
    QElapsedTimer clock;
    clock.start();
    LoadOpenSSLLibrary();
    {
        FileStream stream(c.bigFile);
        DigestSelection all{};
        all.fill(true);
        hashInOneRead(stream, all);
    }
    UnLoadOpenSSLLibrary();
    return clock.nsecsElapsed() / 1e9;
}

// Watches the Browse button: the finish step enables it.
class FinishWatch : public QObject {
public:
    // The filter sees the button's events before the button does. The loop is held by reference
    // and must outlive this object.
    FinishWatch(QPushButton* button, QEventLoop& loop) : button_(button), loop_(loop) {
        button->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // EnabledChange comes for disabling as well as enabling, so the state is checked to let
        // only the latter end the wait.
        if (watched == button_ && event->type() == QEvent::EnabledChange && button_->isEnabled()) {
            loop_.quit();
        }
        // False passes the event on, so the button still handles it as usual.
        return false;
    }

private:
    QPushButton* button_;
    QEventLoop& loop_;
};

struct WindowRun {
    double seconds = 0;
    double worstDelayMs = 0;
};

// Starts one job and runs a local event loop until the watch ends it. The form stays usable for
// the next run.
WindowRun windowJob(TAppForm& form, const BenchContext& c) {
    QEventLoop loop;
    FinishWatch watch(form.findChild<QPushButton*>(QStringLiteral("Button3")), loop);
    QElapsedTimer sinceTick;
    double worstGapMs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    // The timer fires in this thread, so anything that blocks the event loop makes a tick late and
    // the gap longer.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worstGapMs = std::max(worstGapMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });

    QElapsedTimer clock;
    clock.start();
    // Started before Ekle, so that work it does directly in this thread counts as delay too.
    sinceTick.start();
    ticker.start();
    form.Ekle(QString::fromStdString(c.bigFile.string()));
    loop.exec();
    WindowRun run;
    run.seconds = clock.nsecsElapsed() / 1e9;
    // A gap includes the regular 10 ms interval: 35 ms between ticks is a delay of 25 ms. Early
    // ticks are clamped to 0.
    run.worstDelayMs = std::max(0.0, worstGapMs - 10.0);
    return run;
}

void jobSection(const BenchContext& c) {
    const std::unique_ptr<QApplication> ownApp = ensureBenchApplication();

    const QTemporaryDir settings;
    const std::unique_ptr<TAppForm> window = showBenchWindow(settings);
    TAppForm& form = *window;

    double engineBest = 1e300;
    WindowRun windowBest{1e300, 0};
    double worstDelayMs = 0;
    for (int i = 0; i < std::max(1, c.repeat); ++i) {
        engineBest = std::min(engineBest, engineAloneSeconds(c));
        const WindowRun run = windowJob(form, c);
        windowBest.seconds = std::min(windowBest.seconds, run.seconds);
        worstDelayMs = std::max(worstDelayMs, run.worstDelayMs);
    }
    benchLine("windowjob",
              fmt("all digests through the window %.3f s vs the engine alone %.3f s: %.3fx "
                  "(target <= 1.05x, wall time)",
                  windowBest.seconds, engineBest, windowBest.seconds / engineBest));
    benchLine("windowjob", fmt("worst UI event-loop delay during the job %.1f ms (target < 50 ms)",
                               worstDelayMs));
}

}  // namespace

PENDREL_BENCH_SECTION("windowjob", "the whole hash job through the main window vs the engine alone",
                      jobSection);
