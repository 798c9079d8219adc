// The plain pieces the main window is made of: command-line joining, file
// names as shown, size and elapsed-time text, and the fields that force a
// letter case.
#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include "app/casefields.h"
#include "app/commandline.h"
#include "app/filename.h"
#include "app/sizetext.h"
#include "engine/hashjob.h"
#include "tests/fixtures/testfiles.h"

namespace {

// The tables give arguments and names as bytes: the system's own on POSIX,
// UTF-8 for the UTF-16 that Windows hands over.
CommandLineArguments nativeArguments(const QList<QByteArray>& arguments) {
    // Keeps number and order of the arguments, so an empty one stays an empty element and still
    // earns its blank when joined.
    CommandLineArguments native;
    for (const QByteArray& argument : arguments) {
#ifdef _WIN32
        // On Windows wchar_t holds a UTF-16 unit, so a four-byte UTF-8 character in a table
        // becomes a surrogate pair.
        native.push_back(QString::fromUtf8(argument).toStdWString());
#else
        // The bytes are copied undecoded, so a name such as "\xff\xfe.bin" reaches the code under
        // test unchanged.
        native.push_back(argument.toStdString());
#endif
    }
    return native;
}

// The way back from nativeArguments, so that results compare as bytes with the tables. It also
// takes a path's native() string, which has the same string type on each system.
QByteArray bytesOf(const CommandLineArgument& text) {
#ifdef _WIN32
    return QString::fromStdWString(text).toUtf8();
#else
    return QByteArray::fromStdString(text);
#endif
}

}  // namespace

namespace {

// The size and elapsed-time tables share these four locales, so both formats are tried against the
// same foreign digits, separators and minus sign.
const QLocale kArabicEgypt(QLocale::Arabic, QLocale::Egypt);
const QLocale kPersianIran(QLocale::Persian, QLocale::Iran);
const QLocale kBengaliBangladesh(QLocale::Bengali, QLocale::Bangladesh);
const QLocale kSwedish(QLocale::Swedish, QLocale::Sweden);

}  // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data"; the caseEdit
// and caseMemo slots have no table and run once. Some slots bear the name of the free function
// they test and hide it inside the class, hence the "::" in those calls.
class AppPartsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every row. sizeText and elapsedText change the default locale of the whole
    // process, and without this reset the last one set would leak into later tests.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // "joined" is the plain join with one blank between arguments; "trimmed" is that text without
    // the control characters and blanks at its two ends.
    void joinCommandLine_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("joined");
        QTest::addColumn<QByteArray>("trimmed");
        using Args = QList<QByteArray>;
        QTest::newRow("none") << Args{} << QByteArray() << QByteArray();
        QTest::newRow("one") << Args{"/tmp/a.txt"} << QByteArray("/tmp/a.txt")
                             << QByteArray("/tmp/a.txt");
        QTest::newRow("single blanks")
            << Args{"/tmp/my", "file.txt"} << QByteArray("/tmp/my file.txt")
            << QByteArray("/tmp/my file.txt");
        // "/tmp/my", blank, nothing, blank, "file": the empty argument adds no text but keeps both
        // of its separators.
        QTest::newRow("empty argument gives two blanks")
            << Args{"/tmp/my", "", "file"} << QByteArray("/tmp/my  file")
            << QByteArray("/tmp/my  file");
        // The join puts a blank after the line feed and another before " \x1f". All of these are
        // at or below 0x20, so trimming from both ends stops only at "/x".
        QTest::newRow("control characters and blanks trimmed")
            << Args{"\t\r\n", "/x", " \x1f"} << QByteArray("\t\r\n /x  \x1f") << QByteArray("/x");
        QTest::newRow("inner ones kept")
            << Args{"a\tb", "c"} << QByteArray("a\tb c") << QByteArray("a\tb c");
        QTest::newRow("non-ASCII kept")
            << Args{"/tmp/\xc3\xa4 \xc3\xb6"} << QByteArray("/tmp/\xc3\xa4 \xc3\xb6")
            << QByteArray("/tmp/\xc3\xa4 \xc3\xb6");
