// TChecker against the local stand-in server with a temporary update-state
// store, and the main window's timer and menu command around it.
#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/appidentity.h"
#include "platform/systeminfo.h"
#include "platform/updatestore.h"
#include "platform/webaddresses.h"
#include "tests/fixtures/testwebserver.h"
#include "update/checker.h"
#include "update/checkerrors.h"
#include "update/md5hex.h"
#include "update/newver.h"
#include "update/postform.h"
#include "update/scramble.h"
#include "update/updatecheck.h"
#include "update/updateresults.h"

namespace {

const QString checkPath = QStringLiteral("/php/check2.php");
const QString today = QStringLiteral("14/12/2026");
const QString downloadUrl = QStringLiteral("https://dl.tolvane.example/pendrel-2.4.exe");

QByteArray validBody(const QByteArray& version = "2.4", const QByteArray& result = "1") {
    return "<version>" + version + "</version>\r\n<url>" + downloadUrl.toUtf8() +
           "</url>\r\n<notes>more</notes>\r\n<result>" + result + "</result>\r\n";
}

}  // namespace

class CheckerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir configHome;
    std::unique_ptr<TestWebServer> server;

    static std::unique_ptr<UpdateStateStore> store() {
        return openUpdateStateStore(
            MD5Hex(QString::fromStdString(appIdentity().AppTitle)).toStdString());
    }
    static QString value(const char* name) {
        std::string text;
        return store()->readString(name, text) ? QString::fromStdString(text)
                                               : QStringLiteral("<missing>");
    }
    static void put(const char* name, const QString& text) {
        store()->writeString(name, text.toStdString());
    }
    // The store outlives the process: an INI file under XDG_CONFIG_HOME
    // (a temporary folder here), or on Windows the registry key of this
    // identity, which a test cannot move elsewhere.
    void forgetUpdateState() {
#ifdef _WIN32
        const std::wstring key =
            L"SOFTWARE\\Microsoft\\TL\\ServiceModules\\" +
            MD5Hex(QString::fromStdString(appIdentity().AppTitle)).toStdWString();
        RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
#else
        QDir(configHome.path() + "/TL").removeRecursively();
#endif
    }
    static void runCheck() {
        TChecker checker(CheckerOptions{[] { return today; }, 5000});
        checker.Execute();
        QVERIFY(CheckFinished.load(std::memory_order_acquire));
    }

