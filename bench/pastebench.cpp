// One long line pasted into the hash field with the Paste button, offscreen:
// the time from the click until the window handles its next event, after the
// paste's own layout and repaint. The line is letters of both cases and
// digits, as a base64 blob or a run of hex digits pasted by mistake is: no
// place to break it, and every letter of one case to convert. Wall time,
// what a user waits for. Sizes grow until one takes longer than anybody
// would wait.
//   pendrel-bench --size-mib 1 paste
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/appform.h"
#include "bench/benchapp.h"
#include "bench/benchsection.h"

namespace {

QString oneLongLine(qsizetype length) {
    static const QLatin1String alphabet(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString text(length, Qt::Uninitialized);
    std::uint32_t state = 0x2545F491u;  // xorshift32
    for (QChar& c : text) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = QLatin1Char(alphabet[static_cast<qsizetype>(state % alphabet.size())]);
    }
    return text;
}

// Posted behind everything the paste left to do (the layout, and the
// repaint, which Qt posts at low priority too): its arrival is the window
// answering again.
class Probe final : public QObject {
public:
    static constexpr QEvent::Type kType = QEvent::User;
    bool event(QEvent* event) override {
        if (event->type() != kType)
            return QObject::event(event);
        arrived = true;
        return true;
    }
    bool arrived = false;
};

double pasteSeconds(QPushButton& paste, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QApplication::processEvents();
    Probe probe;
    QElapsedTimer clock;
    clock.start();
    paste.click();
    QCoreApplication::postEvent(&probe, new QEvent(Probe::kType), Qt::LowEventPriority);
    while (!probe.arrived)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return clock.nsecsElapsed() / 1e9;
}

void pasteSection(const BenchContext& c) {
    const std::unique_ptr<QApplication> ownApp = ensureBenchApplication();

    const QTemporaryDir settings;
    const std::unique_ptr<TAppForm> window = showBenchWindow(settings);
    TAppForm& form = *window;
    auto* paste = form.findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("MemoHash"));

    struct Size {
        double mib;
        double targetSeconds;  // 0: a point on the curve, no target
    };
    constexpr Size kSizes[] = {{0.1, 0}, {0.5, 0}, {1, 0.5}, {10, 3}};
    constexpr double kGiveUpSeconds = 60;
    for (const Size& size : kSizes) {
        const QString text = oneLongLine(static_cast<qsizetype>(size.mib * (1 << 20)));
        double best = 1e300;
        for (int i = 0; i < std::max(1, c.repeat); ++i) {
            memo->clear();
            QApplication::processEvents();
            best = std::min(best, pasteSeconds(*paste, text));
            if (best > kGiveUpSeconds)
                break;
        }
        // The field keeps the whole line (converted to the field's case).
        const bool whole = memo->toPlainText().size() == text.size();
        const std::string target =
            size.targetSeconds > 0 ? fmt(" (target < %g s)", size.targetSeconds) : std::string();
        benchLine("paste", fmt("%.1f MiB on one line: the window answers after %.3f s%s%s",
                               size.mib, best, target.c_str(), whole ? "" : ", TEXT CUT"));
        if (best > kGiveUpSeconds) {
            benchLine("paste", "larger sizes skipped: this one took too long already");
            break;
        }
    }
    memo->clear();
}

}  // namespace

PENDREL_BENCH_SECTION("paste", "one long line pasted into the hash field: time until it answers",
                      pasteSection);