#ifdef _WIN32
        // Only the leading blank goes. QString::trimmed would also strip U+00A0 and U+0085, since
        // QChar counts them as spaces, and would fail this row.
        QTest::newRow("units above U+0020 are no blanks (no-break space, next line)")
            << Args{" \xc2\xa0x\xc2\xa0", "\xc2\x85"} << QByteArray(" \xc2\xa0x\xc2\xa0 \xc2\x85")
            << QByteArray("\xc2\xa0x\xc2\xa0 \xc2\x85");
#else
        // Where char is signed, 0xa0 and 0x85 are negative, and a plain comparison with ' ' would
        // take them for control characters and trim them.
        QTest::newRow("bytes above 0x7f are no blanks")
            << Args{" \xa0x\xa0", "\x85"} << QByteArray(" \xa0x\xa0 \x85")
            << QByteArray("\xa0x\xa0 \x85");
#endif
    }

    void joinCommandLine() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, joined);
        QFETCH(QByteArray, trimmed);
        // Both checks use this one text, so a failure tells whether joining or trimming went
        // wrong.
        const CommandLineArgument text = joinCommandLineArguments(nativeArguments(arguments));
        QCOMPARE(bytesOf(text), joined);
        QCOMPARE(bytesOf(trimCommandLineText(text)), trimmed);
    }

    // Which file the command line names, with files that trimming or
    // decoding would mistake for one another.
    void commandLineFile_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");  // "%D" is the folder
        // Names to create in the folder before the call; each file's content is its own name.
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QByteArray>("taken");  // "" for none
        using Names = QList<QByteArray>;
#ifdef _WIN32
        // Windows names can't end in a blank or a line feed; they are UTF-16.
        QTest::newRow("an unquoted name with a blank")
            << Names{"%D/my", "notes.txt"} << Names{"my notes.txt"} << QByteArray("my notes.txt");
        // The two arguments are halves of one file name, and the blank between them comes from the
        // join.
        QTest::newRow("accents and a character outside the BMP")
            << Names{"%D/\xc3\xa9t\xc3\xa9", "\xf0\x9f\x93\x84.txt"}
            << Names{"\xc3\xa9t\xc3\xa9 \xf0\x9f\x93\x84.txt"}
            << QByteArray("\xc3\xa9t\xc3\xa9 \xf0\x9f\x93\x84.txt");
        // Win32 finds "sample.bin " as "sample.bin": the name is taken without
        // the blank that an empty last argument leaves.
        QTest::newRow("an empty last argument")
            << Names{"%D/sample.bin", ""} << Names{"sample.bin"} << QByteArray("sample.bin");
        QTest::newRow("a quoted name ending in blanks")
            << Names{"%D/sample.bin  "} << Names{"sample.bin"} << QByteArray("sample.bin");
        // Win32 drops trailing dots the same way.
        QTest::newRow("a name ending in a dot")
            << Names{"%D/plain.txt."} << Names{"plain.txt"} << QByteArray("plain.txt");
        // The line ends in "plain.txt. . ": a dot, a blank, a dot and a blank, which all have to
        // go, in whatever order they are mixed.
        QTest::newRow("a name ending in dots and blanks")
            << Names{"%D/plain.txt.", ".", ""} << Names{"plain.txt"} << QByteArray("plain.txt");
        // Joined, this is "a. .b ..txt..": only the last two dots are dropped, while those before
        // "txt" and around the inner blank stay.
        QTest::newRow("dots and blanks inside kept")
            << Names{"%D/a. .b", "..txt.."} << Names{"a. .b ..txt"} << QByteArray("a. .b ..txt");
#else
        // Both files exist, so the text has to be tried as it stands before it is trimmed;
        // trimming first would pick "notes.txt".
        QTest::newRow("a name ending in a line feed beside its sibling")
            << Names{"%D/notes.txt\n"} << Names{"notes.txt", "notes.txt\n"}
            << QByteArray("notes.txt\n");
        QTest::newRow("a name ending in a blank beside its sibling")
            << Names{"%D/notes.txt "} << Names{"notes.txt", "notes.txt "}
            << QByteArray("notes.txt ");
#endif
        // Here only the trimmed name exists, so the exact text finds nothing and the trimmed one
        // is the fallback.
        QTest::newRow("no name with the line feed: the trimmed text")
            << Names{"%D/notes.txt\n"} << Names{"notes.txt"} << QByteArray("notes.txt");
        QTest::newRow("no name with the blanks around: the trimmed text")
            << Names{"\t", "%D/notes.txt", "\x01"} << Names{"notes.txt"} << QByteArray("notes.txt");
