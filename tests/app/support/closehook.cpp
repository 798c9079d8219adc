// Loaded into the real pendrel binary with LD_PRELOAD by appexit_tests; the
// program itself has no such hook. PENDREL_TEST_CLOSE_BY says what it does:
// "close" / "exit": once the main window is busy hashing, close it or choose
// Exit the way a user would, and say so on stderr;
// "reset": in the first instance choose Reset to Defaults and answer Yes; in
// the instance that starts next (PENDREL_TEST_MARKER exists by then) write
// the settings it came up with to the marker file + ".report" and close;
// "report": once the window is shown and idle (the command line's file, if
// any, hashed), export the report through Results > Export to file... to the
// marker file + ".txt", write the file it took, its SHA-256 and the status
// text to the marker file + ".report" and close.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "tests/app/support/mainwindowfinder.h"

namespace {

bool answerResetDialog() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
        return false;
    }
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QLatin1String("Yes")) {
            button->click();
            return true;
        }
    }
    return false;
}

void resetStep(QWidget* window) {
    const QString marker = qEnvironmentVariable("PENDREL_TEST_MARKER");
    if (!QFile::exists(marker)) {
        QFile(marker).open(QIODevice::WriteOnly);
        // The confirmation runs modally inside trigger(); this timer keeps
        // ticking there and answers it.
        auto* answer = new QTimer(window);
        QObject::connect(answer, &QTimer::timeout, answer, [answer] {
            if (answerResetDialog()) {
                answer->stop();
            }
        });
        answer->start(10);
        window->findChild<QAction*>(QStringLiteral("ResettoDefaults1"))->trigger();
        return;
    }
    const auto checked = [window](const char* name) {
        return window->findChild<QAction*>(QLatin1String(name))->isChecked() ? "on" : "off";
    };
    QFile report(marker + QStringLiteral(".report"));
    report.open(QIODevice::WriteOnly);
    report.write(QStringLiteral("pid=%1 upper=%2 lower=%3 md5=%4\n")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QLatin1String(checked("Uppercase1")),
                          QLatin1String(checked("Lowercase1")), QLatin1String(checked("MD51")))
                     .toUtf8());
    report.close();
    window->close();
}

// The save dialog runs modally inside trigger(); this timer keeps ticking
// there and accepts the name it was given before it opened, as a user would
// who types it and presses Save.
void exportReport(QWidget* window, const QString& fileName) {
    auto* dialog = window->findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
    dialog->selectFile(fileName);
    auto* answer = new QTimer(window);
    QObject::connect(answer, &QTimer::timeout, answer, [answer, dialog] {
        if (dialog->isVisible()) {
            answer->stop();
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides it
        }
    });
    answer->start(10);
    window->findChild<QAction*>(QStringLiteral("Exporttofile1"))->trigger();
    answer->deleteLater();
}

void reportStep(QWidget* window) {
    exportReport(window, qEnvironmentVariable("PENDREL_TEST_MARKER") + QStringLiteral(".txt"));
    const auto text = [window](const char* name) {
        return window->findChild<QLineEdit*>(QLatin1String(name))->text();
    };
    QFile report(qEnvironmentVariable("PENDREL_TEST_MARKER") + QStringLiteral(".report"));
    report.open(QIODevice::WriteOnly);
    report.write(QStringLiteral("file=%1\nsha256=%2\nstatus=%3\n")
                     .arg(text("Edit1"), text("Edit4"),
                          window->findChild<QLabel*>(QStringLiteral("StatusPanel"))->text())
                     .toUtf8());
    report.close();
    window->close();
}

void installCloseHook() {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        QWidget* window = findMainWindow();
        if (!window) {
            return;
        }
        // No update check from a test.
        if (auto* timer = window->findChild<QTimer*>(QStringLiteral("TimerChecker"))) {
            timer->stop();
        }
        if (qEnvironmentVariable("PENDREL_TEST_CLOSE_BY") == QLatin1String("reset")) {
            poll->stop();
            resetStep(window);
            return;
        }
        const auto* browse = window->findChild<QPushButton*>(QStringLiteral("Button3"));
        if (qEnvironmentVariable("PENDREL_TEST_CLOSE_BY") == QLatin1String("report")) {
            // The command line's job starts while the window is first shown.
            if (window->isVisible() && browse && browse->isEnabled()) {
                poll->stop();
                reportStep(window);
            }
            return;
        }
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
