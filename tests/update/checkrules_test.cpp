// The update check's plain decisions: counting, announcing, response lines,
// the failure record, MD5Hex, the request's machine guid and the scrambling
// of the stored address.
#ifdef PENDREL_SHIM_CRYPTO_DIR
#include <dlfcn.h>
#endif

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>
#include <string>

#include "engine/opensslloader.h"
#include "platform/systeminfo.h"
#include "update/checkerrors.h"
#include "update/checkrules.h"
#include "update/machineguid.h"
#include "update/md5hex.h"
#include "update/scramble.h"

class CheckRulesTest : public QObject {
    Q_OBJECT

private slots:
    void nextHowMany_countsRunsOfThisVersion_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("expected");
        QTest::newRow("first run ever") << 0 << "" << 1;
        QTest::newRow("same version") << 7 << "2.3" << 8;
        // A stored count below zero is not continued: -4 gives 1, not -3, although the version
        // matches.
        QTest::newRow("negative stored") << -4 << "2.3" << 1;
        // The count belongs to one version. Seven runs of 2.2 say nothing about 2.3, so the result
        // is 1 and not 8.
        QTest::newRow("new version restarts") << 7 << "2.2" << 1;
        // 2147483647 is the largest 32-bit int and one more would overflow, which is undefined for
        // signed values. The count therefore stays at the top, while the row below may still take
        // the last step up to it.
        QTest::newRow("largest int stays") << 2147483647 << "2.3" << 2147483647;
        QTest::newRow("one below the top") << 2147483646 << "2.3" << 2147483647;
    }
    void nextHowMany_countsRunsOfThisVersion() {
        QFETCH(int, stored);
        QFETCH(QString, installed);
        QFETCH(int, expected);
        QCOMPARE(nextHowMany(stored, installed, "2.3"), expected);
    }

    // The count passed in is the number of checks already made on lastDate, before the one being
    // decided. With 4 the fifth check may go out, with 5 the sixth may not.
    void mayAskServer_limitsToFiveADay_data() {
        QTest::addColumn<int>("showUpdate");
        QTest::addColumn<QString>("lastDate");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("ask");
        QTest::newRow("first ever") << 1 << "" << 0 << true;
        QTest::newRow("fifth of today") << 1 << "14/12/2026" << 4 << true;
        QTest::newRow("sixth of today") << 1 << "14/12/2026" << 5 << false;
        // A count from another date holds nothing back: 9 checks on the 13th leave the 14th free.
        QTest::newRow("many yesterday") << 1 << "13/12/2026" << 9 << true;
        QTest::newRow("notifications off") << 0 << "" << 0 << false;
        // Only the value 0 stops the question here. With 2 the server is still asked, but
        // shouldAnnounce stays silent for the same value.
        QTest::newRow("show 2 still asks") << 2 << "" << 0 << true;
    }
    void mayAskServer_limitsToFiveADay() {
        QFETCH(int, showUpdate);
        QFETCH(QString, lastDate);
        QFETCH(int, count);
        QFETCH(bool, ask);
        QCOMPARE(mayAskServer(showUpdate, lastDate, count, "14/12/2026"), ask);
    }

    // Dates are compared as text and never parsed. The same text continues the count, 3 to 4, and
    // a different text starts again at 1, however high the old count was.
    void nextCheckCount_restartsOnNewDateText() {
        QCOMPARE(nextCheckCount("13/12/2026", 5, "14/12/2026"), 1);
        QCOMPARE(nextCheckCount("14/12/2026", 3, "14/12/2026"), 4);
        // A changed date format starts a new day as well.
        QCOMPARE(nextCheckCount("2026-12-14", 3, "14/12/2026"), 1);
    }

    // Here newCount already includes the present check, unlike the count given to mayAskServer.
    // That is why the limit shows between 4, which announces, and 5, which does not.
    void shouldAnnounce_decision_data() {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<int>("showUpdate");
        QTest::addColumn<QString>("lastDate");
        QTest::addColumn<int>("newCount");
        QTest::addColumn<bool>("announce");
        const QString today = "14/12/2026";
        QTest::newRow("newer, first of day") << "2.4" << 1 << "" << 1 << true;
        QTest::newRow("same version") << "2.3" << 1 << "" << 1 << false;
        // A version is announced when it differs from the running one, not only when it is higher,
        // so 2.2 is offered to a 2.3.
        QTest::newRow("lower version too") << "2.2" << 1 << "" << 1 << true;
        QTest::newRow("2.10 against 2.3") << "2.10" << 1 << "" << 1 << true;
        QTest::newRow("letters") << "2.4b" << 1 << "" << 1 << false;
        QTest::newRow("empty") << "" << 1 << "" << 1 << false;
        // The part after the point, 999999999, would fit a 32-bit int on its own. The digits read
        // without the point, 9999999999, do not, and the row expects no announcement.
        QTest::newRow("beyond 32 bits") << "9.999999999" << 1 << "" << 1 << false;
        // One leading sign is accepted as part of a number. A second sign, or a sign without
        // digits, makes the text no version, as the rows below show.
        QTest::newRow("plus sign") << "+2.4" << 1 << "" << 1 << true;
        QTest::newRow("minus sign") << "-2.4" << 1 << "" << 1 << true;
        QTest::newRow("two signs") << "+-2.4" << 1 << "" << 1 << false;
        QTest::newRow("sign alone") << "+" << 1 << "" << 1 << false;
        QTest::newRow("show 2") << "2.4" << 2 << "" << 1 << false;
        QTest::newRow("show 0") << "2.4" << 0 << "" << 1 << false;
        QTest::newRow("fourth today") << "2.4" << 1 << today << 4 << true;
        QTest::newRow("fifth today") << "2.4" << 1 << today << 5 << false;
    }
    void shouldAnnounce_decision() {
        QFETCH(QString, latest);
        QFETCH(int, showUpdate);
        QFETCH(QString, lastDate);
        QFETCH(int, newCount);
        QFETCH(bool, announce);
        QCOMPARE(shouldAnnounce(latest, "2.3", showUpdate, lastDate, "14/12/2026", newCount),
                 announce);
    }

    void responseLines_splitAtEveryLineBreak() {
        // The body mixes all three kinds of break. CR LF counts as one break, so no empty line
        // appears between the first two tags, and the break at the very end does not open a fifth
        // line.
        const QStringList lines =
            responseLines("<version>2.4</version>\r\n<url>u</url>\rx\n<result>1</result>\r\n");
        QCOMPARE(lines, (QStringList{"<version>2.4</version>", "<url>u</url>", "x",
                                     "<result>1</result>"}));
        // Lines are counted from 1, so 4 is the last one here. Asking past the end gives an empty
        // string instead of failing.
        QCOMPARE(responseLine(lines, 4), QStringLiteral("<result>1</result>"));
        QCOMPARE(responseLine(lines, 5), QString());
        // No text means no lines at all, not a list with one empty line.
        QCOMPARE(responseLines(QString()), QStringList());
    }

    // The body is the server's text, decoded as it declared: whatever it
    // holds, the lines end at CR LF, CR or LF only.
    void responseLines_splitWhateverTheTextHolds_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("lines");
        // Half of a surrogate pair is no valid character alone. A split that went through UTF-8
        // and back would replace it, and the comparison would then fail.
        const QString high(QChar(0xD800));
        const QString low(QChar(0xDC00));
        QTest::newRow("unpaired high surrogate")
            << "<version>2.4</version>\r\n<url>" + high + "</url>\r\n\r\n<result>1</result>"
            << QStringList{"<version>2.4</version>", "<url>" + high + "</url>", "",
                           "<result>1</result>"};
        // The text after the last break is a line even when no break follows it, so the lone
        // surrogate at the end is kept as the third line.
        QTest::newRow("unpaired low surrogate before the break")
            << "a" + low + "\nb\r" + low << QStringList{"a" + low, "b", low};
        // CR and LF make one break only when they touch. With a character between them they are
        // two breaks with a line of their own between.
        QTest::newRow("surrogate between CR and LF")
            << "a\r" + high + "\nb" << QStringList{"a", high, "b"};
        // U+2028 and U+0085 separate lines by Unicode rules but must stay inside the line here.
        // The NUL is joined in as a QChar because a NUL inside a plain literal would end the text
        // early.
        QTest::newRow("NUL and other separators kept")
            << "a" + QString(QChar(0)) + "b\u2028c\u0085d\ne"
            << QStringList{"a" + QString(QChar(0)) + "b\u2028c\u0085d", "e"};
        // CR LF, LF and CR are three breaks, so there are three empty lines and none after the
        // last.
        QTest::newRow("only breaks") << "\r\n\n\r" << QStringList{"", "", ""};
    }
    void responseLines_splitWhateverTheTextHolds() {
        QFETCH(QString, body);
        QFETCH(QStringList, lines);
        QCOMPARE(responseLines(body), lines);
    }

    void checkErrors_recordNotes() {
        CheckFailureRecord record;
        // A note of nothing but white space is dropped and does not mark the check as failed.
        record.AddCheckError("  \r\n ");
        QVERIFY(!record.CheckFailed());
        QCOMPARE(record.CheckErrors(), QString());
        record.AddCheckError(" first ");
        record.AddCheckError("second");
        QVERIFY(record.CheckFailed());
        // Kept notes are stored untrimmed and joined by two CRs, in the order they were added.
        QCOMPARE(record.CheckErrors(), QStringLiteral(" first \r\rsecond"));
        record.ClearCheckErrors();
        QVERIFY(!record.CheckFailed());
        QCOMPARE(record.CheckErrors(), QString());
    }

    void md5Hex_usesSingleByteForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        // RFC 1321 test suite values.
        QTest::newRow("empty") << ""
                               << "D41D8CD98F00B204E9800998ECF8427E";
        QTest::newRow("abc") << "abc"
                             << "900150983CD24FB0D6963F7D28E17F72";
        // The text is an a-umlaut and a euro sign. Each becomes one question mark, even the umlaut
        // that Latin-1 could hold, so the digest must equal that of two question marks.
        QTest::newRow("non-ASCII as ?")
            << QString::fromUtf8("\xC3\xA4\xE2\x82\xAC")
            << QString(QCryptographicHash::hash("??", QCryptographicHash::Md5).toHex().toUpper());
        // The 80 characters pass MD5's block size of 64 bytes, so the digest has to carry its
        // state from one block to the next.
        QTest::newRow("two blocks")
            << "12345678901234567890123456789012345678901234567890123456789012345678901234567890"
            << "57EDF4A22BE3C955AC49DA2E2107B67A";
        // U+1F600 takes two UTF-16 units in a QString. Replacing unit by unit would give two
        // question marks and another digest.
        QTest::newRow("outside the BMP is one ?")
            << QString::fromUtf8("a\xF0\x9F\x98\x80")
            << QString(QCryptographicHash::hash("a?", QCryptographicHash::Md5).toHex().toUpper());
    }
    void md5Hex_usesSingleByteForm() {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(MD5Hex(text), digest);
    }

    // The update worker runs while hash jobs load and unload the crypto
    // library; MD5Hex must not use it. Here the library is loaded and every
    // digest through it fails.
    void md5Hex_neverGoesThroughTheCryptoLibrary() {
#ifndef PENDREL_SHIM_CRYPTO_DIR
        QSKIP("no shim crypto library on this system");
#else
        const std::string shimFile = PENDREL_SHIM_CRYPTO_DIR "/libcrypto.so.3";
        // RTLD_NODELETE keeps the library in memory after it is closed, so the two function
        // pointers below stay valid when the loader unloads its own handle. RTLD_LOCAL keeps its
        // symbols from serving other libraries.
        void* handle = ::dlopen(shimFile.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        QVERIFY2(handle, ::dlerror());
        const auto fail = reinterpret_cast<void (*)(int)>(::dlsym(handle, "pendrel_shim_fail"));
        const auto calls =
            reinterpret_cast<int (*)(const char*)>(::dlsym(handle, "pendrel_shim_calls"));
        QVERIFY(fail && calls);
        const CryptoSearch saved = cryptoSearch();
        setCryptoSearch(CryptoSearch{{PENDREL_SHIM_CRYPTO_DIR}, false});
        // A failed QVERIFY or QCOMPARE returns from the slot at once, so the clean-up sits in a
        // guard that runs on every way out. Without it later tests would keep the shim library and
        // its failing digests.
        const auto restore = qScopeGuard([&] {
            fail(0);
            UnLoadOpenSSLLibrary();
            setCryptoSearch(saved);
            ::dlclose(handle);
        });
        QVERIFY(LoadOpenSSLLibrary());
        fail(1);  // EVP_DigestInit_ex
        // Only the difference is compared later, so digest calls made before this point do not
        // matter.
        const int updatesBefore = calls("EVP_DigestUpdate");
        QCOMPARE(MD5Hex(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        // The right digest alone would also result from trying the library first and falling back.
        // The unchanged call count rules out that its update function was used.
        QCOMPARE(calls("EVP_DigestUpdate"), updatesBefore);
#endif
    }

    // A confidential id leaves the machine only as the application-specific
    // id machine-id(5) describes (the values `systemd-id128 machine-id
    // --app-specific=26844f51358b49c8a82ad840e84b06ff` gives on a machine of
    // that id); one meant to be shared goes as it is.
    void machineGuidField_hidesConfidentialIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("confidential");
        QTest::addColumn<QString>("field");
        QTest::newRow("machine id")
            << "3d1219c7c4c5404aaa1f6d2a48adfda4" << true << "82d2e1f03b354a1896049e53ffac09eb";
        QTest::newRow("another machine id")
            << "0123456789abcdef0123456789abcdef" << true << "a161c0ca5c7e4308b11c45529808c272";
        QTest::newRow("upper-case digits, the same id")
            << "0123456789ABCDEF0123456789ABCDEF" << true << "a161c0ca5c7e4308b11c45529808c272";
        QTest::newRow("not a 128-bit id, keyed by its text")
            << "not-a-machine-id" << true << "0f28b623f7a94901b0e1c2272c9e7af1";
        QTest::newRow("no id") << "" << true << "";
        QTest::newRow("Windows MachineGuid as stored")
            << "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0" << false
            << "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    }
    void machineGuidField_hidesConfidentialIds() {
        QFETCH(QString, id);
        QFETCH(bool, confidential);
        QFETCH(QString, field);
        QCOMPARE(machineGuidField(platform::MachineId{id.toStdString(), confidential}), field);
    }

    void scramble_roundTripsRandomTexts() {
        // The fixed seed gives the same 200 texts in every run, so a failure can be repeated.
        QRandomGenerator random(20261214);
        for (int round = 0; round < 200; ++round) {
            QString text;
            // The upper bound is excluded: lengths run from 0 to 79, and the empty text can occur.
            const int length = random.bounded(0, 80);
            for (int i = 0; i < length; ++i) {
                // ASCII, Latin-1, BMP and a few astral characters.
                const char32_t pick[] = {char32_t(random.bounded(32, 127)),
                                         char32_t(random.bounded(160, 256)),
                                         char32_t(random.bounded(0x4E00, 0x9FFF)), U'\U0001F600'};
                const char32_t ch = pick[random.bounded(4)];
                // The conversion from one code point gives two QChars for U+1F600, so pairs are
                // never cut in half.
                text += QString::fromUcs4(&ch, 1);
            }
            const QString scrambled = ScrambleText(text);
            // Each UTF-8 byte becomes two hex digits. A letter and a euro sign are 1 + 3 bytes and
            // give 8 characters.
            QCOMPARE(scrambled.size(), text.toUtf8().size() * 2);
            QVERIFY(scrambled == scrambled.toUpper());
            QCOMPARE(UnscrambleText(scrambled), text);
            QCOMPARE(UnscrambleText(scrambled.toLower()), text);
        }
    }

    void scramble_keepsALeadingByteOrderMark() {
        // Decoders often take a leading U+FEFF as a byte order mark and drop it, which would
        // return the text one character short.
        const QString text = QString(QChar(0xFEFF)) + "https://www.tolvane.example/";
        QCOMPARE(UnscrambleText(ScrambleText(text)), text);
    }

    void scramble_hidesTheText() {
        const QString url = "https://www.tolvane.example/download/";
        const QString scrambled = ScrambleText(url);
        QVERIFY(!QString::fromUtf8(QByteArray::fromHex(scrambled.toLatin1())).contains("tolvane"));
        // 61616161 is the plain hex of the four letters, so hex coding without scrambling would
        // fail here.
        QVERIFY(ScrambleText("aaaa") != "61616161");
    }

    void unscramble_invalidOrOddInput_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("not hex") << "ZZ"
                                 << "";
        // One bad pair voids the whole result; the good pairs before it are not returned.
        QTest::newRow("bad pair later") << ScrambleText("ab") + "G1"
                                        << "";
        // QByteArray::fromHex skips characters that are not hex digits, so it would read this as
        // 441. The expected empty result means that the input has to be checked before decoding.
        QTest::newRow("blank inside") << "4 41"
                                      << "";
        // A half pair at the end is dropped and the full pairs before it still count. In the next
        // row no full pair is left, so the result is empty.
        QTest::newRow("odd character ignored") << ScrambleText("ab") + "7"
                                               << "ab";
        QTest::newRow("single character") << "A"
                                          << "";
        // U+FB00 upper-cases to "FF": a letter that is no hex digit itself.
        QTest::newRow("ligature whose upper case is hex") << QString(QChar(0xFB00)) + "A"
                                                          << "";
        // Upper-casing the text first would turn it into 1FF2, two good pairs. Taken as it stands,
        // its first pair holds the ligature and is bad.
        QTest::newRow("ligature inside shifts no pair") << "1" + QString(QChar(0xFB00)) + "2"
                                                        << "";
    }
    void unscramble_invalidOrOddInput() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(UnscrambleText(text), expected);
    }
};

QTEST_MAIN(CheckRulesTest)
#include "checkrules_test.moc"
