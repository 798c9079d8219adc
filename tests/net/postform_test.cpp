// PostForm and TagValue against the local stand-in server, on both transports;
// the decoding of an answer's text.
#include <QElapsedTimer>
#include <QtTest>

#include "net/postform.h"
#include "net/responsetext.h"
#include "net/securefirst.h"
#include "net/tagvalue.h"
#include "tests/fixtures/testwebserver.h"
#include "tests/net/resettinglistener.h"
#include "tests/net/underwine.h"

// Checks over real local connections how PostForm encodes a form, what it returns and which error
// it raises, and tests responseText and TagValue as plain functions. Many cases run once over
// HTTPS and once over HTTP, chosen by the secure column of the row. Such a slot sets the server's
// answer, posts, and then compares the result, the error or the recorded requests. The slots share
// one server that is reset before each row, so an answer does not carry over. For errors,
// mayRetryOverPlainHttp tells whether the form may go out again in clear.
Q_DECLARE_METATYPE(TestAnswer)

namespace {
const QString formPath = QStringLiteral("/php/feedback.php");
}

class PostFormTest : public QObject {
    Q_OBJECT

private:
    // Exists from initTestCase to cleanupTestCase; the slots between them use it without a null
    // check.
    std::unique_ptr<TestWebServer> server;

    // Posts to formPath on the chosen transport. Errors from PostForm pass through to the calling
    // slot, which has to catch them where a row expects one. Cases with large bodies or short
    // deadlines pass their own time-out.
    QString post(bool secure, const QStringList& fields = {QStringLiteral("cmd=check")},
                 int timeoutMs = 2000) {
        return PostForm(server->url(secure, formPath), fields, timeoutMs);
    }

    static void addTransportColumns() { QTest::addColumn<bool>("secure"); }

private slots:
    void initTestCase() { server = std::make_unique<TestWebServer>(); }
    void init() { server->reset(); }
    void cleanupTestCase() { server.reset(); }