private slots:
    void initTestCase() {
        QVERIFY(configHome.isValid());
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        server = std::make_unique<TestWebServer>();
        webAddresses().setHost(server->hostAndPort().toStdString());
        AppIdentity identity;
        identity.AppCompany = "TOLVANE";
        identity.AppProduct = "Pendrel";
        identity.AppTitle = "TOLVANE - Pendrel";
        identity.AppVersion = "2.3";
        setAppIdentity(identity);
        TChecker::setDefaultOptionsForTests(CheckerOptions{[] { return today; }, 5000});
    }
    void init() {
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        forgetUpdateState();
        server->reset();
        resetUpdateResultsForTests();
    }
    void cleanupTestCase() {
        server.reset();
    }

    void firstRun_createsStateAndAsks() {
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QCOMPARE(value("HowMany"), QStringLiteral("1"));
        QCOMPARE(value("InstalledVersion"), QStringLiteral("2.3"));
        QCOMPARE(value("ShowUpdate"), QStringLiteral("<missing>"));
        QCOMPARE(value("LastUpdateCheck"), today);
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("1"));
        QCOMPARE(value("CurrentVersion"), QStringLiteral("2.4"));
        QCOMPARE(value("CurrentURL"), ScrambleText(downloadUrl));
        QCOMPARE(LatestVersion(), QStringLiteral("2.4"));
        QCOMPARE(DownloadURL(), downloadUrl);
        QVERIFY(NewVersionFound.load());
        QVERIFY2(!CheckFailed(), qPrintable(CheckErrors()));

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
        QCOMPARE(requests[0].field("os"), QString::fromStdString(OperatingSystemDescription()));
        QCOMPARE(requests[0].field("local"), QString::fromStdString(LocaleName2()));
        QCOMPARE(requests[0].field("guid"), QString::fromStdString(ReadMachineGuid()));
        QCOMPARE(requests[0].field("howmany"), QStringLiteral("1"));
    }

    void sixthStartOfDay_asksNothingButCountsTheRun() {
        put("LastUpdateCheck", today);
        put("LastUpdateCheckCount", "5");
        put("InstalledVersion", "2.3");
        put("HowMany", "3");
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(value("HowMany"), QStringLiteral("4"));
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("5"));
        QVERIFY(!NewVersionFound.load());
    }

    void fifthCountedCheck_storesVersionWithoutNotice() {
        put("LastUpdateCheck", today);
        put("LastUpdateCheckCount", "4");
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("5"));
        QCOMPARE(value("CurrentVersion"), QStringLiteral("2.4"));
        QVERIFY(!NewVersionFound.load());
    }

    void newDay_restartsTheDailyCount() {
        put("LastUpdateCheck", "13/12/2026");
        put("LastUpdateCheckCount", "5");
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QCOMPARE(value("LastUpdateCheck"), today);
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("1"));
        QVERIFY(NewVersionFound.load());
    }

    void showUpdateOff_noRequestButStateKept() {
        put("ShowUpdate", "0");
        put("CurrentURL", ScrambleText(downloadUrl));
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(ShowUpdate.load(), 0);
        QCOMPARE(DownloadURL(), downloadUrl);
        QCOMPARE(value("HowMany"), QStringLiteral("1"));
        QCOMPARE(value("InstalledVersion"), QStringLiteral("2.3"));
        QVERIFY(!NewVersionFound.load());
    }

    void showUpdateTwo_countsButNeverAnnounces() {
        put("ShowUpdate", "2");
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("1"));
        QVERIFY(!NewVersionFound.load());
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
        QCOMPARE(requests.last().fields, requests.first().fields);
        QVERIFY2(!CheckFailed(), qPrintable(CheckErrors()));
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("1"));
        QVERIFY(NewVersionFound.load());
    }

    void httpsHandshakeRefused_httpAnswerIsUsed() {
        server->refuseTls();
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QVERIFY(server->refusedTlsConnections() > 0);
        const QList<TestRequest> requests = server->requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(!requests[0].secure);
        QCOMPARE(requests[0].field("cmd"), QStringLiteral("check"));
        QVERIFY2(!CheckFailed(), qPrintable(CheckErrors()));
        QVERIFY(NewVersionFound.load());
    }

    // Whatever status comes over HTTPS, the answer is judged as it is; a
    // plain request could be answered by anyone on the way.
    void httpsErrorPage_isJudgedWithoutHttpAttempt_data() {
        QTest::addColumn<int>("status");
        for (const int status : {400, 404, 407, 418, 500, 503}) {
            QTest::addRow("%d", status) << status;
        }
    }
    void httpsErrorPage_isJudgedWithoutHttpAttempt() {
        PENDREL_SKIP_WITHOUT_TLS(true);
        QFETCH(int, status);
        server->setAnswer(checkPath, {.status = status, .body = "<html>Server error</html>"},
                          TestWebServer::Scheme::Secure);
        server->setAnswer(checkPath, {.body = validBody()}, TestWebServer::Scheme::Plain);
        runCheck();
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(server->requests()[0].secure);
        QCOMPARE(CheckErrors(), QStringLiteral("INVALIDSERVERRESPONSE"));
        QCOMPARE(value("LastUpdateCheck"), QStringLiteral("<missing>"));
        QVERIFY(!NewVersionFound.load());
    }

    // A valid answer followed by a body without end: the check gives up at
    // the size cap, keeps nothing, and does not ask over plain HTTP.
    void endlessHttpsAnswer_failsWithoutHttpAttempt() {
        PENDREL_SKIP_WITHOUT_TLS(true);
        server->setAnswer(checkPath, {.body = validBody(), .endless = true},
                          TestWebServer::Scheme::Secure);
        server->setAnswer(checkPath, {.body = validBody()}, TestWebServer::Scheme::Plain);
        runCheck();
        for (const TestRequest& request : server->requests()) {
            QVERIFY(request.secure);
        }
        QVERIFY2(CheckErrors().startsWith("HTTPS Response:\r"), qPrintable(CheckErrors()));
        QVERIFY2(CheckErrors().contains("larger than"), qPrintable(CheckErrors()));
        QCOMPARE(value("LastUpdateCheck"), QStringLiteral("<missing>"));
        QVERIFY(!NewVersionFound.load());
    }

    void bothTransportsFail_nothingStored() {
        server->setAnswer(checkPath, {.closeWithoutAnswer = true});
        runCheck();
        QVERIFY(server->httpsTriedFirst(server->requests()));
        QVERIFY(!server->requests().last().secure);
        QVERIFY(CheckErrors().startsWith("HTTPS Response:\r"));
        QVERIFY(CheckErrors().contains("\r\rHTTP Response:\r"));
        QCOMPARE(value("LastUpdateCheck"), QStringLiteral("<missing>"));
        QCOMPARE(value("CurrentURL"), QStringLiteral("<missing>"));
        QVERIFY(!NewVersionFound.load());
    }

    void invalidResponse_isNotCounted_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("ERROR body") << QByteArray("ERROR: unknown application\r\n") + validBody();
        QTest::newRow("line 4 missing") << QByteArray("<version>2.4</version>\r\n<url>x</url>\r\n");
        QTest::newRow("result 2") << validBody("2.4", "2");
        QTest::newRow("result empty") << validBody("2.4", "");
        QTest::newRow("result with blank") << validBody("2.4", "1 ");
        QTest::newRow("empty body") << QByteArray();
    }
    void invalidResponse_isNotCounted() {
        QFETCH(QByteArray, body);
        server->setAnswer(checkPath, {.body = body});
        runCheck();
        QVERIFY(CheckErrors().contains("INVALIDSERVERRESPONSE"));
        QCOMPARE(value("LastUpdateCheck"), QStringLiteral("<missing>"));
        QCOMPARE(value("CurrentVersion"), QStringLiteral("<missing>"));
        QVERIFY(!NewVersionFound.load());
        QVERIFY(CheckFinished.load());
    }

    void resultZero_countsAsValid() {
        server->setAnswer(checkPath, {.body = validBody("2.4", "0")});
        runCheck();
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("1"));
        QVERIFY(NewVersionFound.load());
    }

    void emptyUrlLine_clearsDownloadUrl() {
        put("CurrentURL", ScrambleText("https://old.example/"));
        server->setAnswer(checkPath,
                          {.body = "<version>2.4</version>\r\n\r\n\r\n<result>1</result>"});
        runCheck();
        QCOMPARE(DownloadURL(), QString());
        QCOMPARE(value("CurrentURL"), QString());
        QVERIFY(NewVersionFound.load());
    }

    void lineOneNotAVersion_announcesNothing() {
        server->setAnswer(
            checkPath,
            {.body = "<VERSION>2.4</VERSION>\r\n<url>u</url>\r\n\r\n<result>1</result>"});
        runCheck();
        QCOMPARE(LatestVersion(), QString());
        QCOMPARE(value("CurrentVersion"), QString());
        QVERIFY(!NewVersionFound.load());
    }

    void newProgramVersion_restartsHowMany() {
        put("InstalledVersion", "2.2");
        put("HowMany", "9");
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QCOMPARE(value("HowMany"), QStringLiteral("1"));
        QCOMPARE(value("InstalledVersion"), QStringLiteral("2.3"));
        QCOMPARE(server->requests().value(0).field("howmany"), QStringLiteral("1"));
    }

    void storeUnavailable_checkStillFinishes() {
#ifdef _WIN32
        QSKIP(
            "the store is the registry there, which a test cannot block as a file blocks a folder");
#endif
        // A file where the configuration folder should be: the store can't open.
        const QString blocker = configHome.filePath("not-a-folder");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_CONFIG_HOME", blocker.toUtf8());
        server->setAnswer(checkPath, {.body = validBody()});
        runCheck();
        QVERIFY(CheckErrors().startsWith("Error: Registry open problem!"));
        QVERIFY(!NewVersionFound.load());
        QCOMPARE(server->requests().value(0).field("howmany"), QStringLiteral("1"));
    }

    void timerAndMenu_followTheWorker_data() {
        QTest::addColumn<QString>("showUpdate");
        QTest::addColumn<bool>("noticeExpected");
        QTest::addColumn<bool>("checkedAfter");
        QTest::newRow("announce") << "1" << true << true;
        QTest::newRow("notifications off") << "0" << false << false;
        QTest::newRow("show 2") << "2" << false << true;
    }
    void timerAndMenu_followTheWorker() {
        QFETCH(QString, showUpdate);
        QFETCH(bool, noticeExpected);
        QFETCH(bool, checkedAfter);
        put("ShowUpdate", showUpdate);
        server->setAnswer(checkPath, {.body = validBody()});
        QWidget mainWindow;
        QTimer timer;
        timer.setInterval(1000);
        timer.start();
        QAction action(&mainWindow);
        action.setCheckable(true);
        action.setChecked(true);
        action.setEnabled(false);

        TimerCheckerTick(timer, action, &mainWindow);  // starts the worker
        QVERIFY(CheckerStarted.load());
        QTRY_VERIFY(CheckFinished.load());
        TimerCheckerTick(timer, action, &mainWindow);
        QVERIFY(!timer.isActive());
        QVERIFY(action.isEnabled());
        QCOMPARE(action.isChecked(), checkedAfter);
        // The notice is a window of its own, not a child of the main window.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](const QWidget* w) {
                                   return qobject_cast<const TNewVer*>(w) &&
                                          w->objectName() == QLatin1String("NewVer");
                               }),
                 noticeExpected ? 1 : 0);

        // The menu command flips the mark and stores the choice at once.
        UpdateNotificationsClick(action);
        QCOMPARE(action.isChecked(), !checkedAfter);
        QCOMPARE(value("ShowUpdate"), QString(checkedAfter ? "0" : "1"));
        connectUpdateNotifications(action);
        action.trigger();
        QCOMPARE(action.isChecked(), checkedAfter);
        QCOMPARE(value("ShowUpdate"), QString(checkedAfter ? "1" : "0"));
    }

    void programEnding_stopsWorkerWaitingOnServer() {
        TestAnswer slow;
        slow.body = validBody();
        slow.dripMs = 1000;  // far longer than this test waits
        server->setAnswer(checkPath, slow);
        TChecker::startChecker();
        QTRY_VERIFY(!server->requests(checkPath).isEmpty());
        const bool stopped = TChecker::stopRunningCheck(3000);
        allowPostFormsAgainForTests();
        QVERIFY(stopped);
        QVERIFY(CheckFinished.load(std::memory_order_acquire));
        QVERIFY(!NewVersionFound.load(std::memory_order_acquire));
        QCOMPARE(value("LastUpdateCheckCount"), QStringLiteral("<missing>"));
    }

    void timerBeforeWorkerEnds_doesNothing() {
        QWidget mainWindow;
        QTimer timer;
        timer.start(1000);
        QAction action(&mainWindow);
        action.setEnabled(false);
        CheckerStarted.store(true);  // a worker is (notionally) running
        TimerCheckerTick(timer, action, &mainWindow);
        QVERIFY(timer.isActive());
        QVERIFY(!action.isEnabled());
    }
};

QTEST_MAIN(CheckerTest)
#include "checker_test.moc"
