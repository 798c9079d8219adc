// The settings store's own rules (its keys and values, when it writes) and the
// result report's text and export, without a window. How the file is read and
// written safely is the INI reader's and writer's (tests/platform).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <stdexcept>

#include "app/appsettings.h"
#include "app/hashreport.h"

namespace {

// Gives an empty array both for an empty file and for one that can't be opened, so comparing with
// non-empty expected bytes also fails when the file is missing. It opens without the Text flag, so
// CR LF reaches the comparisons unchanged.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Has to return void, since QVERIFY leaves its function with a bare return. A failed open
// therefore ends this helper alone, with the running test already marked as failed. The file is
// closed on return, so a store built afterwards reads the full content.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// UTF-8 byte order mark. The settings tests expect it at the front of each file the store writes,
// while their input files go without it, so both forms have to be readable.
const QByteArray kBom = "\xEF\xBB\xBF";

}  // namespace

// Each test makes its own QTemporaryDir, so no settings file or report carries over from one test
// to the next and their order doesn't matter.
class SettingsTests : public QObject {
    Q_OBJECT

private slots:
    void readsValues_data();
    void readsValues();
    void noFile_defaultsAndNothingWritten();
    void firstChanges_writeExactBytes();
    void rewriteKeepsUnknownKeys();
    void twoWindows_keepEachOthersChanges();
    void failedWrite_keepsValueAndNamesFile();
    void deleteFile_removesIt_data();
    void deleteFile_removesIt();

    void report_beforeAnyFile();
    void report_withResults();
    void export_writesUtf8WithoutBomAndCrLf();
    void export_replacesExistingFile();
    void export_failureLeavesNoFile();
};

// How the store reads its values; how the file's lines are read is the INI
// reader's (tests/platform).
void SettingsTests::readsValues_data() {
    // In each row, the flag at position i belongs to the digest whose enum value is i, because
    // readsValues() casts the index to Digest. A new digest needs a further flag in every row.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("enabled");  // five flags, CRC32 MD5 SHA1 SHA256 SHA512

    QTest::newRow("empty file") << QByteArray() << false << "11111";
    QTest::newRow("all written")
        << QByteArray(
               "[Settings]\r\nCase=Uppercase\r\nCRC32=OFF\r\nMD5=OFF\r\nSHA1=OFF\r\n"
               "SHA256=OFF\r\nSHA512=OFF\r\n")
        << true << "00000";
    // Each key switches its own digest.
    QTest::newRow("CRC32 off") << QByteArray("[Settings]\r\nCRC32=OFF\r\n") << false << "01111";
    QTest::newRow("MD5 off") << QByteArray("[Settings]\r\nMD5=OFF\r\n") << false << "10111";
    QTest::newRow("SHA1 off") << QByteArray("[Settings]\r\nSHA1=OFF\r\n") << false << "11011";
    QTest::newRow("SHA256 off") << QByteArray("[Settings]\r\nSHA256=OFF\r\n") << false << "11101";
    QTest::newRow("SHA512 off") << QByteArray("[Settings]\r\nSHA512=OFF\r\n") << false << "11110";
    // Exactly "Uppercase" and exactly "OFF"; anything else is the default.
    QTest::newRow("value case matters")
        << QByteArray("[Settings]\nCase=uppercase\nMD5=off\n") << false << "11111";
    QTest::newRow("empty value is on")
        << QByteArray("[Settings]\nMD5=\nSHA256=ON\n") << false << "11111";
    QTest::newRow("lower case chosen")
        << QByteArray("[Settings]\r\nCase=Lowercase\r\n") << false << "11111";
}

void SettingsTests::readsValues() {
    QFETCH(QByteArray, content);
    QFETCH(bool, upper);
    QFETCH(QString, enabled);
    QTemporaryDir dir;
    writeAll(dir.filePath("settings.ini"), content);

    // The file has to be there before this line: the store takes its values from it when
    // constructed.
    const AppSettings settings(fsPath(dir.path()));
    QCOMPARE(settings.letterCase() == LetterCase::Upper, upper);
    for (int i = 0; i < static_cast<int>(kDigestCount); ++i) {
        // For the row "MD5 off" the string is "10111": at(1) is '0', so the digest with value 1
        // must be disabled and the other four enabled.
        QCOMPARE(settings.isEnabled(static_cast<Digest>(i)), enabled.at(i) == '1');
    }
}

