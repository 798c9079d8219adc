// Loaded into the real pendrel binary with LD_PRELOAD by appexit_tests: once
// the main window is busy hashing, it closes the window (or chooses Exit, by
// PENDREL_TEST_CLOSE_BY) the way a user would, and says so on stderr. The
// program itself has no such hook.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("AppForm")) {
            return widget;
        }
    }
    return nullptr;
}

void installCloseHook() {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        QWidget* window = mainWindow();
        if (!window) {
            return;
        }
        // No update check from a test.
        if (auto* timer = window->findChild<QTimer*>(QStringLiteral("TimerChecker"))) {
            timer->stop();
        }
        const auto* browse = window->findChild<QPushButton*>(QStringLiteral("Button3"));
        const auto* progress = window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
        if (!browse || !progress || browse->isEnabled() || !progress->isVisible()) {
            return;
        }
        poll->stop();
        std::fputs("closehook: busy, closing\n", stderr);
        std::fflush(stderr);
        if (qEnvironmentVariable("PENDREL_TEST_CLOSE_BY") == QLatin1String("exit")) {
            window->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
        } else {
            window->close();
        }
    });
    poll->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installCloseHook)
