// The settings file's values and writes, and the result report's text and
// export, without a window.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "app/appsettings.h"
#include "app/hashreport.h"

namespace {

// A file that can't be opened reads as an empty array, the same as an empty file, so a test that
// needs to tell the two apart must also check QFile::exists. No Text flag is set, so CR LF arrives
// untranslated.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns from this helper only: after a failed open the row is marked failed, but the
// calling test still runs on. The file is closed, and so flushed, before the caller goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A QByteArray rather than a plain literal, so that `kBom + "..."` joins the bytes; two string
// literals can't be added.
const QByteArray kBom = "\xEF\xBB\xBF";

// What the system says when it refuses to write a read-only file, as an
// error message shows it (no final full stop).
QString accessDeniedText() {
#ifdef Q_OS_WIN
    QString text = qt_error_string(ERROR_ACCESS_DENIED).trimmed();
    // Trimmed first, as a line end after the full stop would hide it from endsWith.
    while (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
#else
    return QStringLiteral("Permission denied");
#endif
}

}  // namespace

// Qt Test runs the slots in this order and calls a test once for each row of its `_data` function.
// Tests that touch the disk make their own QTemporaryDir, so none depends on what another left
// behind.
class SettingsTests : public QObject {
    Q_OBJECT

private slots:
    void readsValues_data();
    void readsValues();
    void noFile_defaultsAndNothingWritten();
    void firstChanges_writeExactBytes();
    void rewriteKeepsUnknownKeys();
    void failedWrite_keepsValueAndNamesFile();
    void deleteFile_removesIt();
    void unusableFile_defaultsAndKeptUntilAChange_data();
    void unusableFile_defaultsAndKeptUntilAChange();
    void protectedTarget_data();
    void protectedTarget();

    void report_beforeAnyFile();
    void report_withResults();
    void export_writesUtf8WithoutBomAndCrLf();
    void export_replacesExistingFile();
    void export_failureLeavesNoFile();
};

// "11111" with false is also what the defaults give, so rows expecting it show that the content
// was ignored or changes nothing.
void SettingsTests::readsValues_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("enabled");  // five flags, CRC32 MD5 SHA1 SHA256 SHA512

    QTest::newRow("empty file") << QByteArray() << false << "11111";
    QTest::newRow("all written")
        << QByteArray(
               "[Settings]\r\nCase=Uppercase\r\nCRC32=OFF\r\nMD5=OFF\r\nSHA1=OFF\r\n"
               "SHA256=OFF\r\nSHA512=OFF\r\n")
        << true << "00000";
    // Section and key names match in any case, but values don't: "uppercase" and "off" leave the
    // defaults standing.
    QTest::newRow("value case matters")
        << QByteArray("[Settings]\nCase=uppercase\nMD5=off\n") << false << "11111";
    QTest::newRow("names ignore case")
        << QByteArray("[settings]\ncase=Uppercase\nsha1=OFF\n") << true << "11011";
    QTest::newRow("empty value is on")
        << QByteArray("[Settings]\nMD5=\nSHA256=ON\n") << false << "11111";
    // Blanks are dropped around both the name and the value; SHA512 is the fifth flag, hence
    // "11110".
    QTest::newRow("blanks around =")
        << QByteArray("[Settings]\n  SHA512 =  OFF  \n") << false << "11110";
    QTest::newRow("other section")
        << QByteArray("[Other]\nCase=Uppercase\nMD5=OFF\n") << false << "11111";
    QTest::newRow("lower case chosen")
        << QByteArray("[Settings]\r\nCase=Lowercase\r\n") << false << "11111";
    QTest::newRow("bom and comments")
        << QByteArray(kBom + "; note\r\n[Settings]\r\n;CRC32=OFF\r\nCRC32=OFF\r\n") << false
        << "01111";
    QTest::newRow("binary garbage")
        << QByteArray("\x00\xff\xfe[Set\x01tings]\n=\n\x80\x81", 14) << false << "11111";
    // Keys that stand before any section header belong to no section and are ignored.
    QTest::newRow("no sections") << QByteArray("Case=Uppercase\nMD5=OFF\n") << false << "11111";
}

