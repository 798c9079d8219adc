// The update check's three steps, each on its own: reading the stored state,
// asking the server (against the local stand-in), storing the answer.
#include <QtTest>

#include "platform/systeminfo.h"
#include "tests/fixtures/testwebserver.h"
#include "tests/update/updatestate.h"
#include "update/checkerrors.h"
#include "update/checksteps.h"
#include "update/guardedstore.h"
#include "update/scramble.h"

// Drives the steps of the update check singly: state is read, the request fields are built, the
// server is asked and its answer is judged and stored. One Setup serves the whole run, and init()
// resets it before each table row, so a row starts without the values of the row before. Tests
// seed values with updatestate::put, pass a GuardedStore to the step and read the raw values back
// with updatestate::value. Failure notes gather in a CheckFailureRecord made inside the test; some
// tests put a note in first, because a note from an earlier step changes what a later one does.
Q_DECLARE_METATYPE(TestAnswer)

namespace {

// askServer is not told a path, so this has to be the one it requests itself, or the answers set
// below would never be served.
const QString checkPath = QStringLiteral("/php/check2.php");
// Handed to storeAnswer as the current date, so the rows about counting per day do not depend on
// the clock.
const QString today = QStringLiteral("14/12/2026");
const QString yesterday = QStringLiteral("13/12/2026");
const QString downloadUrl = QStringLiteral("https://dl.tolvane.example/pendrel-2.4.exe");

QString validBody(const QString& version = "2.4", const QString& result = "1") {
    return "<version>" + version + "</version>\r\n<url>" + downloadUrl +
           "</url>\r\n<notes>more</notes>\r\n<result>" + result + "</result>\r\n";
}

}  // namespace

// Qt Test runs each private slot as a test, except its own hooks and the slots ending in "_data",
// which fill the table of the slot they are named after. Helpers such as putAll therefore stay
// outside the slots section.
class CheckStepsTest : public QObject {
    Q_OBJECT

private:
    updatestate::Setup setup;
    // Not owned: it points into `setup` and is set only once start() has succeeded, so it must not
    // be used after cleanupTestCase.
    TestWebServer* server = nullptr;

