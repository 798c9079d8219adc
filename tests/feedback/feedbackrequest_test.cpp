// What the feedback request sends and how it judges the answer, against the
// local stand-in server.
#include <QTest>
#include <algorithm>
#include <memory>

#include "feedback/feedbackrequest.h"
#include "platform/webaddresses.h"
#include "tests/feedback/testtypes.h"
#include "tests/fixtures/testwebserver.h"

// Runs table-driven cases: a slot ending in _data fills rows, and QtTest passes them one at a time
// to the slot of the same name. The text helpers are checked directly, while the submit cases call
// submitFeedback and then read the requests recorded by server_ to learn which transport was used
// and in what order. initTestCase creates that server, and init resets it before each row, so a
// slot must set its answers itself before it submits.
class FeedbackRequestTest : public QObject {
    Q_OBJECT

public:
    FeedbackRequestTest();
    ~FeedbackRequestTest() override;

private slots:
    void initTestCase();
    void init();

    void trimControlChars_data();
    void trimControlChars();
    void feedbackText_data();
    void feedbackText();
    void acceptedOnlyForTrimmedOK_data();
    void acceptedOnlyForTrimmedOK();

    void submit_judgesTheAnswerThatArrived_data();
    void submit_judgesTheAnswerThatArrived();
    void submit_failedSecureAttemptFallsBackToPlain_data();
    void submit_failedSecureAttemptFallsBackToPlain();
    void submit_endlessSecureAnswer_failsWithoutPlainAttempt_data();
    void submit_endlessSecureAnswer_failsWithoutPlainAttempt();
    void submit_secureHandshakeRefused_fallsBackToPlain();
    void submit_nothingListening_fails();

private:
    std::unique_ptr<TestWebServer> server_;
};

namespace {
// Must match the path that submitFeedback posts to: answers are set and recorded requests looked
// up under it, so with another path the request counts below would not hold.
const QString kPath = QStringLiteral("/php/feedback.php");
const QStringList kFields{QStringLiteral("cmd=feedback"), QStringLiteral("feedback=hello")};
// Short enough for a lean suite, long enough for a local answer.
constexpr int kTestTimeoutMs = 1000;
}  // namespace

FeedbackRequestTest::FeedbackRequestTest() = default;
FeedbackRequestTest::~FeedbackRequestTest() = default;

void FeedbackRequestTest::initTestCase() {
    server_ = std::make_unique<TestWebServer>();
    platform::webAddresses().setHost(server_->hostAndPort().toStdString());
}

// QtTest calls this before each data row, not just once per slot. The host is set again because
// submit_nothingListening_fails leaves it pointing at a dead port.
void FeedbackRequestTest::init() {
    server_->reset();
    platform::webAddresses().setHost(server_->hostAndPort().toStdString());
}

void FeedbackRequestTest::trimControlChars_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only blanks and breaks") << " \r\n\t \n"
                                            << "";
    QTest::newRow("blanks") << "  words  "
                            << "words";
    // The leading codes 1, 31 and tab go. At the end, 27 is below 32 too but stays, because 127
    // stands to its right and stops the trimming there.
    QTest::newRow("control characters")
        << QStringLiteral("\x01\x1F\tword\x1B\x7F") << QStringLiteral("word\x1B\x7F");
    QTest::newRow("inner breaks stay") << "\r\n one\r\n\r\ntwo \r\n"
                                       << "one\r\n\r\ntwo";
    // Only codes up to 32 count; a no-break space is text.
    QTest::newRow("no-break space stays")
        << QStringLiteral("\u00A0x\u00A0") << QStringLiteral("\u00A0x\u00A0");
}

void FeedbackRequestTest::trimControlChars() {
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    // The leading :: is needed: inside the class the slot of the same name hides the free
    // function. The same holds for feedbackText below.
    QCOMPARE(::trimControlChars(text), trimmed);
}

void FeedbackRequestTest::feedbackText_data() {
    // FeedbackChoice can be a column type through its metatype declaration in testtypes.h.
    QTest::addColumn<FeedbackChoice>("choice");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("text");

    // A lone carriage return, not CR LF, joins the sentence for the choice to the memo.
    QTest::newRow("dislike, one line") << FeedbackChoice::Dislike << "Too slow."
                                       << "I dislike it!\rToo slow.";
    // The memo is trimmed before it is joined, so its outer breaks and blanks go while the CR LF
    // between its two lines stays.
    QTest::newRow("like, padded lines") << FeedbackChoice::Like << "\r\n  Nice\r\nwork \r\n"
                                        << "I like it!\rNice\r\nwork";
    // Without a choice there is neither a sentence nor a separator: the result is the trimmed memo
    // alone.
    QTest::newRow("no choice") << FeedbackChoice::None << "  Just text\t"
                               << "Just text";
}