void SettingsTests::readsValues() {
    QFETCH(QByteArray, content);
    QFETCH(bool, upper);
    QFETCH(QString, enabled);
    QTemporaryDir dir;
    writeAll(dir.filePath("settings.ini"), content);

    const AppSettings settings(fsPath(dir.path()));
    QCOMPARE(settings.letterCase() == LetterCase::Upper, upper);
    // Flag i is compared with the Digest of value i, so the strings must follow the enum's order
    // and hold at least kDigestCount characters. In "11011" the '0' at i = 2 expects SHA1 to be
    // off.
    for (int i = 0; i < static_cast<int>(kDigestCount); ++i) {
        QCOMPARE(settings.isEnabled(static_cast<Digest>(i)), enabled.at(i) == '1');
    }
}

void SettingsTests::noFile_defaultsAndNothingWritten() {
    QTemporaryDir dir;
    const AppSettings settings(fsPath(dir.path()));
    QCOMPARE(settings.letterCase(), LetterCase::Lower);
    QVERIFY(settings.isEnabled(Digest::SHA512));
    // Making the object and asking for values must not create the file; only a change does.
    QVERIFY(!QFile::exists(dir.filePath("settings.ini")));
}

// Pins the file's exact layout: BOM, section header, one line per key, CR LF ends and a blank line
// to close the section. Only the two changed keys are written; digests left at their default get
// no line. The second store keeps the Case line of the first.
void SettingsTests::firstChanges_writeExactBytes() {
    QTemporaryDir dir;
    AppSettings settings(fsPath(dir.path()));
    settings.storeLetterCase(LetterCase::Upper);
    settings.storeEnabled(Digest::MD5, false);
    QCOMPARE(readAll(dir.filePath("settings.ini")),
             kBom + "[Settings]\r\nCase=Uppercase\r\nMD5=OFF\r\n\r\n");

    // A later run reads back what was written.
    const AppSettings again(fsPath(dir.path()));
    QCOMPARE(again.letterCase(), LetterCase::Upper);
    QVERIFY(!again.isEnabled(Digest::MD5));
}

// One changed key rewrites the whole file: sections and keys keep their order, and MD5 goes from
// OFF to ON in its own place. The LF input comes back with CR LF ends, a BOM and a closing blank
// line after each section. ON is written out although it is the default.
void SettingsTests::rewriteKeepsUnknownKeys() {
    QTemporaryDir dir;
    writeAll(dir.filePath("settings.ini"),
             "[Window]\nLeft=10\n\n[Settings]\nExtra=keep me\nMD5=OFF\n");
    AppSettings settings(fsPath(dir.path()));
    settings.storeEnabled(Digest::MD5, true);
    QCOMPARE(readAll(dir.filePath("settings.ini")),
             kBom + "[Window]\r\nLeft=10\r\n\r\n[Settings]\r\nExtra=keep me\r\nMD5=ON\r\n\r\n");
}

void SettingsTests::failedWrite_keepsValueAndNamesFile() {
    QTemporaryDir dir;
    const QString gone = dir.filePath("gone");
    AppSettings settings(fsPath(gone));  // the folder does not exist
    // Without this flag a store that threw nothing would skip the catch block and its checks
    // unnoticed.
    bool threw = false;
    try {
        settings.storeLetterCase(LetterCase::Upper);
    } catch (const std::runtime_error& e) {
        threw = true;
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("settings.ini")), e.what());
    }
    QVERIFY(threw);
    // The new choice holds in memory although it could not be saved; Lower, the default, would
    // mean it was rolled back.
    QCOMPARE(settings.letterCase(), LetterCase::Upper);
    QVERIFY(!QFile::exists(gone));
}

void SettingsTests::deleteFile_removesIt() {
    QTemporaryDir dir;
    AppSettings settings(fsPath(dir.path()));
    // A store comes first because the constructor alone creates no file to delete.
    settings.storeEnabled(Digest::CRC32, false);
    QVERIFY(QFile::exists(dir.filePath("settings.ini")));
    settings.deleteFile();
    QVERIFY(!QFile::exists(dir.filePath("settings.ini")));
    settings.deleteFile();  // a second time is harmless
}

// Something other than a small regular file at the settings path: start-up
// reads the defaults without waiting or filling memory, and leaves the path
// as it was. A change then replaces an oversized file; a pipe or a link to a
// device is never replaced.
void SettingsTests::unusableFile_defaultsAndKeptUntilAChange_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("replacedOnChange");
    QTest::newRow("oversized file") << "oversized" << true;
#ifndef Q_OS_WIN
    // Opening a pipe for reading can wait forever for a writer, and /dev/zero never ends, so a
    // plain read of the whole file would hang or use up memory.
    QTest::newRow("fifo") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "devzero" << false;
#endif
}