    // "name=value" lines into the store.
    static void putAll(const QStringList& lines) {
        for (const QString& line : lines) {
            // The first '=' splits the line, so a value may hold further ones, as scrambled text
            // might. A line without any would give -1, and left(-1) and mid(0) would make the
            // whole line both name and value.
            const qsizetype eq = line.indexOf('=');
            updatestate::put(line.left(eq).toUtf8().constData(), line.mid(eq + 1));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(setup.start());
        server = setup.server.get();
    }
    // Runs before every row, not just every test. The checks for "<missing>" further down rely on
    // it, since rows before them do store those values.
    void init() { setup.reset(); }
    void cleanupTestCase() { setup.stop(); }

    // Read state: what it gives and what it writes back for this run.
    void readStoredState_readsAndCountsTheRun_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("lastDate");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("howMany");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("showUpdate");
        // With nothing stored the run itself still counts, so howMany is 1 and not 0, and notices
        // are on (1).
        QTest::newRow("first run") << QStringList{} << "" << 0 << 1 << "" << 1;
        // The stored version equals the running 2.3, so HowMany goes from 6 to 7. The check count
        // stays at 3, because only a counted answer raises it, and the address comes back
        // unscrambled.
        QTest::newRow("earlier runs of this version")
            << QStringList{"LastUpdateCheck=" + yesterday,
                           "LastUpdateCheckCount=3",
                           "InstalledVersion=2.3",
                           "HowMany=6",
                           "ShowUpdate=0",
                           "CurrentURL=" + ScrambleText(downloadUrl)}
            << yesterday << 3 << 7 << downloadUrl << 0;
        // 2.2 is not the running 2.3, so the 9 is dropped and this run is the first: 1, not 10.
        QTest::newRow("a new version restarts the run count")
            << QStringList{"InstalledVersion=2.2", "HowMany=9"} << "" << 0 << 1 << "" << 1;
        // The version matches here, so the run count of 1 comes from the unreadable "many" being
        // taken as 0 plus this run, not from a version change.
        QTest::newRow("values that are not numbers give defaults")
            << QStringList{"LastUpdateCheckCount=x", "InstalledVersion=2.3", "HowMany=many",
                           "ShowUpdate=on"}
            << "" << 0 << 1 << "" << 1;
        QTest::newRow("an address that is not scrambled reads empty")
            << QStringList{"CurrentURL=https://plain.example/"} << "" << 0 << 1 << "" << 1;
    }
    void readStoredState_readsAndCountsTheRun() {
        QFETCH(QStringList, stored);
        QFETCH(QString, lastDate);
        QFETCH(int, count);
        QFETCH(int, howMany);
        QFETCH(QString, url);
        QFETCH(int, showUpdate);
        putAll(stored);
        // Taken before the step runs. In the rows without the value, state.showUpdate is 1 all the
        // same, and the last check proves that this default was not written to the store.
        const bool showUpdateStored = updatestate::value("ShowUpdate") != "<missing>";
        // Owns the store. It is declared before the GuardedStore that gets its raw pointer, so it
        // is destroyed after it.
        const std::unique_ptr<platform::UpdateStateStore> opened = updatestate::open();
        GuardedStore store(opened.get());

        const StoredState state = readStoredState(store, QStringLiteral("2.3"));
        QCOMPARE(state.lastDate, lastDate);
        QCOMPARE(state.count, count);
        QCOMPARE(state.howMany, howMany);
        QCOMPARE(state.downloadUrl, url);
        QCOMPARE(state.showUpdate, showUpdate);
        QCOMPARE(updatestate::value("HowMany"), QString::number(howMany));
        QCOMPARE(updatestate::value("InstalledVersion"), QStringLiteral("2.3"));
        // The menu command alone writes "ShowUpdate".
        QCOMPARE(updatestate::value("ShowUpdate") != "<missing>", showUpdateStored);
    }

    void readStoredState_withoutStore_givesDefaults() {
        // A null store is a legal argument: the step then gives the same values as on a first run,
        // with howMany 1 although nothing can be kept.
        GuardedStore store(nullptr);
        const StoredState state = readStoredState(store, QStringLiteral("2.3"));
        QCOMPARE(state.lastDate, QString());
        QCOMPARE(state.count, 0);
        QCOMPARE(state.howMany, 1);
        QCOMPARE(state.downloadUrl, QString());
        QCOMPARE(state.showUpdate, 1);
    }

    void checkFields_inTheServersOrder() {
        CheckFailureRecord failures;
        const QStringList fields =
            checkFields(CheckRequest{QStringLiteral("TOLVANE - Pendrel"), QStringLiteral("2.3"),
                                     QStringLiteral("guid-1"), 12},
                        failures);
        // Comparing whole lists checks the order as well as the content. The fields are still
        // plain text here, with the blanks of the name unencoded. System and locale depend on the
        // machine, so the expected values come from the platform functions.
        QCOMPARE(fields, (QStringList{
                             "cmd=check", "appname=TOLVANE - Pendrel", "version=2.3",
                             "os=" + QString::fromStdString(platform::OperatingSystemDescription()),
                             "local=" + QString::fromStdString(platform::LocaleName2()),
                             "guid=guid-1", "howmany=12"}));
        QVERIFY(!failures.CheckFailed());
    }