void FeedbackRequestTest::feedbackText() {
    QFETCH(FeedbackChoice, choice);
    QFETCH(QString, memo);
    QFETCH(QString, text);
    QCOMPARE(::feedbackText(choice, memo), text);
}

void FeedbackRequestTest::acceptedOnlyForTrimmedOK_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("OK CR LF") << "OK\r\n" << true;
    QTest::newRow("OK in blanks") << "  OK  " << true;
    QTest::newRow("OK in tabs and breaks") << "\n\tOK\n\n" << true;
    QTest::newRow("lower case") << "ok" << false;
    QTest::newRow("mixed case") << "Ok" << false;
    QTest::newRow("full stop") << "OK." << false;
    // Trimming leaves the inner break, so the whole text differs from OK. A check of the first
    // line or of a prefix would accept this row.
    QTest::newRow("second line") << "OK\r\nmore" << false;
    QTest::newRow("OK twice") << "OK\nOK" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank inside") << "O K" << false;
}

void FeedbackRequestTest::acceptedOnlyForTrimmedOK() {
    QFETCH(QString, body);
    QFETCH(bool, accepted);
    QCOMPARE(isFeedbackAccepted(body), accepted);
}

// The HTTPS answer, whatever its status, is final: no plain request follows.
void FeedbackRequestTest::submit_judgesTheAnswerThatArrived_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("OK") << 200 << QByteArray("OK") << true;
    QTest::newRow("OK CR LF") << 200 << QByteArray("OK\r\n") << true;
    QTest::newRow("OK in blanks") << 200 << QByteArray(" OK ") << true;
    QTest::newRow("ok") << 200 << QByteArray("ok") << false;
    QTest::newRow("OK.") << 200 << QByteArray("OK.") << false;
    QTest::newRow("two lines") << 200 << QByteArray("OK\nStored") << false;
    QTest::newRow("empty body") << 200 << QByteArray() << false;
    QTest::newRow("error page") << 500 << QByteArray("<h1>Internal Server Error</h1>") << false;
    // Over HTTPS the body alone decides. Compare the plain HTTP row with status 500 and body OK
    // further down, which is not accepted.
    QTest::newRow("error status, OK body") << 404 << QByteArray("OK") << true;
    for (const int status : {400, 407, 418, 500, 503}) {
        QTest::addRow("status %d, OK body", status) << status << QByteArray("OK") << true;
    }
}

void FeedbackRequestTest::submit_judgesTheAnswerThatArrived() {
    PENDREL_SKIP_WITHOUT_TLS(true);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    // Without a scheme the answer serves both transports, so a stray plain request would succeed
    // unnoticed if the record were not checked below.
    server_->setAnswer(kPath, {.status = status, .body = body});

    QCOMPARE(submitFeedback(kFields, kTestTimeoutMs), accepted);

    const QList<TestRequest> requests = server_->requests(kPath);
    // A failed QCOMPARE leaves the slot, so at(0) is not reached on an empty list.
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.at(0).secure);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
}

void FeedbackRequestTest::submit_failedSecureAttemptFallsBackToPlain_data() {
    QTest::addColumn<TestAnswer>("secureAnswer");
    QTest::addColumn<TestAnswer>("plainAnswer");
    QTest::addColumn<bool>("accepted");

    const TestAnswer dropped{.body = {}, .closeWithoutAnswer = true};
    // Far slower than the time-out: the whole answer would take minutes.
    const TestAnswer stalled{.body = "OK", .dripMs = 1000};
    const TestAnswer ok{.body = "OK\r\n"};

    QTest::newRow("HTTPS dropped, HTTP OK") << dropped << ok << true;
    QTest::newRow("HTTPS timed out, HTTP OK") << stalled << ok << true;
    QTest::newRow("HTTPS dropped, HTTP not OK") << dropped << TestAnswer{.body = "Error"} << false;
    QTest::newRow("both dropped") << dropped << dropped << false;
    // An error status over plain HTTP counts as a failure even though the body says OK.
    QTest::newRow("HTTPS dropped, HTTP error status")
        << dropped << TestAnswer{.status = 500, .body = "OK"} << false;
}