void SettingsTests::noFile_defaultsAndNothingWritten() {
    QTemporaryDir dir;
    const AppSettings settings(fsPath(dir.path()));
    QCOMPARE(settings.letterCase(), LetterCase::Lower);
    QVERIFY(settings.isEnabled(Digest::SHA512));
    QVERIFY(!QFile::exists(dir.filePath("settings.ini")));
}

void SettingsTests::firstChanges_writeExactBytes() {
    QTemporaryDir dir;
    AppSettings settings(fsPath(dir.path()));
    // Each store call writes the file at once. Only the two changed keys appear in the expected
    // bytes; digests still at their default are not written out.
    settings.storeLetterCase(LetterCase::Upper);
    settings.storeEnabled(Digest::MD5, false);
    QCOMPARE(readAll(dir.filePath("settings.ini")),
             kBom + "[Settings]\r\nCase=Uppercase\r\nMD5=OFF\r\n\r\n");

    // A later run reads back what was written.
    const AppSettings again(fsPath(dir.path()));
    QCOMPARE(again.letterCase(), LetterCase::Upper);
    QVERIFY(!again.isEnabled(Digest::MD5));
}

void SettingsTests::rewriteKeepsUnknownKeys() {
    QTemporaryDir dir;
    // The input has bare LF and no mark, the result CR LF and the mark, so the whole file is
    // rewritten. MD5 changes in place after Extra, and it is written as ON, not dropped, although
    // ON is the default.
    writeAll(dir.filePath("settings.ini"),
             "[Window]\nLeft=10\n\n[Settings]\nExtra=keep me\nMD5=OFF\n");
    AppSettings settings(fsPath(dir.path()));
    settings.storeEnabled(Digest::MD5, true);
    QCOMPARE(readAll(dir.filePath("settings.ini")),
             kBom + "[Window]\r\nLeft=10\r\n\r\n[Settings]\r\nExtra=keep me\r\nMD5=ON\r\n\r\n");
}

// Two windows of the program, each with the store it read at its start:
// each change is written over the file as it is at that moment.
void SettingsTests::twoWindows_keepEachOthersChanges() {
    QTemporaryDir dir;
    AppSettings windowA(fsPath(dir.path()));
    // Both stores must exist before the first change. windowB still holds the default letter case
    // when it writes MD5, so Case=Uppercase survives only because a change writes its own key and
    // not everything the store has in memory.
    AppSettings windowB(fsPath(dir.path()));
    windowA.storeLetterCase(LetterCase::Upper);
    windowB.storeEnabled(Digest::MD5, false);
    QCOMPARE(readAll(dir.filePath("settings.ini")),
             kBom + "[Settings]\r\nCase=Uppercase\r\nMD5=OFF\r\n\r\n");

    // What another program or a hand added meanwhile stays too.
    QFile file(dir.filePath("settings.ini"));
    QVERIFY(file.open(QIODevice::Append));
    file.write("[Window]\r\nLeft=10\r\n");
    file.close();
    // The new key has to go to the end of [Settings], ahead of the blank line, and not to the end
    // of the file, where it would fall under [Window].
    windowA.storeEnabled(Digest::SHA1, false);
    QCOMPARE(readAll(dir.filePath("settings.ini")),
             kBom +
                 "[Settings]\r\nCase=Uppercase\r\nMD5=OFF\r\nSHA1=OFF\r\n\r\n"
                 "[Window]\r\nLeft=10\r\n\r\n");
}

void SettingsTests::failedWrite_keepsValueAndNamesFile() {
    QTemporaryDir dir;
    const QString gone = dir.filePath("gone");
    // Constructed outside the try block: a missing folder is no error at the start, only when a
    // change has to be written.
    AppSettings settings(fsPath(gone));  // the folder does not exist
    bool threw = false;
    try {
        settings.storeLetterCase(LetterCase::Upper);
    } catch (const std::runtime_error& e) {
        threw = true;
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("settings.ini")), e.what());
    }
    QVERIFY(threw);
    // The value is kept in memory although the write threw, so the choice still holds for the
    // running program.
    QCOMPARE(settings.letterCase(), LetterCase::Upper);
    QVERIFY(!QFile::exists(gone));
}