    // Ask server: the body that arrived and the notes each attempt leaves.
    void askServer_notesEachFailedAttempt_data() {
        QTest::addColumn<bool>("refuseTls");
        // A whole answer can be a table column because TestAnswer is declared as a metatype at the
        // top.
        QTest::addColumn<TestAnswer>("secureAnswer");
        QTest::addColumn<TestAnswer>("plainAnswer");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("overPlainHttp");
        QTest::addColumn<QStringList>("notes");  // the start of each note, in order
        const TestAnswer secureOk{.body = "secure"};
        const TestAnswer plainOk{.body = "plain"};
        // Closing the connection makes the attempt itself fail, which is different from an error
        // page: that one is still an answer.
        const TestAnswer unanswered{.closeWithoutAnswer = true};
        // An answer over HTTPS leaves the earlier note of the run in place.
        QTest::newRow("https answers")
            << false << secureOk << plainOk << "secure" << false << QStringList{"earlier"};
        // The plain side would answer "plain", so getting "down" shows that a 503 ends the asking
        // and does not lead to a second attempt.
        QTest::newRow("https error page is judged, not retried")
            << false << TestAnswer{.status = 503, .body = "down"} << plainOk << "down" << false
            << QStringList{"earlier"};
        // The plain answer clears the HTTPS note and the earlier one alike.
        QTest::newRow("https fails, plain answers")
            << false << unanswered << plainOk << "plain" << true << QStringList{};
        // The secure answer is set although it must not arrive: a body of "secure" would show that
        // the handshake had gone through.
        QTest::newRow("https handshake refused, plain answers")
            << true << secureOk << plainOk << "plain" << true << QStringList{};
        // Too large an answer is final as well. Plain HTTP stands ready with "plain", yet the body
        // stays empty and the only new note is the HTTPS one.
        QTest::newRow("https answer past the size cap")
            << false << TestAnswer{.body = "x", .endless = true} << plainOk << "" << false
            << QStringList{"earlier", "HTTPS Response:\rThe server's answer is larger than"};
        QTest::newRow("both fail")
            << false << unanswered << unanswered << "" << false
            << QStringList{"earlier", "HTTPS Response:\r", "HTTP Response:\r"};
    }
    void askServer_notesEachFailedAttempt() {
        QFETCH(bool, refuseTls);
        QFETCH(TestAnswer, secureAnswer);
        QFETCH(TestAnswer, plainAnswer);
        QFETCH(QString, body);
        QFETCH(bool, overPlainHttp);
        QFETCH(QStringList, notes);
        PENDREL_SKIP_WITHOUT_TLS(!refuseTls);
        if (refuseTls) {
            // Rows after this one need HTTPS to answer again, so they depend on init() undoing the
            // refusal.
            server->refuseTls();
        }
        server->setAnswer(checkPath, secureAnswer, TestWebServer::Scheme::Secure);
        server->setAnswer(checkPath, plainAnswer, TestWebServer::Scheme::Plain);
        CheckFailureRecord failures;
        // Stands for a note from an earlier step, so that each row shows whether askServer keeps
        // it or clears it.
        failures.AddCheckError(QStringLiteral("earlier"));

        const ServerAnswer answer = askServer({QStringLiteral("cmd=check")}, 3000, failures);
        QCOMPARE(answer.body, body);
        QCOMPARE(answer.overPlainHttp, overPlainHttp);
        QVERIFY(server->httpsTriedFirst(server->requests()));
        // Splitting an empty string gives a list with one empty entry, which would fail the size
        // check for rows that expect no notes.
        const QStringList recorded = failures.CheckErrors().isEmpty()
                                         ? QStringList()
                                         : failures.CheckErrors().split(QStringLiteral("\r\r"));
        // Has to come before the loop: it leaves the test on a mismatch, so recorded[i] stays in
        // range.
        QCOMPARE(recorded.size(), notes.size());
        for (qsizetype i = 0; i < notes.size(); ++i) {
            QVERIFY2(recorded[i].startsWith(notes[i]), qPrintable(recorded[i]));
        }
        // A single note is enough for failure, even when a body arrived: "https answers" yields
        // "secure" and still counts as failed because "earlier" is kept.
        QCOMPARE(failures.CheckFailed(), !notes.isEmpty());
    }

