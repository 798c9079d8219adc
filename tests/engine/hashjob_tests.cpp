// The hash job on its own, through a recording view: digests of real files
// against an independent computation, a file changed between two passes, a
// read error, a pseudo-file whose size is 0, a crypto library whose policy
// refuses digests (in a separate process that gets the policy) and, on
// Windows, that process without the crypto DLLs beside it.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <functional>
#include <memory>

#include "engine/hashjob.h"
#include "tests/fixtures/testfiles.h"

namespace {

constexpr int kJobTimeoutMs = 60000;

// What the window would hold: the fields' texts, every non-empty result in
// the order shown, and the status text once the finish step ran.
class RecordingView final : public HashJobView {
public:
    std::array<QString, kDigestCount> fields;
    QList<Digest> shown;
    QString status;
    bool finished = false;
    // Runs on the UI thread inside a result step, while the worker waits.
    std::function<void(Digest)> afterResult;

    QString field(Digest digest) const { return fields[digestIndex(digest)]; }

    void hashJobStarted() override {}
    void hashJobResult(Digest digest, const QString& text) override {
        fields[digestIndex(digest)] = text;
        if (!text.isEmpty()) {
            shown << digest;
            if (afterResult) {
                afterResult(digest);
            }
        }
    }
    void hashJobFinished(const QString& statusText) override {
        status = statusText;
        finished = true;
    }
};

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) {
        b = static_cast<char>(random.bounded(256));
    }
    return bytes;
}

// The texts a job gives for `bytes` when every digest runs.
std::array<QString, kDigestCount> expectedTexts(const QByteArray& bytes) {
    std::array<QString, kDigestCount> texts;
    texts[digestIndex(Digest::CRC32)] = expectedCrc32(bytes);
    texts[digestIndex(Digest::MD5)] = expectedDigest(bytes, QCryptographicHash::Md5);
    texts[digestIndex(Digest::SHA1)] = expectedDigest(bytes, QCryptographicHash::Sha1);
    texts[digestIndex(Digest::SHA256)] = expectedDigest(bytes, QCryptographicHash::Sha256);
    texts[digestIndex(Digest::SHA512)] = expectedDigest(bytes, QCryptographicHash::Sha512);
    return texts;
}

void compareTexts(const std::array<QString, kDigestCount>& actual,
                  const std::array<QString, kDigestCount>& expected) {
    for (std::size_t i = 0; i < kDigestCount; ++i) {
        QCOMPARE(actual[i], expected[i]);
    }
}

const QRegularExpression& elapsedStatus() {
    static const QRegularExpression pattern(QStringLiteral("^Elapsed time: \\d+\\.\\d{3} sec$"));
    return pattern;
}

}  // namespace

Q_DECLARE_METATYPE(Digest)

class HashJobTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;

    // Runs a job to its end, and until it has freed itself.
    bool runJob(RecordingView& view, const QString& fileName) {
        const QPointer<TCalculate> job(new TCalculate(&view, std::make_shared<HashSwitches>(),
                                                      fileName,
                                                      QFile::encodeName(fileName).toStdString()));
        return QTest::qWaitFor([&] { return view.finished && job.isNull(); }, kJobTimeoutMs);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void unchangedFile_everyDigestAndElapsedTime() {
        const QByteArray content = randomBytes((3 << 20) + 1, 1);
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("f.bin"), content);
        RecordingView view;
        QVERIFY(runJob(view, file));
        QVERIFY2(elapsedStatus().match(view.status).hasMatch(), qPrintable(view.status));
        compareTexts(view.fields, expectedTexts(content));
    }

    void fileChangedBetweenPasses_failsAndNoDigestStays_data() {
        QTest::addColumn<Digest>("changedAfter");
        QTest::addColumn<QString>("change");
        QTest::newRow("truncated after CRC-32") << Digest::CRC32 << "truncate";
        QTest::newRow("appended after MD5") << Digest::MD5 << "append";
        QTest::newRow("emptied after SHA-1") << Digest::SHA1 << "empty";
        QTest::newRow("same size rewritten after SHA-256") << Digest::SHA256 << "rewrite";
    }

    // Result steps run while the worker waits, so a change made in one lands
    // exactly between two passes.
    void fileChangedBetweenPasses_failsAndNoDigestStays() {
        QFETCH(Digest, changedAfter);
        QFETCH(QString, change);
        const QByteArray content = randomBytes(3 << 20, 2);
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("f.bin"), content);
        RecordingView view;
        bool changed = false;
        view.afterResult = [&](Digest digest) {
            if (digest != changedAfter || changed) {
                return;
            }
            changed = true;
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (change == QLatin1String("truncate")) {
                QVERIFY(f.resize(1 << 20));
            } else if (change == QLatin1String("append")) {
                QVERIFY(f.seek(f.size()));
                QCOMPARE(f.write(randomBytes(1 << 20, 3)), qint64(1 << 20));
            } else if (change == QLatin1String("empty")) {
                QVERIFY(f.resize(0));
            } else {
                // Set the time as well: a rewrite within the file system's
                // time step would otherwise keep it.
                const QDateTime written = f.fileTime(QFileDevice::FileModificationTime);
                QCOMPARE(f.write(randomBytes(content.size(), 4)), qint64(content.size()));
                f.close();
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(written.addSecs(2), QFileDevice::FileModificationTime));
            }
        };
        QVERIFY(runJob(view, file));
        QVERIFY(changed);
        QCOMPARE(view.status, QStringLiteral("Error: the file changed while it was read"));
        for (const QString& text : view.fields) {
            QVERIFY2(text.isEmpty(), qPrintable(text));
        }
        // The pass that read the changed file was never shown.
        QCOMPARE(view.shown.size(), qsizetype(digestIndex(changedAfter)) + 1);
    }

#ifdef Q_OS_LINUX
    // /proc/self/mem is a regular file whose first page is never mapped: a
    // real read error, not to be taken for the end of the file.
    void readError_failsWithTheReasonAndNoDigest() {
        RecordingView view;
        QVERIFY(runJob(view, QStringLiteral("/proc/self/mem")));
        QCOMPARE(view.status, QStringLiteral("Error: Cannot read the file: Input/output error"));
        QVERIFY(view.shown.isEmpty());
    }

    // Pseudo-files report size 0 but have content; this one does not change
    // between reads.
    void zeroSizePseudoFile_digestsItsContent() {
        const QString file = QStringLiteral("/proc/version");
        QCOMPARE(QFileInfo(file).size(), qint64(0));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        QVERIFY(!content.isEmpty());
        RecordingView view;
        QVERIFY(runJob(view, file));
        QVERIFY2(elapsedStatus().match(view.status).hasMatch(), qPrintable(view.status));
        compareTexts(view.fields, expectedTexts(content));
    }
#endif

    void restrictedCryptoPolicy_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no policy") << QByteArray() << false;
        // FIPS properties with no FIPS provider installed: the library
        // refuses every digest when it is started.
        QTest::newRow("fips=yes, no FIPS provider") << QByteArray(
                                                           "openssl_conf = openssl_init\n"
                                                           "[openssl_init]\n"
                                                           "alg_section = evp_properties\n"
                                                           "[evp_properties]\n"
                                                           "default_properties = fips=yes\n")
                                                    << true;
    }

    // The library reads its configuration once per process, so the job runs
    // in a child process started with OPENSSL_CONF naming a real file.
    void restrictedCryptoPolicy() {
        QFETCH(QByteArray, config);
        QFETCH(bool, refused);
        const QDir dir(dir_->path());
        const QByteArray content("The quick brown fox jumps over the lazy dog");
        const QString file = writeTestFile(dir, QStringLiteral("f.txt"), content);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("OPENSSL_CONF"));
        if (!config.isEmpty()) {
            environment.insert(QStringLiteral("OPENSSL_CONF"),
                               writeTestFile(dir, QStringLiteral("openssl.cnf"), config));
        }
        RunnerOutput shown;
        runRunner(runnerBesideTests(), file, environment, QDir::currentPath(), shown);
        std::array<QString, kDigestCount> expected = expectedTexts(content);
        if (refused) {
            // MD5 and SHA-1 run on the built-in code; SHA-2 has none.
            expected[digestIndex(Digest::SHA256)] = QStringLiteral("EVP_DigestInit_ex error");
            expected[digestIndex(Digest::SHA512)] = QStringLiteral("EVP_DigestInit_ex error");
        }
        QVERIFY2(elapsedStatus().match(shown.status).hasMatch(), qPrintable(shown.status));
        compareTexts(shown.fields, expected);
    }

