// The writers of "settings.ini" and the report driven from outside, as the
// program is: tests/settings/writedriver.cpp writes the way the windows do,
// in a process of its own, which the tests run as another user.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kOtherUser = 65534;  // "nobody" on Debian: the user who writes
constexpr int kThirdUser = 1;      // "daemon": the one who plants a link

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

}  // namespace

class SettingsProcessTests : public QObject {
    Q_OBJECT

private slots:
    void linkPlantedByAnotherUser_isRefused_data();
    void linkPlantedByAnotherUser_isRefused();
};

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
#include "settings_process_tests.moc"
