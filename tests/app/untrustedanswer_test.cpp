// The program as a user runs it, against a stand-in on the way that cannot
// pass TLS (a self-signed certificate, or a handshake it drops) and answers
// the plain-HTTP fall-back with a version and a link of its own. The update
// notice may announce the version, but its link opens the maker's web site
// over HTTPS, and the stand-in's link is not stored. Runs the program's test
// build (support/exitprobe.cpp) as a child process; on Linux the address it
// opens goes through the shell layer to a recording xdg-open first on the
// PATH.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "tests/app/support/exitprobeprocess.h"
#include "tests/fixtures/testwebserver.h"
#include "tests/update/updatestate.h"
#include "update/scramble.h"

namespace {

const QString kCheckPath = QStringLiteral("/php/check2.php");
const QByteArray kForeignAnswer =
    "<version>9.9</version>\r\n<url>http://203.0.113.7/Pendrel-9.9-setup.exe</url>\r\n\r\n"
    "<result>1</result>\r\n";
// Guards against a hang only: the update check's own time-out is 10 s.
constexpr int kGuardMs = 60000;

QString readText(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class UntrustedAnswerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestWebServer> server_;
    QTemporaryDir configHome_;

private slots:
    void initTestCase() {
        QVERIFY(configHome_.isValid());
        server_ = std::make_unique<TestWebServer>();
        updatestate::setTestIdentity();
    }

    void init() {
        server_->reset();
        updatestate::forget(configHome_.path());
    }

    void cleanupTestCase() {
        updatestate::forget(configHome_.path());
        server_.reset();
    }

    void plainAnswer_noticeLinksToSecureSite_data() {
        QTest::addColumn<bool>("dropHandshake");  // else: a certificate the program can't trust
        QTest::addColumn<QString>("storedUrl");   // "CurrentURL" of an earlier answer over HTTPS
        const QString earlier = QStringLiteral("https://dl.tolvane.example/pendrel-2.4.exe");
        QTest::newRow("self-signed certificate") << false << QString();
        QTest::newRow("self-signed certificate, earlier address stored") << false << earlier;
        QTest::newRow("handshake dropped") << true << QString();
        QTest::newRow("handshake dropped, earlier address stored") << true << earlier;
    }
    void plainAnswer_noticeLinksToSecureSite() {
        QFETCH(bool, dropHandshake);
        QFETCH(QString, storedUrl);
        PENDREL_SKIP_WITHOUT_TLS(!dropHandshake);
        if (dropHandshake) {
            server_->refuseTls();
        }
        // The stand-in answers both ways; only this test process trusts its
        // certificate, the program does not.
        server_->setAnswer(kCheckPath, {.body = kForeignAnswer});
        qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
        if (!storedUrl.isEmpty()) {
            updatestate::put("CurrentURL", ScrambleText(storedUrl));
        }
        const QString storedBefore = updatestate::value("CurrentURL");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString exitFile = dir.filePath(QStringLiteral("exit-now"));
        const QString noticeText = dir.filePath(QStringLiteral("notice.txt"));
        const QString openedLog = dir.filePath(QStringLiteral("opened.txt"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PENDREL_TEST_WEB_HOST"), server_->hostAndPort());
        env.insert(QStringLiteral("PENDREL_TEST_EXIT_WHEN"), exitFile);
        env.insert(QStringLiteral("PENDREL_TEST_CLICK_NOTICE"), noticeText);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome_.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
#ifdef _WIN32
        env.insert(QStringLiteral("PENDREL_TEST_OPENED_LOG"), openedLog);
#else
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
        const QString opener = dir.filePath(QStringLiteral("bin/xdg-open"));
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + openedLog.toUtf8() + "'\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        env.insert(QStringLiteral("PATH"),
                   dir.filePath(QStringLiteral("bin")) + ':' + env.value(QStringLiteral("PATH")));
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

        QVERIFY2(exitprobe::waitForFile(openedLog, program, kGuardMs),
                 qPrintable("no address was opened: " +
                            QString::fromLocal8Bit(program.readAllStandardError())));
        QFile(exitFile).open(QIODevice::WriteOnly);
        QVERIFY2(program.waitForFinished(kGuardMs), "the program did not end after the close");
        QCOMPARE(program.exitCode(), 0);

        const QString text = readText(noticeText);
        QVERIFY2(text.startsWith(QStringLiteral("Click to download ")) &&
                     text.endsWith(QStringLiteral(" 9.9")),
                 qPrintable(text));
        QCOMPARE(readText(openedLog), QStringLiteral("https://%1\n").arg(server_->hostAndPort()));
        QCOMPARE(updatestate::value("CurrentVersion"), QStringLiteral("9.9"));
        QCOMPARE(updatestate::value("CurrentURL"), storedBefore);

        // An untrusted certificate ends the handshake before any request.
        const QList<TestRequest> requests = server_->requests(kCheckPath);
        QVERIFY(!requests.isEmpty());
        if (dropHandshake) {
            QVERIFY(server_->httpsTriedFirst(requests));
        }
        QVERIFY(std::none_of(requests.begin(), requests.end(),
                             [](const TestRequest& r) { return r.secure; }));
    }
};

QTEST_GUILESS_MAIN(UntrustedAnswerTest)
#include "untrustedanswer_test.moc"
