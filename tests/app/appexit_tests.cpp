// The real program, closed while it hashes a file far too big to finish:
// it must end promptly, cleanly and without a word from Qt about a thread.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "testfiles.h"

class AppExitTest : public QObject {
    Q_OBJECT

private slots:
    void exitDuringLongJob_endsCleanly_data() {
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("window closed") << "close";
        QTest::newRow("File > Exit") << "exit";
    }

    void exitDuringLongJob_endsCleanly() {
        QFETCH(QString, closeBy);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Five digests over 64 GiB take minutes: only a stopped job ends soon.
        const QString huge =
            writeSparseFile(QDir(dir.path()), QStringLiteral("huge file.bin"), qint64(64) << 30);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PENDREL_CLOSE_HOOK));
        env.insert(QStringLiteral("PENDREL_TEST_CLOSE_BY"), closeBy);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        // Under the sanitizers the hook library is loaded before their runtime.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) +
                       QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
        QProcess program;
        program.setProcessEnvironment(env);
        // Unquoted, as a shell would split it: the arguments are joined again.
        program.start(QStringLiteral(PENDREL_BINARY), huge.split(QLatin1Char(' ')));
        QVERIFY(program.waitForStarted());

        QByteArray errors;
        QElapsedTimer sinceClose;
        while (!errors.contains("closehook: busy")) {
            QVERIFY2(program.state() == QProcess::Running, errors.constData());
            program.waitForReadyRead(100);
            errors += program.readAllStandardError();
        }
        sinceClose.start();
        // A generous guard against a hang, far below the time the job needs.
        QVERIFY2(program.waitForFinished(20000), "the program did not end after the close");
        const qint64 ms = sinceClose.elapsed();
        errors += program.readAllStandardError();
        qInfo("ended %lld ms after the close", ms);

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(!errors.contains("QThread"), errors.constData());
        QVERIFY2(!errors.contains("ERROR"), errors.constData());
    }
};

QTEST_GUILESS_MAIN(AppExitTest)
#include "appexit_tests.moc"