#ifdef Q_OS_WIN
    // The program copied without the crypto DLLs that ship beside it: the
    // loader's own search (program folder, system, current folder, PATH)
    // finds none, and the window shows what it has. On Linux the library is
    // a system one, found wherever the program lies; the missing library is
    // shown there through the loader's search setting (main-window tests).
    void runnerWithoutCryptoDlls_sha2UnavailableOthersRight() {
        const QDir dir(dir_->path());
        QVERIFY(dir.mkdir(QStringLiteral("alone")));
        const QString alone = dir.filePath(QStringLiteral("alone"));
        const QString runner = alone + QStringLiteral("/" PENDREL_HASHJOB_RUNNER);
        QVERIFY(QFile::copy(runnerBesideTests(), runner));
        for (const QString& dll :
             {QStringLiteral("libcrypto-3-x64.dll"), QStringLiteral("libssl-3-x64.dll")}) {
            QVERIFY2(QFileInfo::exists(QCoreApplication::applicationDirPath() + '/' + dll),
                     qPrintable(dll + " is not beside the tests"));
        }
        const QByteArray content("The quick brown fox jumps over the lazy dog");
        const QString file = writeTestFile(dir, QStringLiteral("f.txt"), content);

        RunnerOutput shown;
        runRunner(runner, file, QProcessEnvironment::systemEnvironment(), alone, shown);
        std::array<QString, kDigestCount> expected = expectedTexts(content);
        expected[digestIndex(Digest::SHA256)] = QStringLiteral("HashSHA256 isn't available!");
        expected[digestIndex(Digest::SHA512)] = QStringLiteral("HashSHA512 isn't available!");
        QVERIFY2(elapsedStatus().match(shown.status).hasMatch(), qPrintable(shown.status));
        compareTexts(shown.fields, expected);
    }
#endif

private:
    struct RunnerOutput {
        std::array<QString, kDigestCount> fields;
        QString status;
    };

    static QString runnerBesideTests() {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/" PENDREL_HASHJOB_RUNNER);
    }

    // Runs the runner over `file` and reads back what it printed (text
    // mode: Windows ends its lines with CR LF).
    static void runRunner(const QString& program, const QString& file,
                          const QProcessEnvironment& environment, const QString& workingDir,
                          RunnerOutput& output) {
        QProcess runner;
        runner.setProcessEnvironment(environment);
        runner.setWorkingDirectory(workingDir);
        runner.start(program, {file}, QIODevice::ReadOnly | QIODevice::Text);
        QVERIFY(runner.waitForFinished(kJobTimeoutMs));
        QCOMPARE(runner.exitStatus(), QProcess::NormalExit);
        QCOMPARE(runner.exitCode(), 0);

        const QStringList lines =
            QString::fromUtf8(runner.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const qsizetype blank = line.indexOf(' ');
            const QString key = line.left(blank);
            const QString text = line.mid(blank + 1);
            if (key == QLatin1String("status")) {
                output.status = text;
            } else {
                output.fields[key.toUInt()] = text;
            }
        }
    }
};

QTEST_GUILESS_MAIN(HashJobTest)
#include "hashjob_tests.moc"
