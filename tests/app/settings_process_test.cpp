// The writers of "settings.ini" and the report driven from outside, as the
// program is: support/writedriver.cpp writes the way the windows do, in a
// process of its own, which the tests run as another user, or stop or kill
// in the middle of a write.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "app/appsettings.h"
#include "app/hashreport.h"

namespace {

constexpr int kOtherUser = 65534;  // "nobody" on Debian: the user who writes
constexpr int kThirdUser = 1;      // "daemon": the one who plants a link

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList temporaryFilesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".pd*.tmp")}, QDir::Files | QDir::Hidden);
}

// The driver's command line, run as `uid` through setpriv when one is given.
void startDriver(QProcess& process, const QStringList& arguments, int uid = -1,
                 const QString& driver = QStringLiteral(PENDREL_WRITE_DRIVER)) {
    if (uid < 0) {
        process.start(driver, arguments);
    } else {
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=%1").arg(uid),
                                  QStringLiteral("--regid=%1").arg(uid),
                                  QStringLiteral("--clear-groups"), driver} +
                          arguments);
    }
}

// Runs the driver to its end; its error text, or "" when it succeeded.
QString runDriver(const QStringList& arguments, int uid = -1,
                  const QString& driver = QStringLiteral(PENDREL_WRITE_DRIVER)) {
    QProcess process;
    startDriver(process, arguments, uid, driver);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("the driver did not finish");
    }
    const QString error = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return error.isEmpty() ? QStringLiteral("failed without a message") : error;
    }
    return QString();
}

// A driver stopped in the middle of its write: its temporary file is
// written, not yet renamed over the target.
class PausedWriter {
public:
    PausedWriter(const QTemporaryDir& dir, const QStringList& arguments)
        : pause_(dir.filePath(QStringLiteral("paused-mark"))) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PENDREL_TEST_PAUSE_FILE"), pause_);
        process_.setProcessEnvironment(env);
        startDriver(process_, arguments);
    }
    ~PausedWriter() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
        QFile::remove(pause_);
    }
    bool reached() {
        for (int wait = 0; wait < 3000 && !QFile::exists(pause_); ++wait) {
            if (process_.state() == QProcess::NotRunning) {
                return false;
            }
            QTest::qWait(10);
        }
        return QFile::exists(pause_);
    }
    void kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished();
    }
    // Lets it finish; its error text, or "" when it succeeded.
    QString resume() {
        QFile::remove(pause_);
        process_.waitForFinished(30000);
        if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0) {
            return QString::fromUtf8(process_.readAllStandardError()) + QStringLiteral(" (failed)");
        }
        return QString();
    }

private:
    QString pause_;
    QProcess process_;
};

}  // namespace

class SettingsProcessTests : public QObject {
    Q_OBJECT

private slots:
    void killedWriter_leftoverGoesAtTheNextStartOrWrite_data();
    void killedWriter_leftoverGoesAtTheNextStartOrWrite();
    void runningWriter_itsTemporaryFileIsKept();
    void linkPlantedByAnotherUser_isRefused_data();
    void linkPlantedByAnotherUser_isRefused();
};

void SettingsProcessTests::killedWriter_leftoverGoesAtTheNextStartOrWrite_data() {
    QTest::addColumn<QString>("next");
    QTest::newRow("next start") << "start";
    QTest::newRow("next settings change") << "change";
    QTest::newRow("next export into the folder") << "export";
}

// A settings change killed after its temporary file was written, before the
// rename: settings.ini is whole (the old one), and the leftover goes as soon
// as a later run starts or writes into that folder.
void SettingsProcessTests::killedWriter_leftoverGoesAtTheNextStartOrWrite() {
    QFETCH(QString, next);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    QCOMPARE(runDriver({"settings", dir.path(), "MD5", "OFF"}), QString());
    const QByteArray before = readAll(ini);
    {
        PausedWriter writer(dir, {"settings", dir.path(), "Case", "Uppercase"});
        QVERIFY(writer.reached());
        writer.kill();
    }
    QCOMPARE(temporaryFilesIn(dir.path()).size(), 1);
    QCOMPARE(readAll(ini), before);

    if (next == QLatin1String("start")) {
        const AppSettings settings(fsPath(dir.path()));
        QVERIFY(!settings.isEnabled(Digest::MD5));
    } else if (next == QLatin1String("change")) {
        QCOMPARE(runDriver({"settings", dir.path(), "SHA1", "OFF"}), QString());
    } else {
        exportHashReport(dir.filePath(QStringLiteral("report.txt")), QStringLiteral("report"));
    }
    QCOMPARE(temporaryFilesIn(dir.path()), QStringList());
}