void SettingsTests::deleteFile_removesIt_data() {
    QTest::addColumn<QString>("below");
    QTest::newRow("folder") << QString();
    // Past MAX_PATH on Windows.
    QTest::newRow("deep folder") << QString(100, 'a') + '/' + QString(100, 'b') + '/' +
                                        QString(100, 'c');
}

void SettingsTests::deleteFile_removesIt() {
    QFETCH(QString, below);
    QTemporaryDir dir;
    const QString folder = below.isEmpty() ? dir.path() : dir.filePath(below);
    QVERIFY(QDir().mkpath(folder));
    AppSettings settings(fsPath(folder));
    // A change is needed to get a file at all, since constructing the store writes none.
    settings.storeEnabled(Digest::CRC32, false);
    QVERIFY(QFile::exists(folder + "/settings.ini"));
    settings.deleteFile();
    QVERIFY(!QFile::exists(folder + "/settings.ini"));
    settings.deleteFile();  // a second time is harmless
}

void SettingsTests::report_beforeAnyFile() {
    HashReportFields fields;
    fields.path = QStringLiteral("[None]");
    // An empty field keeps its label and its empty value line. A blank line separates the
    // sections, but none follows the last one.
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
    // Seven sections of label, value and blank line, less the blank after the last, make 7 * 3 - 1
    // = 20 lines. The value of section n, counted from 0, is thus at 3n + 1: SHA-1 is section 4,
    // at 13.
    QCOMPARE(lines.size(), 21);  // 20 lines and the empty rest after the last CR LF
    QCOMPARE(lines.at(1), fields.path);
    QCOMPARE(lines.at(4), fields.size);
    QCOMPARE(lines.at(7), fields.digests[digestIndex(Digest::CRC32)]);
    QCOMPARE(lines.at(10), fields.digests[digestIndex(Digest::MD5)]);
    QCOMPARE(lines.at(13), fields.digests[digestIndex(Digest::SHA1)]);
    QCOMPARE(lines.at(16), fields.digests[digestIndex(Digest::SHA256)]);
    // The SHA-512 field was left unset, so its label is followed by an empty value at 19.
    QCOMPARE(lines.at(18), QStringLiteral("SHA-512:"));
    QCOMPARE(lines.at(19), QString());
    QCOMPARE(lines.at(20), QString());
}

void SettingsTests::export_writesUtf8WithoutBomAndCrLf() {
    QTemporaryDir dir;
    const QString path = QString::fromUtf8("/tmp/Ünïcödé файл.bin");
    const QString report = buildHashReport({path, QStringLiteral("1,024 bytes"), {}});
    const QString target = dir.filePath(QString::fromUtf8("rapor ö.txt"));
    exportHashReport(target, report);
    const QByteArray bytes = readAll(target);
    // Starting right with "File:" shows that, unlike settings.ini, the report gets no byte order
    // mark.
    QVERIFY(bytes.startsWith("File:\r\n"));
    QVERIFY(bytes.endsWith("SHA-512:\r\n\r\n"));
    // Line ends that are already CR LF must pass through as they are, neither doubled nor followed
    // by an extra one at the end.
    QCOMPARE(bytes, report.toUtf8());
    QVERIFY(bytes.contains(path.toUtf8()));
}

void SettingsTests::export_replacesExistingFile() {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.txt");
    // Longer than the new text, so any old bytes left behind it would show up in the comparison.
    writeAll(target, QByteArray(5000, 'x'));
    exportHashReport(target, QStringLiteral("a\nb\rc\r\nd"));
    // A lone LF, a lone CR and a CR LF each become one CR LF, and the last line, which came
    // without an end, gets one.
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
    // The export must not create the missing folder either.
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

QTEST_GUILESS_MAIN(SettingsTests)
#include "settings_test.moc"