void FeedbackRequestTest::submit_failedSecureAttemptFallsBackToPlain() {
    PENDREL_SKIP_WITHOUT_TLS(true);
    QFETCH(TestAnswer, secureAnswer);
    QFETCH(TestAnswer, plainAnswer);
    QFETCH(bool, accepted);
    server_->setAnswer(kPath, secureAnswer, TestWebServer::Scheme::Secure);
    server_->setAnswer(kPath, plainAnswer, TestWebServer::Scheme::Plain);

    // The stalled answer leaves 1000 ms between bytes, well over this limit of 300. With
    // kTestTimeoutMs, also 1000, gap and limit would coincide and the outcome would depend on
    // timing.
    QCOMPARE(submitFeedback(kFields, 300), accepted);

    // A dropped connection may be retried by the client itself, so count
    // attempts by scheme: all secure ones first, then the plain one(s).
    const QList<TestRequest> requests = server_->requests(kPath);
    QVERIFY(requests.size() >= 2);
    QVERIFY(requests.first().secure);
    QVERIFY(!requests.last().secure);
    // The search finds an entry, since the last request was just shown to be plain. Secure,
    // secure, plain passes; secure, plain, secure, plain fails the check that follows.
    const auto firstPlain = std::find_if(requests.begin(), requests.end(),
                                         [](const TestRequest& r) { return !r.secure; });
    QVERIFY(
        std::none_of(firstPlain, requests.end(), [](const TestRequest& r) { return r.secure; }));
    // The fallback has to carry the same form as the secure attempt, not a shortened or empty one.
    QCOMPARE(requests.last().fields, requests.first().fields);
}

// A body without end over HTTPS: the send fails at the size cap instead of
// holding the window, and the text does not go out again in clear.
void FeedbackRequestTest::submit_endlessSecureAnswer_failsWithoutPlainAttempt_data() {
    QTest::addColumn<TestAnswer>("secureAnswer");
    // The body opens with an acceptable answer, so judging only the first bytes would wrongly
    // report success.
    QTest::newRow("OK, then endless") << TestAnswer{.body = "OK\r\n", .endless = true};
    QTest::newRow("length above the cap")
        << TestAnswer{.body = "OK", .claimedLength = 1024 * 1024 * 1024};
}

void FeedbackRequestTest::submit_endlessSecureAnswer_failsWithoutPlainAttempt() {
    PENDREL_SKIP_WITHOUT_TLS(true);
    QFETCH(TestAnswer, secureAnswer);
    server_->setAnswer(kPath, secureAnswer, TestWebServer::Scheme::Secure);
    // The plain side would accept, so a wrong fallback shows twice: as a true result and as a
    // plain request in the record.
    server_->setAnswer(kPath, {.body = "OK"}, TestWebServer::Scheme::Plain);

    // Uses the regular time-out instead of the short test one: running out of time would permit
    // the plain fallback, and this case is about the size cap.
    QVERIFY(!submitFeedback(kFields, kFeedbackTimeoutMs));

    const QList<TestRequest> requests = server_->requests(kPath);
    // Needed because all_of is true for an empty list, which would let the test pass with nothing
    // sent.
    QVERIFY(!requests.isEmpty());
    QVERIFY(std::all_of(requests.begin(), requests.end(),
                        [](const TestRequest& r) { return r.secure; }));
}

void FeedbackRequestTest::submit_secureHandshakeRefused_fallsBackToPlain() {
    server_->refuseTls();
    server_->setAnswer(kPath, {.body = "OK\r\n"});

    QVERIFY(submitFeedback(kFields, kTestTimeoutMs));

    // Shows that HTTPS was tried first. A refused handshake never becomes a request, so the record
    // below holds the plain one alone.
    QVERIFY(server_->refusedTlsConnections() > 0);
    const QList<TestRequest> requests = server_->requests(kPath);
    QCOMPARE(requests.size(), 1);
    QVERIFY(!requests.at(0).secure);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
}

void FeedbackRequestTest::submit_nothingListening_fails() {
    platform::webAddresses().setHost("127.0.0.1:" + std::to_string(TestWebServer::unusedPort()));
    // A failed post comes back as an empty string rather than an exception, and an empty string is
    // not an accepted answer. QCOMPARE treats null and empty strings as equal here.
    QCOMPARE(postFeedback(kFields, kTestTimeoutMs), QString());
    QVERIFY(!submitFeedback(kFields, kTestTimeoutMs));
}

QTEST_MAIN(FeedbackRequestTest)
#include "feedbackrequest_test.moc"