void SettingsTests::unusableFile_defaultsAndKeptUntilAChange() {
    QFETCH(QString, kind);
    QFETCH(bool, replacedOnChange);
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    // Valid settings come first, so a reader that took just the start of the file would give
    // Uppercase and MD5 off and fail the checks below. The padding follows a ';' as a comment.
    // These 38 bytes put the file that far above kMaxIniFileBytes.
    QByteArray oversized = "[Settings]\r\nCase=Uppercase\r\nMD5=OFF\r\n;";
    oversized.append(QByteArray(static_cast<qsizetype>(kMaxIniFileBytes), 'x'));
    if (kind == "oversized") {
        writeAll(file, oversized);
    }
#ifndef Q_OS_WIN
    if (kind == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    }
    if (kind == "devzero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    }
#endif
    // Tells by kind whether the path is untouched. Only the oversized file is read back; the pipe
    // and the link are judged by their file information, as reading them would block or never end.
    // The QFileInfo is made anew on each call, so it sees the current state.
    const auto sameAsBefore = [&] {
        const QFileInfo info(file);
        if (kind == "oversized") {
            return readAll(file) == oversized;
        }
        if (kind == "fifo") {
            return !info.isSymLink() && !info.isFile() && info.exists();
        }
        return info.isSymLink() && info.symLinkTarget() == QLatin1String("/dev/zero");
    };

    AppSettings settings(fsPath(dir.path()));
    QCOMPARE(settings.letterCase(), LetterCase::Lower);
    QVERIFY(settings.isEnabled(Digest::MD5));
    QVERIFY(sameAsBefore());

    bool threw = false;
    try {
        settings.storeEnabled(Digest::SHA1, false);
    } catch (const std::runtime_error& e) {
        threw = true;
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Cannot create file \"%1\". Not a regular file").arg(file));
    }
    // A row must either replace the file or throw, never both and never neither.
    QCOMPARE(threw, !replacedOnChange);
    if (replacedOnChange) {
        // SHA1 stands alone: Case and MD5 from the oversized file were not carried over into the
        // new one.
        QCOMPARE(readAll(file), kBom + "[Settings]\r\nSHA1=OFF\r\n\r\n");
    } else {
        QVERIFY(sameAsBefore());
    }
    // QDir::System makes the listing include pipes and devices. The single name also shows that no
    // temporary file stayed behind, whether the write succeeded or was refused.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("settings.ini")});
}

// The settings file and an exported report are saved by the same writer: a
// file made read-only is refused with the usual error and kept; a link is
// followed and stays a link.
void SettingsTests::protectedTarget_data() {
    QTest::addColumn<bool>("isSettings");
    QTest::addColumn<bool>("readOnly");  // else: the name is a link to the file
    QTest::newRow("read-only settings") << true << true;
    QTest::newRow("read-only export") << false << true;
#ifndef Q_OS_WIN
    QTest::newRow("settings through a link") << true << false;
    QTest::newRow("export through a link") << false << false;
#endif
}

void SettingsTests::protectedTarget() {
    QFETCH(bool, isSettings);
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    const QString name = dir.filePath(isSettings ? "settings.ini" : "report.txt");
    // In the read-only rows both names are the same file; in the link rows `name` is the link and
    // `real` the file it leads to.
    const QString real = readOnly ? name : dir.filePath("elsewhere.txt");
    const QByteArray old = "[Other]\r\nkeep=1\r\n";
    writeAll(real, old);
    if (readOnly) {
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::ReadGroup));
    } else {
        // The target is relative, so it counts from the link's own folder, not from the directory
        // the test runs in.
        QVERIFY(QFile::link(QStringLiteral("elsewhere.txt"), name));
    }

    // Stays empty unless something is thrown, so the link rows can compare it with QString() to
    // show that the write succeeded.
    QString error;
    try {
        if (isSettings) {
            AppSettings(fsPath(dir.path())).storeEnabled(Digest::MD5, false);
        } else {
            exportHashReport(name, QStringLiteral("report\n"));
        }
    } catch (const std::runtime_error& e) {
        error = QString::fromUtf8(e.what());
    }
    if (readOnly) {
        // The path as the system spells it (backslashes on Windows, also for
        // a name given with slashes), and the system's own reason.
        QCOMPARE(error, QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(name), accessDeniedText()));
        QCOMPARE(readAll(real), old);
        // Windows won't delete a read-only file, so write permission returns before the temporary
        // folder is removed.
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    } else {
        QCOMPARE(error, QString());
        QVERIFY(QFileInfo(name).isSymLink());
        // The new bytes are in the file behind the link. Settings are merged, so [Other] stays and
        // [Settings] is added after it, while an export replaces everything and turns "report\n"
        // into "report\r\n".
        QCOMPARE(readAll(real), isSettings ? kBom +
                                                 "[Other]\r\nkeep=1\r\n\r\n[Settings]\r\n"
                                                 "MD5=OFF\r\n\r\n"
                                           : QByteArray("report\r\n"));
    }
    // One entry is the read-only file itself; two are the link and its target. A leftover
    // temporary file would raise the count.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(),
        readOnly ? 1 : 2);
}

