// The real program, driven from inside by the test hook library: closed
// while it hashes a file far too big to finish, it must end promptly,
// cleanly and without a word from Qt about a thread; Reset to Defaults must
// leave a new instance with the defaults; the file named on the command line
// is found from the process's own arguments, byte for byte, and its name's
// control characters are shown and exported as substitutes. Started where no
// display can be opened, it says so and ends with status 1.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "tests/fixtures/testfiles.h"

namespace {

// Starts the program in `folder` with `arguments` exactly as given (QProcess
// could pass only text, never a byte that is not UTF-8) and waits for it.
bool runProgram(const QByteArray& folder, const QList<QByteArray>& arguments,
                const QProcessEnvironment& environment) {
    QList<QByteArray> args{QByteArrayLiteral(PENDREL_BINARY)};
    args += arguments;
    std::vector<char*> argv;
    for (QByteArray& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    QList<QByteArray> env;
    for (const QString& entry : environment.toStringList()) {
        env << QFile::encodeName(entry);
    }
    std::vector<char*> envp;
    for (QByteArray& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    // A guard against a hang only; the program closes itself once idle.
    const QDeadlineTimer guard(30000);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (guard.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        QTest::qSleep(20);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The environment of a program driven by the test hook library, which ends
// it the way `closeBy` names.
QProcessEnvironment hookedEnvironment(const QString& closeBy) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PENDREL_CLOSE_HOOK));
    env.insert(QStringLiteral("PENDREL_TEST_CLOSE_BY"), closeBy);
    // Under the sanitizers the hook library is loaded before their runtime.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) +
                   QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
    return env;
}

// The same for a run that keeps its per-user settings under `dir` and meets
// no session bus.
QProcessEnvironment hookedEnvironment(const QString& closeBy, const QTemporaryDir& dir) {
    QProcessEnvironment env = hookedEnvironment(closeBy);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

}  // namespace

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

        const QProcessEnvironment env = hookedEnvironment(closeBy, dir);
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
        QVERIFY2(program.state() == QProcess::NotRunning || program.waitForFinished(20000),
                 "the program did not end after the close");
        const qint64 ms = sinceClose.elapsed();
        errors += program.readAllStandardError();
        qInfo("ended %lld ms after the close", ms);

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(!errors.contains("QThread"), errors.constData());
        QVERIFY2(!errors.contains("ERROR"), errors.constData());
    }