    // Store answer: which answers count, what is stored and announced.
    void storeAnswer_countsValidAnswersOnly_data() {
        // The first five columns are input, the rest what is expected.
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("lastDate");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("showUpdate");
        QTest::addColumn<bool>("earlierNote");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("announce");
        const QString v = "2.4";
        const QString u = downloadUrl;
        // Counted checks.
        QTest::newRow("first check")
            << validBody() << "" << 0 << 1 << false << true << 1 << v << u << true;
        QTest::newRow("result 0 is valid too")
            << validBody("2.4", "0") << "" << 0 << 1 << false << true << 1 << v << u << true;
        // The stored 3 becomes 4 and is still announced. In the next row 4 becomes 5 and is only
        // stored, so a day has at most four notices.
        QTest::newRow("fourth of today announces")
            << validBody() << today << 3 << 1 << false << true << 4 << v << u << true;
        QTest::newRow("fifth of today stores without notice")
            << validBody() << today << 4 << 1 << false << true << 5 << v << u << false;
        // The 5 belongs to another date, so the count starts again at 1 instead of reaching 6,
        // which would be past the limit for notices.
        QTest::newRow("a new day restarts the count")
            << validBody() << yesterday << 5 << 1 << false << true << 1 << v << u << true;
        QTest::newRow("show 2 counts but never announces")
            << validBody() << "" << 0 << 2 << false << true << 1 << v << u << false;
        QTest::newRow("same version, nothing to announce")
            << validBody("2.3") << "" << 0 << 1 << false << true << 1 << "2.3" << u << false;
        QTest::newRow("letters in the version, nothing to announce")
            << validBody("2.4b") << "" << 0 << 1 << false << true << 1 << "2.4b" << u << false;
        QTest::newRow("empty url line clears the address")
            << "<version>2.4</version>\r\n\r\n\r\n<result>1</result>"
            << "" << 0 << 1 << false << true << 1 << v << "" << true;
        QTest::newRow("upper-case tag on line 1 reads as no version")
            << "<VERSION>2.4</VERSION>\r\n<url>u</url>\r\n\r\n<result>1</result>"
            << "" << 0 << 1 << false << true << 1 << ""
            << "u" << false;
        // Answers that do not count.
        const auto invalid = [](const char* name, const QString& body, bool earlierNote = false) {
            // Apart from the body and the earlier note, these rows start like "first check", so an
            // accepted answer would be counted at once. The expected values after `counted` are
            // only fillers, as the test returns before comparing them.
            QTest::newRow(name) << body << "" << 0 << 1 << earlierNote << false << 0 << ""
                                << "" << false;
        };
        invalid("ERROR body", "ERROR: unknown application\r\n" + validBody());
        invalid("line 4 missing", "<version>2.4</version>\r\n<url>x</url>\r\n");
        invalid("result 2", validBody("2.4", "2"));
        invalid("result empty", validBody("2.4", ""));
        // The result is compared as it stands, without trimming, so "1 " is not "1".
        invalid("result with blank", validBody("2.4", "1 "));
        invalid("empty body", "");
        invalid("valid, after an earlier note", validBody(), true);
    }
    void storeAnswer_countsValidAnswersOnly() {
        QFETCH(QString, body);
        QFETCH(QString, lastDate);
        QFETCH(int, count);
        QFETCH(int, showUpdate);
        QFETCH(bool, earlierNote);
        QFETCH(bool, counted);
        QFETCH(int, newCount);
        QFETCH(QString, version);
        QFETCH(QString, url);
        QFETCH(bool, announce);
        const std::unique_ptr<platform::UpdateStateStore> opened = updatestate::open();
        GuardedStore store(opened.get());
        StoredState state;
        // The state is filled by hand and the store starts empty, so whatever is found in the
        // store afterwards was written by storeAnswer.
        state.lastDate = lastDate;
        state.count = count;
        state.showUpdate = showUpdate;
        CheckFailureRecord failures;
        if (earlierNote) {
            failures.AddCheckError(QStringLiteral("Error: GUID generate problem!"));
        }

        // ServerAnswer{body} leaves overPlainHttp unset, so these rows are judged as answers over
        // HTTPS and may keep their address.
        const std::optional<CountedCheck> result =
            storeAnswer(ServerAnswer{body}, state, today, QStringLiteral("2.3"), store, failures);
        QCOMPARE(result.has_value(), counted);
        if (!counted) {
            QVERIFY(failures.CheckFailed());
            // With an earlier note the record already holds other text, so only the failure itself
            // is checked.
            if (!earlierNote) {
                QCOMPARE(failures.CheckErrors(), QStringLiteral("INVALIDSERVERRESPONSE"));
            }
            // Date and count stay untouched too, so an answer that does not count uses up none of
            // the day's notices.
            for (const char* name :
                 {"LastUpdateCheck", "LastUpdateCheckCount", "CurrentVersion", "CurrentURL"}) {
                QCOMPARE(updatestate::value(name), QStringLiteral("<missing>"));
            }
            // `result` is empty here, and the lines below dereference it.
            return;
        }
        QVERIFY2(!failures.CheckFailed(), qPrintable(failures.CheckErrors()));
        QCOMPARE(result->latestVersion, version);
        QCOMPARE(result->downloadUrl, url);
        QCOMPARE(result->announce, announce);
        QCOMPARE(updatestate::value("LastUpdateCheck"), today);
        QCOMPARE(updatestate::value("LastUpdateCheckCount"), QString::number(newCount));
        QCOMPARE(updatestate::value("CurrentVersion"), version);
        // The caller gets the address in plain form, while the store holds it scrambled, as
        // readStoredState expects to find it.
        QCOMPARE(updatestate::value("CurrentURL"), ScrambleText(url));
    }