    // Each row holds the form lines, the exact bytes expected on the wire and the pairs the server
    // should decode from them. Checking both catches an encoding that decodes properly but differs
    // in its bytes.
    void formBody_encodesNamesAndValues_data() {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("decoded");  // "name|value" in order
        for (const bool secure : {false, true}) {
            const char* t = secure ? "https" : "http";
            QTest::addRow("%s: plain pairs", t)
                << secure << QStringList{"cmd=check", "version=2.3"}
                << QByteArray("cmd=check&version=2.3") << QStringList{"cmd|check", "version|2.3"};
            // Only the first = separates name from value; the second belongs to the value and goes
            // out as %3D. The blank becomes +, and & becomes %26 so that it does not start a new
            // pair.
            QTest::addRow("%s: blanks, = and & in value", t)
                << secure << QStringList{"feedback=a b=c&d"} << QByteArray("feedback=a+b%3Dc%26d")
                << QStringList{"feedback|a b=c&d"};
            // Names are encoded like values, byte by byte from UTF-8: the two bytes C3 A4 become
            // %C3%A4, and the euro sign's three bytes become %E2%82%AC.
            QTest::addRow("%s: non-ASCII as UTF-8", t)
                << secure
                << QStringList{QString::fromUtf8("n\xC3\xA4me=gr\xC3\xBC\xC3\x9F \xE2\x82\xAC")}
                << QByteArray("n%C3%A4me=gr%C3%BC%C3%9F+%E2%82%AC")
                << QStringList{QString::fromUtf8("n\xC3\xA4me|gr\xC3\xBC\xC3\x9F \xE2\x82\xAC")};
            // An empty value is still sent, as a name with = and nothing after it. Only an empty
            // name or a missing = drops a line.
            QTest::addRow("%s: empty value", t)
                << secure << QStringList{"email=", "x=1"} << QByteArray("email=&x=1")
                << QStringList{"email|", "x|1"};
            // Skipped lines leave no stray & behind: of five lines two remain, joined by a single
            // &.
            QTest::addRow("%s: lines without = or starting with = skipped", t)
                << secure << QStringList{"novalue", "=lost", "a=1", "", "b=2"}
                << QByteArray("a=1&b=2") << QStringList{"a|1", "b|2"};
            // The tilde stays and the asterisk becomes %2A, which is the reverse of what browsers
            // do for forms. A general form encoder put in its place could therefore change these
            // bytes.
            QTest::addRow("%s: line breaks and unreserved marks", t)
                << secure << QStringList{"m=x\r\ny-._~*"} << QByteArray("m=x%0D%0Ay-._~%2A")
                << QStringList{"m|x\r\ny-._~*"};
        }
    }
    void formBody_encodesNamesAndValues() {
        QFETCH(bool, secure);
        // The transport is fetched first because the skip depends on it.
        PENDREL_SKIP_WITHOUT_TLS(secure);
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, decoded);
        server->setAnswer(formPath, {.body = "OK"});
        QCOMPARE(post(secure, fields), QStringLiteral("OK"));
        const QList<TestRequest> requests = server->requests();
        // Guards the index accesses below: on a mismatch the slot ends here instead of reading
        // past the end of the list.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].secure, secure);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].body, body);
        QStringList got;
        // Rebuilds the name|value form of the decoded column. The lists are compared in order, so
        // swapped fields fail too.
        for (const auto& [name, value] : requests[0].fields) {
            got << name + "|" + value;
        }
        QCOMPARE(got, decoded);
    }

    void headers_differByTransport() {
        PENDREL_SKIP_WITHOUT_TLS(true);
        server->setAnswer(formPath, {.body = "OK"});
        // The order of these two calls fixes the indexes below: request 0 is the secure one,
        // request 1 the plain one.
        post(true);
        post(false);
        const QList<TestRequest> requests = server->requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        QCOMPARE(requests[0].header("Connection").toLower(), QByteArray("close"));
        // The full header value is compared, so a charset parameter added to the plain request
        // would fail here.
        QCOMPARE(requests[1].header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded"));
    }

    void upperCaseScheme_takesSecureTransport() {
        PENDREL_SKIP_WITHOUT_TLS(true);
        server->setAnswer(formPath, {.body = "OK"});
        // URL schemes are case-insensitive. A case-sensitive test for the prefix would take this
        // address for plain HTTP, so the request record is checked along with the answer.
        const QString url = server->url(true, formPath).replace("https://", "HTTPS://");
        QCOMPARE(PostForm(url, {"cmd=check"}, 2000), QStringLiteral("OK"));
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(server->requests()[0].secure);
    }

    // Any status that arrives over HTTPS is an answer: its body comes back
    // and nothing raises, so the secure-first rule sends nothing in clear.
    void status_secureReturnsBody_plainRaisesWithStatusLine_data() {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("raises");
        QTest::addColumn<QString>("expected");  // the body, or part of the error
        for (const int status : {200, 400, 404, 418, 500, 503}) {
            QTest::addRow("https %d", status) << true << status << false << "page body";
        }
        // These two statuses come without a challenge header here;
        // secureAuthenticationChallenge_isAnAnswer covers them with one.
        QTest::newRow("https 407") << true << 407 << false << "page body";
        QTest::newRow("https 401") << true << 401 << false << "page body";
        QTest::newRow("http 200") << false << 200 << false << "page body";
        // For rows that raise, the expected text is the status code with its reason phrase, which
        // only has to occur somewhere in the error message.
        QTest::newRow("http 400") << false << 400 << true << "400 Bad Request";
        QTest::newRow("http 404") << false << 404 << true << "404 Not Found";
        QTest::newRow("http 418") << false << 418 << true << "418 I'm a teapot";
        QTest::newRow("http 500") << false << 500 << true << "500 Internal Server Error";
    }
    void status_secureReturnsBody_plainRaisesWithStatusLine() {
        QFETCH(bool, secure);
        PENDREL_SKIP_WITHOUT_TLS(secure);
        QFETCH(int, status);
        QFETCH(bool, raises);
        QFETCH(QString, expected);
        server->setAnswer(formPath, {.status = status, .body = "page body"});
        try {
            const QString body = post(secure);
            // Reached only when nothing was raised. A failure here leaves the slot without
            // entering the catch block, which takes PostFormError alone.
            QVERIFY2(!raises, "expected PostFormError");
            QCOMPARE(body, expected);
        } catch (const PostFormError& error) {
            QVERIFY2(raises, error.what());
            QVERIFY2(QString::fromUtf8(error.what()).contains(expected), error.what());
        }
    }

    // A challenge that nobody answers leaves the page as the answer.
    void secureAuthenticationChallenge_isAnAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("challenge");
        // Each status carries the challenge header that belongs to it, 401 for the server and 407
        // for a proxy, since that header is what asks a client to authenticate.
        QTest::newRow("401") << 401 << QByteArray("WWW-Authenticate: Basic realm=\"x\"");
        QTest::newRow("407") << 407 << QByteArray("Proxy-Authenticate: Basic realm=\"x\"");
    }
    void secureAuthenticationChallenge_isAnAnswer() {
        PENDREL_SKIP_WITHOUT_TLS(true);
        QFETCH(int, status);
        QFETCH(QByteArray, challenge);
        server->setAnswer(formPath,
                          {.status = status, .body = "page body", .headers = {challenge}});
        try {
            const QString body = post(true);
            QCOMPARE(body, QStringLiteral("page body"));
        } catch (const PostFormError& error) {
            QFAIL(error.what());
        }
    }

    // A body past the cap, however it is sent, ends the call with its own
    // error (no time-out) and is not kept.
    void oversizedAnswer_failsAtTheCap_data() {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<TestAnswer>("answer");
        // A complete, well-formed reply opens the oversized body, so returning the part read so
        // far would look like a usable answer.
        const QByteArray valid =
            "<version>2.4</version>\r\n<url>u</url>\r\n\r\n<result>1</result>\r\n";
        for (const bool secure : {true, false}) {
            const char* t = secure ? "https" : "http";
            QTest::addRow("%s: valid answer, then endless without a length", t)
                << secure << TestAnswer{.body = valid, .endless = true};
            QTest::addRow("%s: endless error page", t)
                << secure << TestAnswer{.status = 500, .endless = true};
            // The body itself is short; the announced length alone crosses the cap, by one byte.
            QTest::addRow("%s: length above the cap announced", t)
                << secure << TestAnswer{.body = valid, .claimedLength = kMaxAnswerBytes + 1};
            // Counterpart of answerAtTheCap_isReturnedWhole: exactly kMaxAnswerBytes is returned,
            // one byte more fails.
            QTest::addRow("%s: one byte past the cap", t)
                << secure << TestAnswer{.body = QByteArray(kMaxAnswerBytes + 1, 'x')};
            // A run of one repeated letter packs to a small fraction of its size. The transfer
            // stays under the cap, so the row fails as wanted only if unpacked bytes are counted.
            QTest::addRow("%s: small gzip, large once unpacked", t)
                << secure << TestAnswer{.body = QByteArray(4 * kMaxAnswerBytes, 'x'), .gzip = true};
        }
    }
    void oversizedAnswer_failsAtTheCap() {
        QFETCH(bool, secure);
        PENDREL_SKIP_WITHOUT_TLS(secure);
        QFETCH(TestAnswer, answer);
        server->setAnswer(formPath, answer);
        try {
            // The limit is longer than the default of post so that the large bodies have time to
            // arrive and the cap, not the clock, ends the call.
            post(secure, {QStringLiteral("cmd=check")}, 5000);
            QFAIL("expected PostFormAnswerTooLarge");
        } catch (const PostFormAnswerTooLarge& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains("larger than 256 KiB"), error.what());
            // A server did answer, so the secure-first rule must not send the form again in clear,
            // unlike the errors in failures_raise.
            QVERIFY(!mayRetryOverPlainHttp(error));
        } catch (const PostFormError& error) {
            // Any other error, a time-out included, means that the call did not stop at the cap.
            QFAIL(error.what());
        }
    }

    void answerAtTheCap_isReturnedWhole_data() {
        addTransportColumns();
        QTest::newRow("https") << true;
        QTest::newRow("http") << false;
    }
    void answerAtTheCap_isReturnedWhole() {
        QFETCH(bool, secure);
        PENDREL_SKIP_WITHOUT_TLS(secure);
        // The length is exactly the cap, which is still allowed. The bytes are ASCII, so decoding
        // cannot change the length and the text compares equal as Latin-1.
        const QByteArray body(kMaxAnswerBytes, 'x');
        server->setAnswer(formPath, {.body = body, .contentType = "text/plain"});
        QCOMPARE(post(secure, {QStringLiteral("cmd=check")}, 5000), QString::fromLatin1(body));
    }

    void redirects_followedOnlyOnSecure_data() {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("raises");
        // HTTPS follows up to five redirects and raises on the sixth; plain HTTP raises on the
        // first.
        QTest::newRow("https 1") << true << 1 << false;
        QTest::newRow("https 5") << true << 5 << false;
        QTest::newRow("https 6") << true << 6 << true;
        QTest::newRow("http 1") << false << 1 << true;
    }
    void redirects_followedOnlyOnSecure() {
        QFETCH(bool, secure);
        PENDREL_SKIP_WITHOUT_TLS(secure);
        QFETCH(int, redirects);
        QFETCH(bool, raises);
        server->setAnswer(formPath, {.body = "final", .redirects = redirects});
        try {
            QCOMPARE(post(secure), QStringLiteral("final"));
            // A row that should raise but returned the final page gets past the comparison above
            // and fails here.
            QVERIFY(!raises);
            // Hops counted by path: the client may repeat a hop on a fresh
            // connection after the server closed the previous one.
            QSet<QByteArray> hops;
            for (const TestRequest& r : server->requests()) {
                hops.insert(r.path);
            }
            // Each hop has its own path and the final page adds one: 1 redirect gives 2 distinct
            // paths, 5 give 6.
            QCOMPARE(hops.size(), redirects + 1);
        } catch (const PostFormError& error) {
            QVERIFY2(raises, error.what());
            // On plain HTTP the redirect itself is the error: its status stands in the message,
            // and the single recorded request shows that the target was not asked for.
            if (!secure) {
                QVERIFY2(QString::fromUtf8(error.what()).contains("302"), error.what());
                QCOMPARE(server->requests().size(), 1);
            }
        }
    }

    void gzipBody_isDecompressed_data() {
        addTransportColumns();
        QTest::newRow("https") << true;
        QTest::newRow("http") << false;
    }
    void gzipBody_isDecompressed() {
        QFETCH(bool, secure);
        PENDREL_SKIP_WITHOUT_TLS(secure);
        // A line of 24 bytes repeated 40 times gives 960 bytes, far below the cap even when
        // unpacked, so only the decompression is tested.
        const QByteArray text = QByteArray("<version>2.4</version>\r\n").repeated(40);
        server->setAnswer(formPath, {.body = text, .gzip = true});
        QCOMPARE(post(secure), QString::fromLatin1(text));
    }

    void charset_decodesDeclaredSet_data() {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // All rows must yield the same word. Its last letter is C3 A9 in UTF-8 but the single byte
        // E9 in Latin-1, so choosing the wrong set changes the text.
        for (const bool secure : {true, false}) {
            const char* t = secure ? "https" : "http";
            QTest::addRow("%s utf-8", t)
                << secure << QByteArray("text/html; charset=UTF-8") << QByteArray("caf\xC3\xA9");
            QTest::addRow("%s iso-8859-1", t)
                << secure << QByteArray("text/plain; charset=ISO-8859-1") << QByteArray("caf\xE9");
            // The quotes around the parameter are not part of the set's name and must not keep it
            // from being recognised.
            QTest::addRow("%s quoted latin1", t)
                << secure << QByteArray("text/plain; charset=\"latin1\"") << QByteArray("caf\xE9");
            // With no declared set the body is read as UTF-8; as Latin-1 the last letter would
            // turn into two characters.
            QTest::addRow("%s none declared", t)
                << secure << QByteArray("text/plain") << QByteArray("caf\xC3\xA9");
        }
    }
    void charset_decodesDeclaredSet() {
        QFETCH(bool, secure);
        PENDREL_SKIP_WITHOUT_TLS(secure);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        server->setAnswer(formPath, {.body = body, .contentType = contentType});
        QCOMPARE(post(secure), QString::fromUtf8("caf\xC3\xA9"));
    }

    // A sequence cut off where the body ends is invalid like any other,
    // whichever way the set was chosen.
    void responseText_cutOffSequenceAtTheEndIsReplaced_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // C3 opens a two-byte sequence and the body ends before the second byte, so one
        // replacement character takes its place.
        QTest::newRow("utf-8 declared")
            << QByteArray("text/html; charset=utf-8") << QByteArray("caf\xC3");
        QTest::newRow("none declared") << QByteArray("text/html") << QByteArray("caf\xC3");
        // An unknown set name is no error: the result is the same as with UTF-8.
        QTest::newRow("unknown set")
            << QByteArray("text/html; charset=x-none") << QByteArray("caf\xC3");
        // The explicit length is needed because the literal contains zero bytes; without it the
        // array would end after the first letter. Six bytes form three letters, and the seventh is
        // half a unit.
        QTest::newRow("utf-16le, odd byte")
            << QByteArray("text/html; charset=utf-16le") << QByteArray("c\0a\0f\0\xE9", 7);
    }
    void responseText_cutOffSequenceAtTheEndIsReplaced() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QCOMPARE(responseText(body, contentType), QStringLiteral("caf\uFFFD"));
    }

    void failures_raise_data() {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<int>("kind");  // 0 closed without answer, 1 silent, 2 refused, 3 no TLS
        for (const bool secure : {true, false}) {
            const char* t = secure ? "https" : "http";
            QTest::addRow("%s closed without answer", t) << secure << 0;
            QTest::addRow("%s silent server times out", t) << secure << 1;
            QTest::addRow("%s connection refused", t) << secure << 2;
        }
        // Only HTTPS has this row, since plain HTTP has no handshake to refuse.
        QTest::newRow("https handshake closed unanswered") << true << 3;
    }
    void failures_raise() {
        QFETCH(bool, secure);
        QFETCH(int, kind);
        // A refused port or handshake needs no TLS from the server.
        PENDREL_SKIP_WITHOUT_TLS(secure && kind < 2);
        QString url = server->url(secure, formPath);
        if (kind == 0) {
            server->setAnswer(formPath, {.closeWithoutAnswer = true});
        } else if (kind == 1) {
            // The first byte goes out at once, the next one far too late.
            server->setAnswer(formPath, {.body = "late", .dripMs = 60000});
        } else if (kind == 3) {
            server->refuseTls();
        } else {
            // The shared server keeps running; only the address changes, to a port where nobody
            // listens.
            url = QStringLiteral("%1://127.0.0.1:%2%3")
                      .arg(secure ? "https" : "http")
                      .arg(TestWebServer::unusedPort())
                      .arg(formPath);
        }
        try {
            // Far below the 60000 ms between bytes of the silent server, so that row ends by
            // time-out before a second byte comes.
            PostForm(url, {"cmd=check"}, 400);
            QFAIL("expected PostFormError");
        } catch (const PostFormError& error) {
            QVERIFY(QByteArray(error.what()).size() > 0);
            // No answer at all: the one case the secure-first rule retries.
            QVERIFY(mayRetryOverPlainHttp(error));
        }
    }

    // A connection reset as it starts fails the request at once, with the
    // reset as its reason: the secure-first rule then falls back without
    // waiting for the time-out.
    void connectionResetAtStart_raisesAtOnce_data() {
        addTransportColumns();
        QTest::newRow("https, as the TLS handshake starts") << true;
        QTest::newRow("http, as the request goes out") << false;
    }
    void connectionResetAtStart_raisesAtOnce() {
        QFETCH(bool, secure);
        // Must live until PostForm has returned. No TLS check is needed, as the connection is
        // reset before a handshake could complete.
        const ResettingListener listener;
        const QString url = QStringLiteral("%1://127.0.0.1:%2%3")
                                .arg(secure ? "https" : "http")
                                .arg(listener.port())
                                .arg(formPath);
        QString reason;
        try {
            // Long enough that a reset noticed at once is clearly told apart from a request that
            // merely ran out of time.
            PostForm(url, {"cmd=check"}, 3000);
            QFAIL("expected PostFormError");
        } catch (const PostFormError& error) {
            reason = QString::fromUtf8(error.what());
        }
        // Relies on time-out messages starting with these words; if that wording changes, a
        // time-out would pass as a reset.
        const bool timedOut = reason.startsWith(QStringLiteral("Timed out"));
        if (timedOut && runningUnderWine()) {
            // Marks only the next check as an expected failure. It is set just when the time-out
            // really happened, because a check that passes in spite of the mark is reported as a
            // failure too.
            QEXPECT_FAIL("", kWineLosesResetClose, Continue);
        }
        QVERIFY2(!timedOut, qPrintable(reason));
    }

    // The certificate names 127.0.0.1 only: reached as "localhost" it fails
    // the standard validation, and nothing is sent.
    void secure_certificateForAnotherName_raises() {
        PENDREL_SKIP_WITHOUT_TLS(true);
        server->setAnswer(formPath, {.body = "OK"});
        const QString url =
            QStringLiteral("https://localhost:%1%2").arg(server->port()).arg(formPath);
        QVERIFY_THROWS_EXCEPTION(PostFormError, PostForm(url, {"cmd=check"}, 2000));
        // The name check belongs to the handshake, so the connection ends before any form data is
        // sent.
        QVERIFY(server->requests().isEmpty());
    }

    // A server that keeps sending a byte now and then never trips the idle
    // time-out; the deadline still ends the call.
    void drippingServer_endsWithinTwiceTheTimeout_data() {
        addTransportColumns();
        QTest::newRow("https") << true;
        QTest::newRow("http") << false;
    }
    void drippingServer_endsWithinTwiceTheTimeout() {
        QFETCH(bool, secure);
        PENDREL_SKIP_WITHOUT_TLS(secure);
        const int timeoutMs = 500;
        // Over 20 seconds for the body alone, with gaps of 100 ms that stay below the 500 ms
        // time-out. Only a limit on the whole call can end it early.
        server->setAnswer(formPath, {.body = QByteArray(200, 'x'), .dripMs = 100});
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(PostFormError, post(secure, {"cmd=check"}, timeoutMs));
        // Loose bound: a behaviour check, not a speed check.
        QVERIFY2(clock.elapsed() < 2 * timeoutMs + 1500,
                 qPrintable(QString::number(clock.elapsed())));
    }

    void tagValue_readsOneLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("value");
        QTest::newRow("value") << "<version>2.5</version>"
                               << "version"
                               << "2.5";
        // The tag argument is lowered before the comparison but the line is not, so an upper-case
        // tag in the line does not match in the next row.
        QTest::newRow("tag argument upper case") << "<version>2.5</version>"
                                                 << "VERSION"
                                                 << "2.5";
        QTest::newRow("tag in line upper case") << "<VERSION>2.5</VERSION>"
                                                << "version"
                                                << "";
        // An empty value and a line that does not match both give an empty string, so a caller
        // cannot tell them apart.
        QTest::newRow("nothing between") << "<version></version>"
                                         << "version"
                                         << "";
        // The tags must be the very start and end of the line; nothing is trimmed first, so one
        // blank outside them is enough to lose the value.
        QTest::newRow("space before") << " <version>2.5</version>"
                                      << "version"
                                      << "";
        QTest::newRow("space after") << "<version>2.5</version> "
                                     << "version"
                                     << "";
        QTest::newRow("spaces inside kept") << "<url> a b </url>"
                                            << "url"
                                            << " a b ";
        QTest::newRow("other tag") << "<url>x</url>"
                                   << "version"
                                   << "";
        QTest::newRow("closing missing") << "<result>1"
                                         << "result"
                                         << "";
        QTest::newRow("mismatched close") << "<result>1</url>"
                                          << "result"
                                          << "";
        QTest::newRow("empty line") << ""
                                    << "result"
                                    << "";
        // An empty tag name gives nothing, even though the line has the brackets that such a name
        // would produce.
        QTest::newRow("empty tag") << "<>x</>"
                                   << ""
                                   << "";
        // The value is everything between the opening tag at the start and the closing tag at the
        // end, so angle brackets inside it do no harm.
        QTest::newRow("value with markup") << "<url>http://h/a?x=<b></url>"
                                           << "url"
                                           << "http://h/a?x=<b>";
        // The opening tag takes 3 characters and the closing tag 4, while the line has only 6, so
        // there is no room for both.
        QTest::newRow("overlapping tags") << "<a>/a>"
                                          << "a"
                                          << "";
    }
    void tagValue_readsOneLine() {
        QFETCH(QString, line);
        QFETCH(QString, tag);
        QFETCH(QString, value);
        QCOMPARE(TagValue(line, tag), value);
    }
};

// Supplies main(). The moc include has to follow the class, because a Q_OBJECT class defined in a
// .cpp file needs its generated code compiled in the same unit.
QTEST_MAIN(PostFormTest)
#include "postform_test.moc"
