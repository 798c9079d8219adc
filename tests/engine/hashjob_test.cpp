// The hash job on its own, through a recording view: digests of real files
// against an independent computation, switches toggled and the file changed
// during the one read (through the read's seam between blocks) and after it,
// its path made to name another file or none, Exit during the read, a read
// error, a pseudo-file whose size is 0, a crypto library whose policy refuses
// digests (in a separate process that gets the policy) and, on Windows, that
// process without the crypto DLLs beside it.
#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "engine/hashjob.h"
#include "engine/onepass.h"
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

// Switches with exactly the digests of `mask` on (bit i: the i-th of kDigests).
void setSwitches(HashSwitches& switches, unsigned mask) {
    for (std::size_t i = 0; i < kDigestCount; ++i) {
        switches.setEnabled(kDigests[i].digest, (mask >> i) & 1u);
    }
}

constexpr unsigned kAllDigests = (1u << kDigestCount) - 1;

// Changes `file` the way `change` names; false when that failed.
bool changeFile(const QString& file, const QString& change, qint64 size) {
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite)) {
        return false;
    }
    if (change == QLatin1String("truncate")) {
        return f.resize(size / 3);
    }
    if (change == QLatin1String("append")) {
        return f.seek(f.size()) && f.write(randomBytes(1 << 20, 3)) == (1 << 20);
    }
    if (change == QLatin1String("empty")) {
        return f.resize(0);
    }
    // Same size rewritten; set the time as well: a rewrite within the file
    // system's time step would otherwise keep it.
    const QDateTime written = f.fileTime(QFileDevice::FileModificationTime);
    if (f.write(randomBytes(size, 4)) != size) {
        return false;
    }
    f.close();
    return f.open(QIODevice::ReadWrite) &&
           f.setFileTime(written.addSecs(2), QFileDevice::FileModificationTime);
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
    bool runJob(RecordingView& view, const QString& fileName,
                std::shared_ptr<HashSwitches> switches = std::make_shared<HashSwitches>()) {
        const QPointer<TCalculate> job(
            new TCalculate(&view, std::move(switches), QFile::encodeName(fileName).toStdString()));
        return QTest::qWaitFor([&] { return view.finished && job.isNull(); }, kJobTimeoutMs);
    }

    // Runs `act` on the job's reading thread once, after the first block.
    static void afterFirstBlock(std::function<void()> act) {
        OnePassOptions options;
        options.afterBlock = [act = std::move(act), done = false](std::uint64_t) mutable {
            if (!done) {
                done = true;
                act();
            }
        };
        setJobPassOptions(options);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void cleanup() { setJobPassOptions(OnePassOptions{}); }

    void unchangedFile_everyDigestAndElapsedTime_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("4 KiB, within one block") << qsizetype(4096);
        QTest::newRow("one block") << qsizetype(kPassBlockSize);
        QTest::newRow("three blocks and a byte") << qsizetype(3 * kPassBlockSize + 1);
        QTest::newRow("beyond the ring") << qsizetype((kPassRingBlocks + 2) * kPassBlockSize + 7);
    }

    void unchangedFile_everyDigestAndElapsedTime() {
        QFETCH(qsizetype, size);
        const QByteArray content = randomBytes(size, 1);
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("f.bin"), content);
        RecordingView view;
        QVERIFY(runJob(view, file));
        QVERIFY2(elapsedStatus().match(view.status).hasMatch(), qPrintable(view.status));
        compareTexts(view.fields, expectedTexts(content));
        // Turns in the table's order.
        QCOMPARE(view.shown, QList<Digest>({Digest::CRC32, Digest::MD5, Digest::SHA1,
                                            Digest::SHA256, Digest::SHA512}));
    }

    void switchesToggledDuringRead_data() {
        QTest::addColumn<unsigned>("atStart");
        QTest::addColumn<unsigned>("duringRead");
        const unsigned crc = 1u << digestIndex(Digest::CRC32);
        const unsigned md5 = 1u << digestIndex(Digest::MD5);
        const unsigned sha1 = 1u << digestIndex(Digest::SHA1);
        const unsigned sha256 = 1u << digestIndex(Digest::SHA256);
        const unsigned sha512 = 1u << digestIndex(Digest::SHA512);
        QTest::newRow("SHA-512 off: not shown") << kAllDigests << (kAllDigests & ~sha512);
        QTest::newRow("SHA-256 on: read again at its turn")
            << (kAllDigests & ~sha256) << kAllDigests;
        QTest::newRow("all off: nothing shown") << kAllDigests << 0u;
        QTest::newRow("CRC-32 and SHA-1 on, MD5 off") << (md5 | sha512) << (crc | sha1 | sha512);
        QTest::newRow("all on from none") << sha256 << kAllDigests;
    }

    // What shows is what is switched on at each turn, whether it was in the
    // shared read or not.
    void switchesToggledDuringRead() {
        QFETCH(unsigned, atStart);
        QFETCH(unsigned, duringRead);
        const QByteArray content = randomBytes(3 * kPassBlockSize + 5, 5);
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("f.bin"), content);
        auto switches = std::make_shared<HashSwitches>();
        setSwitches(*switches, atStart);
        afterFirstBlock([switches, duringRead] { setSwitches(*switches, duringRead); });
        RecordingView view;
        QVERIFY(runJob(view, file, switches));
        QVERIFY2(elapsedStatus().match(view.status).hasMatch(), qPrintable(view.status));
        std::array<QString, kDigestCount> expected = expectedTexts(content);
        for (std::size_t i = 0; i < kDigestCount; ++i) {
            if (!((duringRead >> i) & 1u)) {
                expected[i].clear();
            }
        }
        compareTexts(view.fields, expected);
    }

    void fileChangedDuringRead_failsAndNoDigest_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("appended") << "append";
        QTest::newRow("emptied") << "empty";
        QTest::newRow("same size rewritten") << "rewrite";
    }

    void fileChangedDuringRead_failsAndNoDigest() {
        QFETCH(QString, change);
        const QByteArray content = randomBytes(3 * kPassBlockSize, 2);
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("f.bin"), content);
        std::atomic<bool> changed{false};
        afterFirstBlock([&] { changed = changeFile(file, change, content.size()); });
        RecordingView view;
        QVERIFY(runJob(view, file));
        QVERIFY(changed);
        QCOMPARE(view.status, QStringLiteral("Error: the file changed while it was read"));
        QVERIFY(view.shown.isEmpty());
    }

    void fileChangedAfterRead_data() {
        QTest::addColumn<bool>("sha512OnDuringRead");
        QTest::newRow("nothing reads again: the results stand") << false;
        QTest::newRow("SHA-512 reads again: fails and no digest stays") << true;
    }

    // Result steps run while the worker waits, so a change made in the first
    // one lands after the shared read and before any later read of a turn.
    void fileChangedAfterRead() {
        QFETCH(bool, sha512OnDuringRead);
        const QByteArray content = randomBytes(2 * kPassBlockSize + 3, 6);
        const QString file = writeTestFile(QDir(dir_->path()), QStringLiteral("f.bin"), content);
        auto switches = std::make_shared<HashSwitches>();
        if (sha512OnDuringRead) {
            switches->setEnabled(Digest::SHA512, false);
            afterFirstBlock([switches] { switches->setEnabled(Digest::SHA512, true); });
        }
        RecordingView view;
        bool changed = false;
        view.afterResult = [&](Digest digest) {
            if (digest == Digest::CRC32) {
                changed = changeFile(file, QStringLiteral("rewrite"), content.size());
            }
        };
        QVERIFY(runJob(view, file, switches));
        QVERIFY(changed);
        if (sha512OnDuringRead) {
            QCOMPARE(view.status, QStringLiteral("Error: the file changed while it was read"));
            for (const QString& text : view.fields) {
                QVERIFY2(text.isEmpty(), qPrintable(text));
            }
            // SHA-512's own read of the changed file was never shown.
            QVERIFY(!view.shown.contains(Digest::SHA512));
        } else {
            QVERIFY2(elapsedStatus().match(view.status).hasMatch(), qPrintable(view.status));
            compareTexts(view.fields, expectedTexts(content));
        }
    }

    void fileNoLongerNamedByItsPath_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("duringRead");  // else in the first result step
        QTest::newRow("another file renamed over it during the read") << "rename over" << true;
        QTest::newRow("removed during the read") << "remove" << true;
        QTest::newRow("its folder swapped for another during the read") << "swap folder" << true;
        QTest::newRow("another file renamed over it after the read") << "rename over" << false;
        QTest::newRow("removed after the read") << "remove" << false;
    }

    // The path no longer names the file that was read (a download finished
    // by renaming, a file deleted): its digests would be shown under a name
    // that stands for other bytes or for nothing. While the job holds the
    // file, Windows refuses to delete it or to replace it by a rename; Wine
    // lets its folder be renamed.
    void fileNoLongerNamedByItsPath() {
        QFETCH(QString, change);
        QFETCH(bool, duringRead);
        QDir dir(dir_->path());
        QVERIFY(dir.mkdir(QStringLiteral("in")));
        const QByteArray content = randomBytes(3 * kPassBlockSize, 7);
        const QString file = writeTestFile(dir, QStringLiteral("in/f.bin"), content);
        const QString other = writeTestFile(dir, QStringLiteral("in/f.bin.part"), "other");
        bool changed = false;
        const auto act = [&] {
            if (change == QLatin1String("rename over")) {
#ifdef Q_OS_WIN
                changed = ::MoveFileExW(reinterpret_cast<const wchar_t*>(other.utf16()),
                                        reinterpret_cast<const wchar_t*>(file.utf16()),
                                        MOVEFILE_REPLACE_EXISTING);
#else
                changed = ::rename(QFile::encodeName(other), QFile::encodeName(file)) == 0;
#endif
            } else if (change == QLatin1String("remove")) {
                changed = QFile::remove(file);
            } else {
                changed = dir.rename(QStringLiteral("in"), QStringLiteral("out")) &&
                          dir.mkdir(QStringLiteral("in"));
                if (changed) {
                    writeTestFile(dir, QStringLiteral("in/f.bin"), "other");
                }
            }
        };
        RecordingView view;
        if (duringRead) {
            afterFirstBlock(act);
        } else {
            view.afterResult = [&](Digest digest) {
                if (digest == Digest::CRC32) {
                    act();
                }
            };
        }
        QVERIFY(runJob(view, file));
#ifdef Q_OS_WIN
        if (change != QLatin1String("swap folder")) {
            QVERIFY(!changed);
        }
#else
        QVERIFY(changed);
#endif
        if (changed) {
            QCOMPARE(view.status, QStringLiteral("Error: the file changed while it was read"));
            for (const QString& text : view.fields) {
                QVERIFY2(text.isEmpty(), qPrintable(text));
            }
        } else {
            QVERIFY2(elapsedStatus().match(view.status).hasMatch(), qPrintable(view.status));
            compareTexts(view.fields, expectedTexts(content));
        }
    }

    // Exit during the read of a file far too big to finish: abandon() returns
    // once the job has ended, long before the read could, with no step run.
    void abandonDuringRead_endsPromptlyWithoutSteps() {
        const qint64 size = qint64(64) << 30;
        const QString file = writeSparseFile(QDir(dir_->path()), QStringLiteral("big.bin"), size);
        std::atomic<std::uint64_t> bytesRead{0};
        OnePassOptions options;
        options.afterBlock = [&bytesRead](std::uint64_t read) { bytesRead = read; };
        setJobPassOptions(options);
        RecordingView view;
        const QPointer<TCalculate> job(new TCalculate(&view, std::make_shared<HashSwitches>(),
                                                      QFile::encodeName(file).toStdString()));
        QVERIFY(QTest::qWaitFor([&] { return bytesRead >= (16u << 20); }, kJobTimeoutMs));
        QElapsedTimer clock;
        clock.start();
        job->abandon();
        // Well below abandon()'s own limit: the job ended, it was not left.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(QTest::qWaitFor([&] { return job.isNull(); }, 5000));
        const std::uint64_t readThen = bytesRead;
        QVERIFY(readThen < std::uint64_t(size) / 4);
        QVERIFY(view.shown.isEmpty());
        QVERIFY(!view.finished);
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
#include "hashjob_test.moc"
