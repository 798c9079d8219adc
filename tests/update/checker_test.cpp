// TChecker::Execute end to end against the local stand-in server with a
// temporary update-state store, and UpdateCheck around the worker: the
// outcome its ticks give and the user's choice it stores. The rules of each
// step are tested in checksteps_test.cpp; what the main window does with
// the outcome, in the app's tests.
#include <QApplication>
#include <QtTest>

#include "net/postform.h"
#include "platform/systeminfo.h"
#include "platform/webaddresses.h"
#include "tests/fixtures/testwebserver.h"
#include "tests/update/updatestate.h"
#include "update/checker.h"
#include "update/checkresult.h"
#include "update/machineguid.h"
#include "update/newver.h"
#include "update/scramble.h"
#include "update/updatecheck.h"

namespace {

const QString checkPath = QStringLiteral("/php/check2.php");
const QString today = QStringLiteral("14/12/2026");
const QString downloadUrl = QStringLiteral("https://dl.tolvane.example/pendrel-2.4.exe");
// The date comes from this function and not from the clock, so stored dates can be compared
// exactly and the tests don't depend on the day or on midnight.
const CheckerOptions testOptions{[] { return today; }, 5000};

// The default version 2.4 is newer than the program's 2.3, so a check that gets this answer finds
// a new version.
QByteArray validBody(const QByteArray& version = "2.4", const QByteArray& result = "1") {
    return "<version>" + version + "</version>\r\n<url>" + downloadUrl.toUtf8() +
           "</url>\r\n<notes>more</notes>\r\n<result>" + result + "</result>\r\n";
}

using updatestate::put;
using updatestate::value;

}  // namespace

class CheckerTest : public QObject {
    Q_OBJECT

private:
    updatestate::Setup setup;
    // The server belongs to setup; this pointer is only borrowed and is set in initTestCase.
    TestWebServer* server = nullptr;
    std::shared_ptr<CheckResult> result;

    // Execute is called directly and runs on the test's own thread, so everything is stored and
    // sent by the time it returns. No timer, menu or second thread takes part.
    void runCheck() {
        TChecker checker(result, testOptions);
        checker.Execute();
        // The acquire load is the reader's half of the hand-over: what a worker wrote before
        // setting the flag with release order is visible after it.
        QVERIFY(result->finished.load(std::memory_order_acquire));
    }
    QString errors() const { return result->failures.CheckErrors(); }

private slots:
    void initTestCase() {
        QVERIFY(setup.start());
        server = setup.server.get();
    }
    void init() {
        setup.reset();
        // Each test gets a new result, so a found version or an error text from one test can't
        // reach the next.
        result = std::make_shared<CheckResult>();
    }
    void cleanupTestCase() { setup.stop(); }

    void firstRun_createsStateAndAsks() {
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QCOMPARE(value("HowMany"), QStringLiteral("1"));
        QCOMPARE(value("InstalledVersion"), QStringLiteral("2.3"));
        QCOMPARE(value("ShowUpdate"), QStringLiteral("<missing>"));
        QCOMPARE(value("LastUpdateCheck"), today);
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("1"));
        QCOMPARE(value("CurrentVersion"), QStringLiteral("2.4"));
        // Where the stand-in has no TLS the answer comes over plain HTTP,
        // whose address is not taken.
        const bool overHttps = TestWebServer::servesTls();
        QCOMPARE(value("CurrentURL"),
                 overHttps ? ScrambleText(downloadUrl) : QStringLiteral("<missing>"));
        QCOMPARE(result->latestVersion, QStringLiteral("2.4"));
        QCOMPARE(result->downloadUrl, overHttps ? downloadUrl : QString());
        QVERIFY(result->newVersionFound);
        QVERIFY2(!result->failures.CheckFailed(), qPrintable(errors()));

