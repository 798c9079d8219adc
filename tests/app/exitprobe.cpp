// Linked into a test build of the program (the program's own main and
// libraries plus this file; the program people run has no such hook), for the
// exit tests that need the update check to reach a local server:
// - PENDREL_TEST_WEB_HOST: the web server's host[:port] in place of the
//   build's;
// - PENDREL_TEST_EXIT_WHEN: a file name; once the main window is shown, the
//   file <name>.shown is made, and when <name> appears the window is closed
//   the way PENDREL_TEST_EXIT_BY says ("exit": File > Exit, else the
//   window's close), as a user would.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "platform/webaddresses.h"
#include "tests/app/mainwindowfinder.h"

namespace {

void installExitProbe() {
    if (qEnvironmentVariableIsSet("PENDREL_TEST_WEB_HOST")) {
        webAddresses().setHost(qEnvironmentVariable("PENDREL_TEST_WEB_HOST").toStdString());
    }
    const QString exitWhen = qEnvironmentVariable("PENDREL_TEST_EXIT_WHEN");
    if (exitWhen.isEmpty()) {
        return;
    }
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, exitWhen] {
        QWidget* window = findMainWindow();
        if (!window || !window->isVisible()) {
            return;
        }
        if (!QFile::exists(exitWhen + QStringLiteral(".shown"))) {
            QFile(exitWhen + QStringLiteral(".shown")).open(QIODevice::WriteOnly);
        }
        if (!QFile::exists(exitWhen)) {
            return;
        }
        poll->stop();
        if (qEnvironmentVariable("PENDREL_TEST_EXIT_BY") == QLatin1String("exit")) {
            window->findChild<QAction*>(QStringLiteral("Exit1"))->trigger();
        } else {
            window->close();
        }
    });
    poll->start();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installExitProbe)
