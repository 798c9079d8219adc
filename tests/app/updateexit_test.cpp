// The program closed while its update check makes its first request must end
// at once and cleanly, wherever the worker is: before it starts, inside
// QNetworkAccessManager::post (a TLS start that takes long: on Linux the
// slowtls library makes it so), or waiting on a server that takes 10 s to
// answer. Runs the program's test build (support/exitprobe.cpp) as a child
// process, again and again, against a local server.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "tests/app/support/exitprobeprocess.h"
#include "tests/fixtures/testwebserver.h"
#include "tests/update/updatestate.h"

namespace {

const QString kCheckPath = QStringLiteral("/php/check2.php");
// Starts of the program for each moment.
constexpr int kStarts = 3;
// The server holds its answer this long; the program must be gone well
// before.
constexpr int kAnswerDelayMs = 10000;
// How soon after the close the process must be gone: generous, far below
// both the answer's delay and any wait for the worker. Wine without a window
// manager waits up to 2 s for a window it hides before going on.
#ifdef _WIN32
constexpr qint64 kEndBoundMs = 3500;
#else
constexpr qint64 kEndBoundMs = 1500;
#endif
// Guards against a hang only.
constexpr int kGuardMs = 30000;

// When the test closes the program, counted from a moment plus an offset.
enum class Moment {
    Shown,             // the main window is up (its update timer ticks at 1 s)
    InTlsStart,        // the worker is inside post(), in the slowed TLS start
    ServerHasRequest,  // the request reached the server, which holds its answer
};

bool waitForFile(const QString& name, const QProcess& program) {
    return exitprobe::waitForFile(name, program, kGuardMs);
}

}  // namespace

Q_DECLARE_METATYPE(Moment)

class UpdateExitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestWebServer> server_;
    QTemporaryDir configHome_;

private slots:
    void initTestCase() {
        QVERIFY(configHome_.isValid());
        server_ = std::make_unique<TestWebServer>();
        // The store key of the program's identity, which the test forgets
        // before every start: the check runs only so often a day.
        updatestate::setTestIdentity();
    }

    void init() {
        server_->reset();
        server_->setAnswer(kCheckPath, {.body = "<version>9.9</version>\r\n<result>1</result>\r\n",
                                        .dripMs = kAnswerDelayMs});
    }

    void cleanupTestCase() {
        updatestate::forget(configHome_.path());
        server_.reset();
    }

    void closeDuringFirstRequest_endsAtOnce_data() {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<int>("offsetMs");
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("window shown, before the check; File > Exit")
            << Moment::Shown << 0 << QStringLiteral("exit");
        QTest::newRow("as the check starts; window closed")
            << Moment::Shown << 1000 << QStringLiteral("close");
        QTest::newRow("early in the first request; File > Exit")
            << Moment::Shown << 1100 << QStringLiteral("exit");
        QTest::newRow("early in the first request; window closed")
            << Moment::Shown << 1300 << QStringLiteral("close");
#ifndef _WIN32
        QTest::newRow("inside post, in the TLS start; File > Exit")
            << Moment::InTlsStart << 0 << QStringLiteral("exit");
        QTest::newRow("inside post, later in the TLS start; window closed")
            << Moment::InTlsStart << 700 << QStringLiteral("close");
#endif
        QTest::newRow("waiting on the server's answer; File > Exit")
            << Moment::ServerHasRequest << 0 << QStringLiteral("exit");
        QTest::newRow("waiting on the server's answer; window closed")
            << Moment::ServerHasRequest << 300 << QStringLiteral("close");
    }

    void closeDuringFirstRequest_endsAtOnce() {
        QFETCH(Moment, moment);
        QFETCH(int, offsetMs);
        QFETCH(QString, closeBy);
        for (int start = 1; start <= kStarts; ++start) {
            runOnce(moment, offsetMs, closeBy, start);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
    }

private:
    void runOnce(Moment moment, int offsetMs, const QString& closeBy, int start) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString exitFile = dir.filePath(QStringLiteral("exit-now"));
        const QString tlsMark = dir.filePath(QStringLiteral("in-tls-start"));
        updatestate::forget(configHome_.path());
        server_->clearRequests();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PENDREL_TEST_WEB_HOST"), server_->hostAndPort());
        env.insert(QStringLiteral("PENDREL_TEST_EXIT_WHEN"), exitFile);
        env.insert(QStringLiteral("PENDREL_TEST_EXIT_BY"), closeBy);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome_.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
#ifndef _WIN32
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PENDREL_SLOW_TLS));
        env.insert(QStringLiteral("PENDREL_TEST_SLOW_TLS_MARK"), tlsMark);
        // Longer than the program ever waited for its worker (2 s).
        env.insert(QStringLiteral("PENDREL_TEST_SLOW_TLS_MS"), QStringLiteral("4000"));
        // The preloaded library comes before the sanitizers' runtime.
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                       QStringLiteral(":verify_asan_link_order=0"));
#endif
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(exitprobe::program(), {});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        const auto stop = qScopeGuard([&program] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished();
            }
        });

        QVERIFY2(waitForFile(exitFile + QStringLiteral(".shown"), program),
                 "the window did not come up");
        switch (moment) {
            case Moment::Shown:
                break;
            case Moment::InTlsStart:
                QVERIFY2(waitForFile(tlsMark, program), "the request did not start");
                break;
            case Moment::ServerHasRequest: {
                const QDeadlineTimer guard(kGuardMs);
                while (server_->requests(kCheckPath).isEmpty()) {
                    QVERIFY2(!guard.hasExpired() && program.state() == QProcess::Running,
                             "no update request reached the server");
                    QTest::qSleep(5);
                }
                break;
            }
        }
        QTest::qSleep(offsetMs);
        if (moment == Moment::InTlsStart) {
            // Still inside: the stall lasts 4 s.
            QVERIFY(server_->requests(kCheckPath).isEmpty());
        }
        QVERIFY2(program.state() == QProcess::Running, "the program ended before the close");

        QElapsedTimer sinceClose;
        QFile(exitFile).open(QIODevice::WriteOnly);
        sinceClose.start();
        QVERIFY2(program.waitForFinished(kGuardMs), "the program did not end after the close");
        const qint64 ms = sinceClose.elapsed();
        const QByteArray errors = program.readAllStandardError();
        qInfo("start %d: ended %lld ms after the close", start, ms);

        QVERIFY2(ms < kEndBoundMs, qPrintable(QStringLiteral("start %1 took %2 ms to end: %3")
                                                  .arg(start)
                                                  .arg(ms)
                                                  .arg(QString::fromLocal8Bit(errors))));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(!errors.contains("QThread"), errors.constData());
        QVERIFY2(!errors.contains("ERROR"), errors.constData());
    }
};

QTEST_GUILESS_MAIN(UpdateExitTest)
#include "updateexit_test.moc"