// While one run is in the middle of its write, another one starts and
// writes in the same folder: the first one's temporary file is left alone,
// and its write completes.
void SettingsProcessTests::runningWriter_itsTemporaryFileIsKept() {
    QTemporaryDir dir;
    PausedWriter writer(dir, {"export", dir.filePath(QStringLiteral("report.txt"))});
    QVERIFY(writer.reached());
    const QStringList writing = temporaryFilesIn(dir.path());
    QCOMPARE(writing.size(), 1);

    { const AppSettings starting(fsPath(dir.path())); }
    QCOMPARE(runDriver({"settings", dir.path(), "MD5", "OFF"}), QString());
    QCOMPARE(temporaryFilesIn(dir.path()), writing);

    QCOMPARE(writer.resume(), QString());
    QVERIFY(readAll(dir.filePath(QStringLiteral("report.txt"))).startsWith("File:\r\n[None]\r\n"));
    QCOMPARE(temporaryFilesIn(dir.path()), QStringList());
}

void SettingsProcessTests::linkPlantedByAnotherUser_isRefused_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("export") << "export";
    QTest::newRow("settings.ini") << "settings";
}

// As reported: in a folder like /tmp (sticky, world-writable, root's), user
// B plants a link to user A's ~/.bashrc under the name A then writes: the
// report A exports, or the settings of a copy of the program kept there.
// A is refused with the file and the reason; the link and .bashrc stay.
void SettingsProcessTests::linkPlantedByAnotherUser_isRefused() {
    QFETCH(QString, what);
    if (::geteuid() != 0) {
        QSKIP("needs two other users; only root can run the writer and plant a link as them");
    }
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    QCOMPARE(::chmod(base.constData(), 0755), 0);
    // The driver where both users can run it (the build tree may be private).
    const QString driver = dir.filePath(QStringLiteral("writedriver"));
    QVERIFY(QFile::copy(QStringLiteral(PENDREL_WRITE_DRIVER), driver));

    const QString home = dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    const QString bashrc = home + QStringLiteral("/.bashrc");
    QFile rc(bashrc);
    QVERIFY(rc.open(QIODevice::WriteOnly));
    rc.write("alias ls='ls -F'\n");
    rc.close();
    QCOMPARE(::chown(QFile::encodeName(home).constData(), kOtherUser, kOtherUser), 0);
    QCOMPARE(::chown(QFile::encodeName(bashrc).constData(), kOtherUser, kOtherUser), 0);

    const QString shared = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(shared));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString name = what == QLatin1String("export") ? QStringLiteral("report.txt")
                                                         : QStringLiteral("settings.ini");
    const QString link = shared + QLatin1Char('/') + name;
    QProcess planter;
    planter.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=%1").arg(kThirdUser),
                   QStringLiteral("--regid=%1").arg(kThirdUser), QStringLiteral("--clear-groups"),
                   QStringLiteral("ln"), QStringLiteral("-s"), bashrc, link});
    QVERIFY(planter.waitForFinished(10000));
    QCOMPARE(planter.exitCode(), 0);

    const QStringList arguments = what == QLatin1String("export")
                                      ? QStringList{"export", link}
                                      : QStringList{"settings", shared, "Case", "Uppercase"};
    QCOMPARE(runDriver(arguments, kOtherUser, driver),
             QStringLiteral("Cannot create file \"%1\". Permission denied").arg(link));
    QCOMPARE(readAll(bashrc), QByteArray("alias ls='ls -F'\n"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), bashrc);
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{name});
}

QTEST_GUILESS_MAIN(SettingsProcessTests)
#include "settings_process_test.moc"