#ifndef _WIN32
        // Decoding turns each of the two bad bytes into U+FFFD, whose UTF-8 form is ef bf bd. That
        // is just the second file's name, so a path that went through QString would open the wrong
        // file.
        QTest::newRow("a name that is not UTF-8")
            << Names{"%D/\xff\xfe.bin"} << Names{"\xff\xfe.bin", "\xef\xbf\xbd\xef\xbf\xbd.bin"}
            << QByteArray("\xff\xfe.bin");
        // The exact text has a blank too many and names nothing. Trimming must stop after that
        // blank: if it took 0xa0 as well, it would arrive at "notes", which also exists.
        QTest::newRow("a name ending in a byte above 0x7f, then a blank")
            << Names{"%D/notes\xa0 "} << Names{"notes", "notes\xa0"} << QByteArray("notes\xa0");
#endif
        // The arguments are read as one name, not one by one, so an existing file in the last
        // argument isn't picked out.
        QTest::newRow("the whole line names no file")
            << Names{"-style", "fusion", "%D/notes.txt"} << Names{"notes.txt"} << QByteArray();
        // The path exists but is a folder, and only a file may be taken.
        QTest::newRow("a folder") << Names{"%D/sub"} << Names{"sub/notes.txt"} << QByteArray();
    }

    void commandLineFile() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QList<QByteArray>, files);
        QFETCH(QByteArray, taken);
        const QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = QFile::encodeName(dir.path());
        // Declared after the temporary folder, so it is destroyed first, while the folder still
        // exists.
        RawNamedFiles rawFiles(folder);
        for (const QByteArray& name : files) {
            rawFiles.write(name, name);
        }
        // The folder is known only at run time, so it is filled in here. QFETCH made a copy, and
        // the table's row keeps its "%D".
        for (QByteArray& argument : arguments) {
            argument.replace("%D", folder);
        }
        const std::optional<std::filesystem::path> file =
            ::commandLineFile(nativeArguments(arguments));
        // An empty "taken" stands for no file, so presence is compared first and the path is read
        // only when there is one.
        QCOMPARE(file.has_value(), !taken.isEmpty());
        if (file) {
            // Compares the path as spelled, "/" included: a result made absolute, resolved or
            // given other separators would fail even if it named the same file.
            QCOMPARE(bytesOf(file->native()), folder + '/' + taken);
        }
    }

    // On POSIX a "\" is part of a name and is shown as it is; on Windows
    // every "/" that a dialog or a URL gave is shown as "\".
    void displayFileName_data() {
        QTest::addColumn<QByteArray>("name");  // as in commandLineFile's table
        QTest::addColumn<QString>("shown");
#ifdef _WIN32
        QTest::newRow("forward slashes")
            << QByteArray("C:/Users/me/notes.txt") << QStringLiteral("C:\\Users\\me\\notes.txt");
        // The two leading backslashes of a share must survive, neither doubled nor merged.
        QTest::newRow("mixed, on a share") << QByteArray("\\\\server/share\\a/b.txt")
                                           << QStringLiteral("\\\\server\\share\\a\\b.txt");
        QTest::newRow("a character outside the BMP")
            << QByteArray("C:/\xf0\x9f\x93\x84.txt")
            << QString::fromUtf8("C:\\\xf0\x9f\x93\x84.txt");
#else
        QTest::newRow("a backslash is part of the name")
            << QByteArray("/tmp/a\\b.txt") << QStringLiteral("/tmp/a\\b.txt");
        // The byte can't be decoded, so one U+FFFD stands in for it, in the shown text only.
        QTest::newRow("a byte that is not UTF-8")
            << QByteArray("/tmp/\xff.bin") << QString::fromUtf8("/tmp/\xef\xbf\xbd.bin");
#endif
        // Control characters (C0, DEL, C1) show as U+FFFD, so that no name
        // breaks the field or the report into lines or sends a terminal
        // escape; the characters just outside those ranges stay.
#ifdef _WIN32
        const QByteArray folder("C:/x/");
        const QString shownFolder = QStringLiteral("C:\\x\\");
#else
        const QByteArray folder("/x/");
        const QString shownFolder = QStringLiteral("/x/");
#endif
        const QString bad(QChar::ReplacementCharacter);
        // Only the escape character itself is replaced; "[8m" stays as plain text, since without
        // its lead byte it has no effect on a terminal.
        QTest::newRow("a line feed and an escape sequence")
            << folder + "a\nb\x1b[8m.txt" << shownFolder + "a" + bad + "b" + bad + "[8m.txt";
        // Three controls give three replacement characters, not one for the run. U+001F is the
        // last of C0; the blank right after it and the tilde right before DEL stay.
        QTest::newRow("tab, carriage return, U+001F; blank and tilde kept")
            << folder + "\t\r\x1f ~" << shownFolder + bad + bad + bad + " ~";
        // In UTF-8 each C1 character takes two bytes, yet each gives one U+FFFD: five controls,
        // five marks. The replacement thus works on characters, not bytes. U+00A0 is the first one
        // past the range.
        QTest::newRow("DEL and C1 (U+0080, next line, CSI, U+009F); no-break space kept")
            << folder + "\x7f\xc2\x80\xc2\x85\xc2\x9b\xc2\x9f\xc2\xa0"
            << shownFolder + bad + bad + bad + bad + bad + QChar(0xa0);
    }

    void displayFileName() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QCOMPARE(::displayFileName(nativeArguments({name}).front()), shown);
    }

    void sizeText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("0") << english << qint64(0) << "0";
        QTest::newRow("999") << english << qint64(999) << "999";
        QTest::newRow("1,000") << english << qint64(1000) << "1,000";
        QTest::newRow("1,234,567") << english << qint64(1234567) << "1,234,567";
        // The value doesn't fit in 32 bits: cut down to them, 5,000,000,000 would read
        // 705,032,704.
        QTest::newRow("over 4 GiB") << english << qint64(5000000000) << "5,000,000,000";
        QTest::newRow("-1") << english << qint64(-1) << "-1";
        QTest::newRow("German grouping") << german << qint64(1234567) << "1.234.567";
        // QLocale::c() omits group separators by default, so taking its number text as it comes
        // would give "1234567".
        QTest::newRow("C locale still grouped") << QLocale::c() << qint64(1234567) << "1,234,567";
        // Locales that write numbers in another script or with another minus
        // sign: ASCII digits and minus, the locale's grouping separator.
        const std::pair<QLocale, QStringList> millions[] = {
            {kArabicEgypt, {"1", "234", "567"}},
            {kPersianIran, {"1", "234", "567"}},
            {kBengaliBangladesh, {"12", "34", "567"}},  // the locale's own grouping
            {kSwedish, {"1", "234", "567"}},
        };
        // The digit groups are spelled out, but the separator is asked of the locale, so the rows
        // don't depend on which character its data holds.
        for (const auto& [locale, million] : millions) {
            const QString name = locale.name();
            QTest::addRow("%s grouping", qPrintable(name))
                << locale << qint64(1234567) << million.join(locale.groupSeparator());
            // Swedish writes its minus as U+2212; the text must hold the ASCII "-" all the same.
            QTest::addRow("%s -1", qPrintable(name)) << locale << qint64(-1) << "-1";
            QTest::addRow("%s 0", qPrintable(name)) << locale << qint64(0) << "0";
            QTest::addRow("%s 9876", qPrintable(name))
                << locale << qint64(9876) << QStringList{"9", "876"}.join(locale.groupSeparator());
        }
    }

    void sizeText() {
        QFETCH(QLocale, locale);
        QFETCH(qint64, size);
        QFETCH(QString, text);
        // formatFileSize is given no locale, so the default has to be set before the call;
        // cleanup() puts it back.
        QLocale::setDefault(locale);
        QCOMPARE(formatFileSize(size), text);
    }

    void elapsedText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<quint32>("milliseconds");
        QTest::addColumn<QString>("text");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("0") << english << 0u << "0.000";
        QTest::newRow("1234 ms") << english << 1234u << "1.234";
        // The fraction has three digits, padded with zeros: 7 ms is "0.007", not "0.7".
        QTest::newRow("7 ms") << english << 7u << "0.007";
        // 1234567 ms are 1234 whole seconds and 567 ms. The seconds are neither grouped nor turned
        // into minutes.
        QTest::newRow("no grouping") << english << 1234567u << "1234.567";
        QTest::newRow("German decimal comma")
            << QLocale(QLocale::German, QLocale::Germany) << 1234u << "1,234";
        // Joining "1234" and "567" with the locale's decimal point gives the expected text: ASCII
        // digits, and only the point taken from the locale.
        for (const QLocale& locale : {kArabicEgypt, kPersianIran, kBengaliBangladesh, kSwedish}) {
            QTest::addRow("%s", qPrintable(locale.name()))
                << locale << 1234567u << QStringList{"1234", "567"}.join(locale.decimalPoint());
        }
    }

    void elapsedText() {
        QFETCH(QLocale, locale);
        QFETCH(quint32, milliseconds);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        QCOMPARE(formatElapsedSeconds(milliseconds), text);
    }

    void toLetterCase_data() {
        // The enum travels through the table as an int and is cast back in toLetterCase().
        QTest::addColumn<int>("letterCase");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("upper") << int(LetterCase::Upper) << "ab12cdEF"
                               << "AB12CDEF";
        QTest::newRow("lower") << int(LetterCase::Lower) << "HashSHA256 isn't available!"
                               << "hashsha256 isn't available!";
        QTest::newRow("normal keeps") << int(LetterCase::Normal) << "aB"
                                      << "aB";
        // QString::toUpper would turn "ß" into "SS" and make four characters of three. The
        // conversion goes character by character and leaves "ß", so positions in the text stay
        // valid.
        QTest::newRow("non-ASCII, same length")
            << int(LetterCase::Upper) << QString::fromUtf8("äßx") << QString::fromUtf8("ÄßX");
    }

    void toLetterCase() {
        QFETCH(int, letterCase);
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(::toLetterCase(in, static_cast<LetterCase>(letterCase)), out);
    }

    // A new field leaves text alone. Setting a case converts the text already held as well as what
    // is set later.
    void caseEdit_convertsSetTextAndHeldText() {
        CaseEdit edit;
        edit.setText(QStringLiteral("Ab"));
        QCOMPARE(edit.text(), QStringLiteral("Ab"));
        edit.setLetterCase(LetterCase::Upper);
        QCOMPARE(edit.text(), QStringLiteral("AB"));
        edit.setText(QStringLiteral("cafe01"));
        QCOMPARE(edit.text(), QStringLiteral("CAFE01"));
        edit.setLetterCase(LetterCase::Lower);
        QCOMPARE(edit.text(), QStringLiteral("cafe01"));
    }

    void caseEdit_convertsTypedText() {
        CaseEdit edit;
        edit.setLetterCase(LetterCase::Lower);
        QTest::keyClicks(&edit, QStringLiteral("AbC"));
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        // The cursor must stand behind the third character: converting typed text may not throw it
        // back or leave it behind.
        QCOMPARE(edit.cursorPosition(), 3);
    }

    // One memo goes through each way text gets in, and clear() comes before typing and pasting so
    // that older text can't mix in.
    void caseMemo_convertsSetTypedPastedAndHeld() {
        CaseMemo memo;
        memo.setPlainText(QStringLiteral("Ab\ncD"));
        memo.setLetterCase(LetterCase::Upper);
        // The line break passes through the conversion, and both lines are converted.
        QCOMPARE(memo.toPlainText(), QStringLiteral("AB\nCD"));

        memo.setPlainText(QStringLiteral("x9y"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("X9Y"));

        memo.clear();
        QTest::keyClicks(&memo, QStringLiteral("de"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("DE"));
        QCOMPARE(memo.textCursor().position(), 2);

        QGuiApplication::clipboard()->setText(QStringLiteral("ff00aa\n"));
        memo.clear();
        memo.paste();
        // The pasted line feed is kept, so the memo ends in an empty line.
        QCOMPARE(memo.toPlainText(), QStringLiteral("FF00AA\n"));

        memo.setLetterCase(LetterCase::Lower);
        QCOMPARE(memo.toPlainText(), QStringLiteral("ff00aa\n"));
        // Normal has to end the forcing: text set afterwards keeps its mixed case, though Lower
        // was in force before.
        memo.setLetterCase(LetterCase::Normal);
        memo.setPlainText(QStringLiteral("Mixed"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("Mixed"));
    }
};

QTEST_MAIN(AppPartsTest)
#include "appparts_test.moc"
