// The secure-first rule against the local stand-in server: which answer is
// used, when plain HTTP is tried, and what each attempt's failure leaves.
#include <QtTest>
#include <algorithm>

#include "net/securefirst.h"
#include "tests/fixtures/testwebserver.h"

// Lets QTest carry the type in a data column. The macro specialises a Qt template, so it has to
// stand outside any namespace.
Q_DECLARE_METATYPE(TestAnswer)

namespace {

const QString formPath = QStringLiteral("/php/check2.php");
const QStringList fields{QStringLiteral("cmd=check"), QStringLiteral("version=2.3")};

// How far the TLS side gets. With Answers the handshake completes and the row's secureAnswer
// decides the rest, which may still be a close without an answer.
enum class Secure { Answers, RefusesHandshake, ResetsHandshake };
// Whose body the caller ends up with. NoBody covers both a failed plain attempt and one that was
// never made.
enum class Outcome { SecureBody, PlainBody, NoBody };

}  // namespace

Q_DECLARE_METATYPE(Secure)
Q_DECLARE_METATYPE(Outcome)

class SecureFirstTest : public QObject {
    Q_OBJECT

private:
    // One server for the whole class, made before the first test and destroyed after the last.
    std::unique_ptr<TestWebServer> server;

private slots:
    void initTestCase() { server = std::make_unique<TestWebServer>(); }
    // QTest runs this before every test function and every data row. The arrow matters:
    // server->reset() calls the server's own method, while server.reset() below destroys the
    // server.
    void init() { server->reset(); }
    void cleanupTestCase() { server.reset(); }

    void attempts_followTheRule_data() {
        QTest::addColumn<Secure>("secure");
        QTest::addColumn<TestAnswer>("secureAnswer");
        QTest::addColumn<TestAnswer>("plainAnswer");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("plainTried");
        // The bodies differ so that the text received tells which scheme supplied it.
        const TestAnswer secureOk{.body = "secure"};
        const TestAnswer plainOk{.body = "plain"};
        const TestAnswer unanswered{.closeWithoutAnswer = true};
        QTest::newRow("https answers")
            << Secure::Answers << secureOk << plainOk << Outcome::SecureBody << false;
        // An error page over HTTPS is an answer from the server itself.
        QTest::newRow("https error page")
            << Secure::Answers << TestAnswer{.status = 500, .body = "secure"} << plainOk
            << Outcome::SecureBody << false;
        // The handshake succeeds here and the failure comes after it, yet plain HTTP is still
        // tried.
        QTest::newRow("https closes unanswered")
            << Secure::Answers << unanswered << plainOk << Outcome::PlainBody << true;
        // secureOk stays set in the two handshake rows, so a "secure" body would show that the
        // handshake had gone through after all.
        QTest::newRow("https handshake refused")
            << Secure::RefusesHandshake << secureOk << plainOk << Outcome::PlainBody << true;
        QTest::newRow("https handshake reset")
            << Secure::ResetsHandshake << secureOk << plainOk << Outcome::PlainBody << true;
        // Too large is an answer too: the plain request is not made.
        QTest::newRow("https answer past the size cap")
            << Secure::Answers << TestAnswer{.body = "secure", .endless = true} << plainOk
            << Outcome::NoBody << false;
        QTest::newRow("both unanswered")
            << Secure::Answers << unanswered << unanswered << Outcome::NoBody << true;
        // Unlike the HTTPS 500 above, a plain 404 counts as a failure: its body "x" is not handed
        // on and plainError is set.
        QTest::newRow("plain raises on its error status")
            << Secure::RefusesHandshake << secureOk << TestAnswer{.status = 404, .body = "x"}
            << Outcome::NoBody << true;
    }
    void attempts_followTheRule() {
        QFETCH(Secure, secure);
        QFETCH(TestAnswer, secureAnswer);
        QFETCH(TestAnswer, plainAnswer);
        QFETCH(Outcome, outcome);
        QFETCH(bool, plainTried);
        PENDREL_SKIP_WITHOUT_TLS(secure == Secure::Answers);
        if (secure == Secure::RefusesHandshake) {
            server->refuseTls();
        } else if (secure == Secure::ResetsHandshake) {
            server->resetTls();
        }
        // Both schemes answer on the same path, so only the scheme decides which answer is met.
        server->setAnswer(formPath, secureAnswer, TestWebServer::Scheme::Secure);
        server->setAnswer(formPath, plainAnswer, TestWebServer::Scheme::Plain);

        const SecureFirstAnswer answer =
            postSecureFirst(server->hostAndPort() + formPath, fields, 3000);

        const QList<TestRequest> requests = server->requests();
        QVERIFY(server->httpsTriedFirst(requests));
        // Taken from what the server recorded, not from the answer, so a needless plain request is
        // caught even when its result is dropped.
        const bool plainSent = std::any_of(requests.begin(), requests.end(),
                                           [](const TestRequest& r) { return !r.secure; });
        QCOMPARE(plainSent, plainTried);
        // Holds for the plain retry as well as the first attempt: both must carry the complete
        // form.
        for (const TestRequest& request : requests) {
            QCOMPARE(request.fields.size(), fields.size());
            QCOMPARE(request.field("version"), QStringLiteral("2.3"));
        }
        // Follows the body, not whether the server replied: the 500 page gives false, the answer
        // past the size cap gives true.
        const bool secureFailed = outcome != Outcome::SecureBody;
        QCOMPARE(answer.secureError.has_value(), secureFailed);
        if (answer.secureError) {
            QVERIFY(!answer.secureError->isEmpty());
        }
        QCOMPARE(answer.answeredOverPlainHttp, outcome == Outcome::PlainBody);
        // Both conditions are needed: the size-cap row ends in NoBody too, but with no plain
        // attempt there must be no plain error.
        QCOMPARE(answer.plainError.has_value(), plainTried && outcome == Outcome::NoBody);
        const QString expectedBody = outcome == Outcome::SecureBody  ? QStringLiteral("secure")
                                     : outcome == Outcome::PlainBody ? QStringLiteral("plain")
                                                                     : QString();
        QCOMPARE(answer.body, expectedBody);
    }

    // The table above only asks for a non-empty secureError; this checks that its text names the
    // size as the cause.
    void sizeCapMessage_isTheSecureError() {
        PENDREL_SKIP_WITHOUT_TLS(true);
        server->setAnswer(formPath, {.body = "x", .endless = true});
        const SecureFirstAnswer answer =
            postSecureFirst(server->hostAndPort() + formPath, fields, 3000);
        // QVERIFY returns from the test on failure, so the dereference below is not reached with
        // an empty optional.
        QVERIFY(answer.secureError);
        QVERIFY2(answer.secureError->contains("larger than"), qPrintable(*answer.secureError));
    }

    void nothingListening_bothAttemptsFail() {
        const QString address =
            QStringLiteral("127.0.0.1:%1%2").arg(TestWebServer::unusedPort()).arg(formPath);
        const SecureFirstAnswer answer = postSecureFirst(address, fields, 1000);
        QVERIFY(answer.secureError);
        QVERIFY(answer.plainError);
        QVERIFY(!answer.answeredOverPlainHttp);
        QCOMPARE(answer.body, QString());
    }
};

QTEST_MAIN(SecureFirstTest)
#include "securefirst_test.moc"