// Fields with no value still get their heading and an empty line, so the layout doesn't shift. The
// last block has no blank line after it.
void SettingsTests::report_beforeAnyFile() {
    HashReportFields fields;
    fields.path = QStringLiteral("[None]");
    QCOMPARE(
        buildHashReport(fields),
        QStringLiteral("File:\r\n[None]\r\n\r\nFile Size:\r\n\r\n\r\nCRC-32:\r\n\r\n\r\n"
                       "MD5:\r\n\r\n\r\nSHA-1:\r\n\r\n\r\nSHA-256:\r\n\r\n\r\nSHA-512:\r\n\r\n"));
}

void SettingsTests::report_withResults() {
    HashReportFields fields{QStringLiteral("/tmp/a b.txt"), QStringLiteral("9 bytes"), {}};
    fields.digests[digestIndex(Digest::CRC32)] = QStringLiteral("cbf43926");
    fields.digests[digestIndex(Digest::MD5)] = QStringLiteral("m");
    fields.digests[digestIndex(Digest::SHA1)] = QStringLiteral("s1");
    fields.digests[digestIndex(Digest::SHA256)] = QStringLiteral("hashsha256 isn't available!");
    const QStringList lines = buildHashReport(fields).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 21);  // 20 lines and the empty rest after the last CR LF
    QCOMPARE(lines.at(1), fields.path);
    QCOMPARE(lines.at(4), fields.size);
    QCOMPARE(lines.at(7), fields.digests[digestIndex(Digest::CRC32)]);
    QCOMPARE(lines.at(10), fields.digests[digestIndex(Digest::MD5)]);
    QCOMPARE(lines.at(13), fields.digests[digestIndex(Digest::SHA1)]);
    QCOMPARE(lines.at(16), fields.digests[digestIndex(Digest::SHA256)]);
    QCOMPARE(lines.at(18), QStringLiteral("SHA-512:"));
    QCOMPARE(lines.at(19), QString());
    QCOMPARE(lines.at(20), QString());
}

void SettingsTests::export_writesUtf8WithoutBomAndCrLf() {
    QTemporaryDir dir;
    // Only text inside the report; no such file needs to exist.
    const QString path = QString::fromUtf8("/tmp/Ünïcödé файл.bin");
    const QString report = buildHashReport({path, QStringLiteral("1,024 bytes"), {}});
    const QString target = dir.filePath(QString::fromUtf8("rapor ö.txt"));
    exportHashReport(target, report);
    const QByteArray bytes = readAll(target);
    // Starting right at "File:" rules out a BOM, which the settings file does have.
    QVERIFY(bytes.startsWith("File:\r\n"));
    QVERIFY(bytes.endsWith("SHA-512:\r\n\r\n"));
    // The report already has CR LF ends, and the export must not double them.
    QCOMPARE(bytes, report.toUtf8());
    QVERIFY(bytes.contains(path.toUtf8()));
}

void SettingsTests::export_replacesExistingFile() {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.txt");
    // Longer than the new text, so old bytes left at the end would show up in the comparison.
    writeAll(target, QByteArray(5000, 'x'));
    // A lone LF, a lone CR and a CR LF each count as one line end and become CR LF, and the
    // unended "d" gets one too: 8 characters in, 12 bytes out.
    exportHashReport(target, QStringLiteral("a\nb\rc\r\nd"));
    QCOMPARE(readAll(target), QByteArray("a\r\nb\r\nc\r\nd\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // no temporary left
}

void SettingsTests::export_failureLeavesNoFile() {
    QTemporaryDir dir;
    const QString target = dir.filePath("missing/out.txt");
    bool threw = false;
    try {
        exportHashReport(target, buildHashReport({}));
    } catch (const std::runtime_error& e) {
        threw = true;
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("out.txt")), e.what());
    }
    QVERIFY(threw);
    // Neither the "missing" folder nor a temporary file may have been created.
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Makes a main with a QCoreApplication, so no display is needed. The .moc include below it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(SettingsTests)
#include "settings_tests.moc"