    void commandLine_takesTheFileTheArgumentsName_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QList<QByteArray>>("files");  // made in the working folder
        QTest::addColumn<QByteArray>("taken");         // "" for none
        const QByteArray notes("notes.txt");
        const QByteArray styled("-style fusion notes.txt");
        QTest::newRow("Qt's -style and its value are part of the name")
            << QList<QByteArray>{"-style", "fusion", "notes.txt"} << QList<QByteArray>{notes}
            << QByteArray();
        QTest::newRow("a file named as the whole command line")
            << QList<QByteArray>{"-style", "fusion", "notes.txt"}
            << QList<QByteArray>{notes, styled} << styled;
        QTest::newRow("a file named -session")
            << QList<QByteArray>{"-session"} << QList<QByteArray>{"-session"}
            << QByteArray("-session");
        QTest::newRow("Qt's -session and its value are part of the name")
            << QList<QByteArray>{"-session", "notes.txt"}
            << QList<QByteArray>{notes, "-session notes.txt"} << QByteArray("-session notes.txt");
        QTest::newRow("a file named -reverse beside its sibling")
            << QList<QByteArray>{"-reverse", "notes.txt"}
            << QList<QByteArray>{notes, "-reverse notes.txt"} << QByteArray("-reverse notes.txt");
        QTest::newRow("a name ending in a line feed beside its sibling")
            << QList<QByteArray>{"notes.txt\n"} << QList<QByteArray>{notes, "notes.txt\n"}
            << QByteArray("notes.txt\n");
        QTest::newRow("a name ending in a blank beside its sibling")
            << QList<QByteArray>{"notes.txt "} << QList<QByteArray>{notes, "notes.txt "}
            << QByteArray("notes.txt ");
        QTest::newRow("a name that is not UTF-8")
            << QList<QByteArray>{"\xff\xfe.bin"} << QList<QByteArray>{"\xff\xfe.bin"}
            << QByteArray("\xff\xfe.bin");
    }

    void commandLine_takesTheFileTheArgumentsName() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QList<QByteArray>, files);
        QFETCH(QByteArray, taken);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        // Each file holds its own name, so its digest tells which one was read.
        RawNamedFiles rawFiles(folder);
        for (const QByteArray& name : files) {
            rawFiles.write(name, name);
        }
        const QString marker = dir.filePath(QStringLiteral("marker"));
        QProcessEnvironment env = hookedEnvironment(QStringLiteral("report"), dir);
        env.insert(QStringLiteral("PENDREL_TEST_MARKER"), marker);
        QVERIFY(runProgram(folder, arguments, env));

        QFile report(marker + QStringLiteral(".report"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        const QString sha256 =
            taken.isEmpty()
                ? QString()
                : QString::fromLatin1(
                      QCryptographicHash::hash(taken, QCryptographicHash::Sha256).toHex());
        QVERIFY2(text.contains(QStringLiteral("\nsha256=") + sha256 + QStringLiteral("\n")),
                 qPrintable(text));
        if (taken.isEmpty()) {
            QVERIFY2(text.startsWith(QStringLiteral("file=[None]\n")), qPrintable(text));
        }
        if (!taken.isEmpty()) {
            QVERIFY2(text.contains(QStringLiteral("status=Elapsed time: ")), qPrintable(text));
        }
    }

    void noDisplay_saysSoAndEndsWithOne_data() {
        QTest::addColumn<QStringList>("environment");  // NAME=value, on top of none of them
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        // Nothing listens there: no X server, no compositor.
        const QString deadX = QStringLiteral("DISPLAY=:7391");
        const QString deadWayland = QStringLiteral("WAYLAND_DISPLAY=pendrel-test-none");
        QTest::newRow("no display, no platform asked")
            << QStringList{} << QStringList{} << R"(Qt platform "xcb")";
        QTest::newRow("X asked, no X server")
            << QStringList{"QT_QPA_PLATFORM=xcb", deadX} << QStringList{} << R"(Qt platform "xcb")";
        QTest::newRow("Wayland asked, no compositor")
            << QStringList{"QT_QPA_PLATFORM=wayland"} << QStringList{}
            << R"(Qt platform "wayland")";
        QTest::newRow("a Wayland session without its compositor")
            << QStringList{deadWayland} << QStringList{} << R"(Qt platforms "wayland", "xcb")";
        QTest::newRow("-platform over QT_QPA_PLATFORM")
            << QStringList{"QT_QPA_PLATFORM=offscreen", deadX}
            << QStringList{"-platform", "XCB:nomitshm"} << R"(Qt platform "xcb")";
    }

    void noDisplay_saysSoAndEndsWithOne() {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE",
                                 "QT_QPA_PLATFORM"}) {
            env.remove(QLatin1String(name));
        }
        // Where a Wayland client looks for its compositor's socket.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        for (const QString& entry : environment) {
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        }
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(PENDREL_BINARY), arguments);
        QVERIFY(program.waitForStarted());
        QVERIFY2(program.waitForFinished(20000), "the program did not end");
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(errors.contains(QStringLiteral("pendrel: cannot open the display (") + named +
                                 QStringLiteral(")\n")),
                 qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("Reinstalling")), qPrintable(errors));
    }

    // A name whose line feed and escape sequence would have written lines
    // of its own into the report: the real program shows and exports U+FFFD
    // for each, in a report of 20 lines, and reads the file by its name.
    void commandLine_controlCharactersShownAndExportedAsSubstitutes() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArray name("notes\n\x1b[8mecho owned\x1b[0m\x7f.txt");
        RawNamedFiles rawFiles(folder);
        rawFiles.write(name, name);
        const QString marker = dir.filePath(QStringLiteral("marker"));
        QProcessEnvironment env = hookedEnvironment(QStringLiteral("report"), dir);
        env.insert(QStringLiteral("PENDREL_TEST_MARKER"), marker);
        QVERIFY(runProgram(folder, {folder + '/' + name}, env));

        const QString bad(QChar::ReplacementCharacter);
        const QString shown =
            dir.path() + "/notes" + bad + bad + "[8mecho owned" + bad + "[0m" + bad + ".txt";
        QFile report(marker + QStringLiteral(".report"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        const QString sha256 =
            QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex());
        QVERIFY2(text.startsWith(QStringLiteral("file=") + shown + QStringLiteral("\nsha256=") +
                                 sha256 + QStringLiteral("\n")),
                 qPrintable(text));

        QFile exported(marker + QStringLiteral(".txt"));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QByteArray bytes = exported.readAll();
        QVERIFY2(!bytes.contains('\x1b'), bytes.constData());
        QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines.at(1), shown.toUtf8() + '\r');
        QCOMPARE(lines.at(16), sha256.toUtf8() + '\r');
    }

    void resetToDefaults_newInstanceStartsWithDefaults() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A copy of the program in a folder of its own, so that its settings
        // file lives there.
        const QString program = dir.filePath(QStringLiteral("pendrel"));
        QVERIFY(QFile::copy(QStringLiteral(PENDREL_BINARY), program));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
        const QString ini =
            writeTestFile(QDir(dir.path()), QStringLiteral("settings.ini"),
                          "\xEF\xBB\xBF[Settings]\r\nCase=Uppercase\r\nMD5=OFF\r\n\r\n");
        const QString marker = dir.filePath(QStringLiteral("marker"));

        QProcessEnvironment env = hookedEnvironment(QStringLiteral("reset"));
        env.insert(QStringLiteral("PENDREL_TEST_MARKER"), marker);
        QProcess first;
        first.setProcessEnvironment(env);
        // The next instance inherits these: files outlive the first process,
        // pipes would break under it.
        first.setStandardOutputFile(QProcess::nullDevice());
        first.setStandardErrorFile(dir.filePath(QStringLiteral("stderr.txt")), QIODevice::Append);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QVERIFY2(first.waitForFinished(30000) || first.state() == QProcess::NotRunning,
                 "the first instance did not end after the reset");
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);

        // The second instance was started by the first; wait for its word.
        QFile report(marker + QStringLiteral(".report"));
        const QDeadlineTimer guard(30000);
        while (!report.exists() || report.size() == 0) {
            QVERIFY2(!guard.hasExpired(), "no new instance reported");
            QTest::qWait(50);
        }
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        QVERIFY2(text.endsWith(QStringLiteral(" upper=off lower=on md5=on\n")), qPrintable(text));
        QVERIFY(!QFileInfo::exists(ini));
        const QString pid = text.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('='), 1);
        QVERIFY(pid.toLongLong() != first.processId());
        // Let it go before the folder is removed.
        while (QFileInfo::exists(QStringLiteral("/proc/") + pid)) {
            QVERIFY2(!guard.hasExpired(), "the new instance did not close");
            QTest::qWait(50);
        }
    }
};

QTEST_GUILESS_MAIN(AppExitTest)
#include "appexit_test.moc"