    // An answer over plain HTTP may come from anyone on the way: its version
    // counts and may be announced, its address is neither given nor stored.
    void storeAnswer_overPlainHttp_takesVersionNotAddress_data() {
        QTest::addColumn<QString>("storedUrl");  // "CurrentURL" of an earlier answer over HTTPS
        QTest::newRow("no address stored") << QString();
        QTest::newRow("address of an earlier https answer") << downloadUrl;
    }
    void storeAnswer_overPlainHttp_takesVersionNotAddress() {
        QFETCH(QString, storedUrl);
        if (!storedUrl.isEmpty()) {
            updatestate::put("CurrentURL", ScrambleText(storedUrl));
        }
        // Without an earlier address this is "<missing>", so the final comparison proves in one
        // row that no value is created and in the other that the old one is not overwritten.
        const QString before = updatestate::value("CurrentURL");
        const std::unique_ptr<platform::UpdateStateStore> opened = updatestate::open();
        GuardedStore store(opened.get());
        CheckFailureRecord failures;
        const QString body = QStringLiteral(
            "<version>9.9</version>\r\n<url>http://203.0.113.7/Pendrel-9.9-setup.exe</url>\r\n"
            "\r\n<result>1</result>\r\n");

        // The `true` marks the answer as come over plain HTTP. The default state has no earlier
        // check, hence the stored count of 1 below.
        const std::optional<CountedCheck> result = storeAnswer(
            ServerAnswer{body, true}, StoredState{}, today, QStringLiteral("2.3"), store, failures);
        QVERIFY(result);
        QCOMPARE(result->latestVersion, QStringLiteral("9.9"));
        QVERIFY(result->announce);
        // Empty although the body names one. A notice made with an empty address opens the web
        // site instead.
        QCOMPARE(result->downloadUrl, QString());
        QCOMPARE(updatestate::value("CurrentVersion"), QStringLiteral("9.9"));
        QCOMPARE(updatestate::value("LastUpdateCheckCount"), QStringLiteral("1"));
        QCOMPARE(updatestate::value("CurrentURL"), before);
    }
};

// The class with Q_OBJECT lives in a .cpp, so its moc output must be included below it, or linking
// fails.
QTEST_MAIN(CheckStepsTest)
#include "checksteps_test.moc"