        const QList<TestRequest> requests = server->requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(server->httpsTriedFirst(requests));
        QCOMPARE(requests[0].path, checkPath.toUtf8());
        QStringList names;
        for (const auto& field : requests[0].fields) {
            names << field.first;
        }
        QCOMPARE(names,
                 (QStringList{"cmd", "appname", "version", "os", "local", "guid", "howmany"}));
        QCOMPARE(requests[0].field("cmd"), QStringLiteral("check"));
        QCOMPARE(requests[0].field("appname"), QStringLiteral("TOLVANE - Pendrel"));
        QCOMPARE(requests[0].field("version"), QStringLiteral("2.3"));
        QCOMPARE(requests[0].field("os"),
                 QString::fromStdString(platform::OperatingSystemDescription()));
        QCOMPARE(requests[0].field("local"), QString::fromStdString(platform::LocaleName2()));
        QCOMPARE(requests[0].field("guid"), ReadMachineGuid());
        QCOMPARE(requests[0].field("howmany"), QStringLiteral("1"));
    }

    // The machine's id as the server sees it, over two runs: on Linux never
    // /etc/machine-id itself but a value of the same form that stays the
    // same; on Windows "MachineGuid" as stored.
    void guid_isStableAndNeverTheConfidentialId() {
        const platform::MachineId id = platform::readMachineId();
        if (id.value.empty()) {
            QSKIP("this machine has no machine id");
        }
        QStringList sent;
        for (int run = 0; run < 2; ++run) {
            setup.reset();
            server->setAnswer(checkPath, {.body = validBody()});
            result = std::make_shared<CheckResult>();
            runCheck();
            QCOMPARE(server->requests(checkPath).size(), 1);
            sent << server->requests(checkPath)[0].field("guid");
        }
        QCOMPARE(sent[1], sent[0]);
        const QString raw = QString::fromStdString(id.value);
        if (id.confidential) {
            QVERIFY2(sent[0].compare(raw, Qt::CaseInsensitive) != 0, qPrintable(sent[0]));
            QVERIFY2(
                QRegularExpression(QStringLiteral("\\A[0-9a-f]{32}\\z")).match(sent[0]).hasMatch(),
                qPrintable(sent[0]));
        } else {
            QCOMPARE(sent[0], raw);
        }
    }

    void sixthStartOfDay_asksNothingButCountsTheRun() {
        put("LastUpdateCheck", today);
        // Five checks are already noted for today, so this start asks nothing and the count stays
        // at 5, while HowMany still goes from 3 to 4.
        put("LastUpdateCheckCount", "5");
        // The stored version must equal the program's own, or HowMany would restart at 1 instead
        // of going on to 4.
        put("InstalledVersion", "2.3");
        put("HowMany", "3");
        // An answer with a new version is ready although none should be asked for, so an unwanted
        // request would show in the result as well as in the server's list.
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(value("HowMany"), QStringLiteral("4"));
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("5"));
        QVERIFY(!result->newVersionFound);
    }

    void showUpdateOff_noRequestButStateKept() {
        put("ShowUpdate", "0");
        put("CurrentURL", ScrambleText(downloadUrl));
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(result->showUpdate, 0);
        // The address stored by an earlier check is unscrambled into the result without asking the
        // server.
        QCOMPARE(result->downloadUrl, downloadUrl);
        QCOMPARE(value("HowMany"), QStringLiteral("1"));
        QCOMPARE(value("InstalledVersion"), QStringLiteral("2.3"));
        QVERIFY(!result->newVersionFound);
    }

    void httpsFails_httpAnswerIsUsed() {
        PENDREL_SKIP_WITHOUT_TLS(true);
        server->setAnswer(checkPath, {.closeWithoutAnswer = true}, TestWebServer::Scheme::Secure);
        server->setAnswer(checkPath, {.body = validBody()}, TestWebServer::Scheme::Plain);
        runCheck();
        // Qt's client itself sends a request again, once, when the server
        // closes the connection without an answer; count attempts by scheme.
        const QList<TestRequest> requests = server->requests();
        QVERIFY(requests.size() >= 2);
        QVERIFY(requests.first().secure);
        QVERIFY(!requests.last().secure);
        // The second attempt sends the same fields, so falling back to HTTP does not count the run
        // twice.
        QCOMPARE(requests.last().fields, requests.first().fields);
        QVERIFY2(!result->failures.CheckFailed(), qPrintable(errors()));
        // Two transports were tried, but this is one check of the day.
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("1"));
        QVERIFY(result->newVersionFound);
    }

    // A stand-in on the way that cannot pass TLS answers over plain HTTP with
    // a version and its own link: the version is announced, but the link
    // goes to the web site over HTTPS and the stored address stays.
    void plainAnswer_announcesButLinksToSecureSite_data() {
        QTest::addColumn<bool>("dropHandshake");  // else: a certificate for another name
        QTest::addColumn<QString>("storedUrl");   // "CurrentURL" of an earlier answer over HTTPS
        QTest::newRow("certificate for another name") << false << QString();
        QTest::newRow("certificate for another name, earlier address") << false << downloadUrl;
        QTest::newRow("handshake dropped") << true << QString();
        QTest::newRow("handshake dropped, earlier address") << true << downloadUrl;
    }
    void plainAnswer_announcesButLinksToSecureSite() {
        QFETCH(bool, dropHandshake);
        QFETCH(QString, storedUrl);
        PENDREL_SKIP_WITHOUT_TLS(!dropHandshake);
        if (dropHandshake) {
            server->refuseTls();
        } else {
            // The certificate names 127.0.0.1 only.
            platform::webAddresses().setHost(
                QStringLiteral("localhost:%1").arg(server->port()).toStdString());
        }
        const auto restoreHost = qScopeGuard(
            [this] { platform::webAddresses().setHost(server->hostAndPort().toStdString()); });
        if (!storedUrl.isEmpty()) {
            put("CurrentURL", ScrambleText(storedUrl));
        }
        const QString storedBefore = value("CurrentURL");
        server->setAnswer(checkPath,
                          {.body = "<version>9.9</version>\r\n"
                                   "<url>http://203.0.113.7/Pendrel-9.9-setup.exe</url>\r\n"
                                   "\r\n<result>1</result>\r\n"});
        runCheck();

        const QList<TestRequest> requests = server->requests(checkPath);
        QVERIFY(!requests.isEmpty());
        QVERIFY(std::all_of(requests.begin(), requests.end(),
                            [](const TestRequest& r) { return !r.secure; }));
        QVERIFY2(!result->failures.CheckFailed(), qPrintable(errors()));
        QVERIFY(result->newVersionFound);
        QCOMPARE(result->latestVersion, QStringLiteral("9.9"));
        QCOMPARE(value("CurrentVersion"), QStringLiteral("9.9"));
        QCOMPARE(value("CurrentURL"), storedBefore);
        QCOMPARE(TNewVer::linkAddress(result->downloadUrl),
                 QString::fromStdString("https://" + platform::webAddresses().host()));
    }

    void bothTransportsFail_nothingStored() {
        // No scheme is given, so both HTTPS and HTTP are closed without an answer.
        server->setAnswer(checkPath, {.closeWithoutAnswer = true});
        runCheck();
        QVERIFY(server->httpsTriedFirst(server->requests()));
        QVERIFY(!server->requests().last().secure);
        // The error text has one part for each transport, in the order they were tried, with CR as
        // the line end.
        QVERIFY(errors().startsWith("HTTPS Response:\r"));
        QVERIFY(errors().contains("\r\rHTTP Response:\r"));
        // A failed check leaves no date, so it does not use up one of the day's checks.
        QCOMPARE(value("LastUpdateCheck"), QStringLiteral("<missing>"));
        QCOMPARE(value("CurrentURL"), QStringLiteral("<missing>"));
        QVERIFY(!result->newVersionFound);
    }

    void newProgramVersion_restartsHowMany() {
        put("InstalledVersion", "2.2");
        put("HowMany", "9");
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        // The count belongs to the installed version: 9 runs of 2.2 become 1 for 2.3, not 10.
        QCOMPARE(value("HowMany"), QStringLiteral("1"));
        QCOMPARE(value("InstalledVersion"), QStringLiteral("2.3"));
        // value(0) gives an empty request if none arrived, so a missing request fails the
        // comparison instead of reading past the list.
        QCOMPARE(server->requests().value(0).field("howmany"), QStringLiteral("1"));
    }

    void storeUnavailable_checkStillFinishes() {
#ifdef _WIN32
        QSKIP(
            "the store is the registry there, which a test cannot block as a file blocks a folder");
#endif
        // A file where the configuration folder should be: the store can't open.
        const QString blocker = setup.configHome.filePath("not-a-folder");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        // The failure to open the store has to come first in the error text.
        QVERIFY(errors().startsWith("Error: Registry open problem!"));
        QVERIFY(!result->newVersionFound);
        // The server is asked even without a store. With no earlier count to read, the run is sent
        // as the first.
        QCOMPARE(server->requests().value(0).field("howmany"), QStringLiteral("1"));
    }

    void ticks_giveTheOutcomeOnceTheWorkerHasFinished_data() {
        QTest::addColumn<QString>("showUpdate");
        QTest::addColumn<bool>("noticeExpected");
        QTest::addColumn<bool>("checkedAfter");
        QTest::newRow("announce") << "1" << true << true;
        QTest::newRow("notifications off") << "0" << false << false;
        QTest::newRow("show 2") << "2" << false << true;
    }
    void ticks_giveTheOutcomeOnceTheWorkerHasFinished() {
        QFETCH(QString, showUpdate);
        QFETCH(bool, noticeExpected);
        QFETCH(bool, checkedAfter);
        put("ShowUpdate", showUpdate);
        server->setAnswer(checkPath, {.body = validBody()});

        UpdateCheck check(testOptions);
        QVERIFY(!check.tick());  // starts the worker
        QVERIFY(check.started());
        QTRY_VERIFY(check.finished());
        const std::optional<UpdateCheckOutcome> outcome = check.tick();
        QVERIFY(outcome);
        QCOMPARE(outcome->notificationsOn, checkedAfter);
        QCOMPARE(outcome->announcement.has_value(), noticeExpected);
        if (noticeExpected) {
            QCOMPARE(outcome->announcement->latestVersion, QStringLiteral("2.4"));
            // Empty where the answer came over plain HTTP (no TLS server under Wine).
            QCOMPARE(outcome->announcement->downloadUrl, check.result().downloadUrl);
        }

        // The user's choice is stored at once, either way.
        check.storeNotificationsChoice(!checkedAfter);
        QCOMPARE(value("ShowUpdate"), QString(checkedAfter ? "0" : "1"));
        check.storeNotificationsChoice(checkedAfter);
        QCOMPARE(value("ShowUpdate"), QString(checkedAfter ? "1" : "0"));
    }

    void programEnding_stopsWorkerWaitingOnServer() {
        TestAnswer slow;
        slow.body = validBody();
        slow.dripMs = 1000;  // far longer than this test waits
        server->setAnswer(checkPath, slow);
        UpdateCheck check(testOptions);
        QVERIFY(!check.tick());
        QTRY_VERIFY(!server->requests(checkPath).isEmpty());

        // Ticks while the worker waits on the server give nothing yet, and
        // the user's choice is not stored while the store is the worker's.
        QVERIFY(!check.tick());
        check.storeNotificationsChoice(false);
        QCOMPARE(value("ShowUpdate"), QStringLiteral("<missing>"));

        const bool stopped = TChecker::stopRunningCheck(3000);
        allowPostFormsAgainForTests();
        QVERIFY(stopped);
        QVERIFY(check.finished());
        QVERIFY(!check.result().newVersionFound);
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("<missing>"));
    }

    // The window may go while its worker still waits on the server: the
    // worker keeps its share of the result and ends on its own.
    void ownerGoneFirst_workerFinishesAlone() {
        TestAnswer slow;
        slow.body = validBody();
        slow.dripMs = 1000;
        server->setAnswer(checkPath, slow);
        {
            UpdateCheck check(testOptions);
            QVERIFY(!check.tick());
            QTRY_VERIFY(!server->requests(checkPath).isEmpty());
        }
        const bool stopped = TChecker::stopRunningCheck(3000);
        allowPostFormsAgainForTests();
        QVERIFY(stopped);
    }
};

// These tests make widgets and a notice window, so they need the full QApplication that this macro
// creates.
QTEST_MAIN(CheckerTest)
#include "checker_test.moc"
