// Linked into a test build of the program (the program's own main and
// libraries plus this file; the program people run has no such hook), for the
// exit tests that need the update check to reach a local server:
// - PENDREL_TEST_WEB_HOST: the web server's host[:port] in place of the
//   build's;
// - PENDREL_TEST_EXIT_WHEN: a file name; once the main window is shown, the
//   file <name>.shown is made, and when <name> appears the window is closed
//   the way PENDREL_TEST_EXIT_BY says ("exit": File > Exit, else the
//   window's close), as a user would;
// - PENDREL_TEST_CLICK_NOTICE: a file name; once the update notice is shown,
//   its link line's text is written to the file and the link is clicked;
// - PENDREL_TEST_OPENED_LOG: a file name; the addresses the program opens are
//   added to it, one a line, instead of going to the desktop (for Windows,
//   where no stand-in opener can be put on the PATH; on Linux a test puts a
//   recording xdg-open there instead, and the shell layer runs as it is).
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/shell.h"
#include "platform/webaddresses.h"
#include "tests/app/support/mainwindowfinder.h"

namespace {

void writeFile(const QString& name, const QByteArray& text, QIODevice::OpenMode mode) {
    QFile file(name);
    if (file.open(mode)) {
        file.write(text);
    }
}

// Clicks once the notice has come to rest: it grows into place when shown.
void clickNoticeWhenShown(const QString& textFile) {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, textFile, last = QRect(), still = 0]() mutable {
                         for (QWidget* window : QApplication::topLevelWidgets()) {
                             auto* link = window->findChild<QLabel*>(QStringLiteral("Label2"));
                             if (window->objectName() != QLatin1String("NewVer") ||
                                 !window->isVisible() || link == nullptr) {
                                 continue;
                             }
                             still = window->geometry() == last ? still + 1 : 0;
                             last = window->geometry();
                             if (still < 20) {
                                 return;
                             }
                             poll->stop();
                             writeFile(textFile, link->text().toUtf8(), QIODevice::WriteOnly);
                             QTest::mouseClick(link, Qt::LeftButton);
                             return;
                         }
                     });
    poll->start();
}

void recordOpenedAddresses(const QString& log) {
    platform::ShellHooks hooks;
    hooks.active = true;
    hooks.openAddress = [log](const std::string& url) {
        writeFile(log, QByteArray::fromStdString(url + "\n"), QIODevice::Append);
    };
    platform::setShellHooks(hooks);
}

void installExitProbe() {
    if (qEnvironmentVariableIsSet("PENDREL_TEST_WEB_HOST")) {
        platform::webAddresses().setHost(
            qEnvironmentVariable("PENDREL_TEST_WEB_HOST").toStdString());
    }
    if (qEnvironmentVariableIsSet("PENDREL_TEST_CLICK_NOTICE")) {
        clickNoticeWhenShown(qEnvironmentVariable("PENDREL_TEST_CLICK_NOTICE"));
    }
    if (qEnvironmentVariableIsSet("PENDREL_TEST_OPENED_LOG")) {
        recordOpenedAddresses(qEnvironmentVariable("PENDREL_TEST_OPENED_LOG"));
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
