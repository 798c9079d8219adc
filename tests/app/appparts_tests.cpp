// The plain pieces the main window is made of: command-line joining, size and
// elapsed-time text, and the fields that force a letter case.
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <utility>

#include "casefields.h"
#include "commandline.h"
#include "hashjob.h"
#include "sizetext.h"

namespace {

// Used by both number tables, so file sizes and elapsed times meet the same foreign digits,
// separators and minus sign.
const QLocale kArabicEgypt(QLocale::Arabic, QLocale::Egypt);
const QLocale kPersianIran(QLocale::Persian, QLocale::Iran);
const QLocale kBengaliBangladesh(QLocale::Bengali, QLocale::Bangladesh);
const QLocale kSwedish(QLocale::Swedish, QLocale::Sweden);

}  // namespace

// Each table slot, named with "_data", feeds rows to the slot of the same name, which runs once
// per row; the caseEdit and caseMemo slots run once without a table. The number tests pass their
// locale through the process-wide default, which cleanup() resets.
class AppPartsTest : public QObject {
    Q_OBJECT

private slots:
    // Called after every row, so a locale set by one number test can't affect the next test.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // "joined" is the final text: a single call both joins with blanks and trims the two ends.
    void joinCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("joined");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"/tmp/a.txt"} << "/tmp/a.txt";
        QTest::newRow("single blanks") << QStringList{"/tmp/my", "file.txt"} << "/tmp/my file.txt";
        // The empty argument stands between two separators, and both remain: "/tmp/my", two
        // blanks, "file".
        QTest::newRow("empty argument gives two blanks")
            << QStringList{"/tmp/my", "", "file"} << "/tmp/my  file";
        // Before trimming the text is "\t\r\n /x  \x1f". Everything around "/x" is at or below
        // U+0020 and goes, the joining blanks included.
        QTest::newRow("control characters and blanks trimmed")
            << QStringList{"\t\r\n", "/x", " \x1f"} << "/x";
        // Trimming touches the ends only, so the tab inside the first argument stays.
        QTest::newRow("inner ones kept") << QStringList{"a\tb", "c"} << "a\tb c";
        QTest::newRow("non-ASCII kept")
            << QStringList{QString::fromUtf8("/tmp/ä ö")} << QString::fromUtf8("/tmp/ä ö");
    }

    void joinCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, joined);
        QCOMPARE(joinCommandLineArguments(arguments), joined);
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
        // Above the 32-bit range: a size cut to 32 bits would show as 705,032,704.
        QTest::newRow("over 4 GiB") << english << qint64(5000000000) << "5,000,000,000";
        QTest::newRow("-1") << english << qint64(-1) << "-1";
        QTest::newRow("German grouping") << german << qint64(1234567) << "1.234.567";
        // The C locale leaves out group separators unless told otherwise, so the formatter can't
        // rely on the locale's default options.
        QTest::newRow("C locale still grouped") << QLocale::c() << qint64(1234567) << "1,234,567";
        // Locales that write numbers in another script or with another minus
        // sign: ASCII digits and minus, the locale's grouping separator.
        const std::pair<QLocale, QStringList> millions[] = {
            {kArabicEgypt, {"1", "234", "567"}},
            {kPersianIran, {"1", "234", "567"}},
            {kBengaliBangladesh, {"12", "34", "567"}},  // the locale's own grouping
            {kSwedish, {"1", "234", "567"}},
        };
        // Groups are written out and joined with the locale's own separator. Bengali splits
        // 1234567 as 12, 34, 567, so fixed groups of three would fail there.
        for (const auto& [locale, million] : millions) {
            const QString name = locale.name();
            QTest::addRow("%s grouping", qPrintable(name))
                << locale << qint64(1234567) << million.join(locale.groupSeparator());
            QTest::addRow("%s -1", qPrintable(name)) << locale << qint64(-1) << "-1";
            QTest::addRow("%s 0", qPrintable(name)) << locale << qint64(0) << "0";
            // Four digits are the shortest number with a separator: 9876 splits into 9 and 876.
            QTest::addRow("%s 9876", qPrintable(name))
                << locale << qint64(9876) << QStringList{"9", "876"}.join(locale.groupSeparator());
        }
    }

    void sizeText() {
        QFETCH(QLocale, locale);
        QFETCH(qint64, size);
        QFETCH(QString, text);
        // The formatter takes only the size and finds the locale in the default, so this has to
        // come before the call.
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
        // Milliseconds fill three places, so 7 becomes "007" after the point.
        QTest::newRow("7 ms") << english << 7u << "0.007";
        // 1234567 ms split into 1234 seconds and 567 ms, with no separator within the seconds.
        QTest::newRow("no grouping") << english << 1234567u << "1234.567";
        QTest::newRow("German decimal comma")
            << QLocale(QLocale::German, QLocale::Germany) << 1234u << "1,234";
        // Of the locale only the decimal point is used; the digits stay ASCII even where it has
        // its own.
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

    void applyCharCase_data() {
        // Held as an int in the table and cast back to CharCase in applyCharCase().
        QTest::addColumn<int>("charCase");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("upper") << int(CharCase::Upper) << "ab12cdEF"
                               << "AB12CDEF";
        QTest::newRow("lower") << int(CharCase::Lower) << "HashSHA256 isn't available!"
                               << "hashsha256 isn't available!";
        QTest::newRow("normal keeps") << int(CharCase::Normal) << "aB"
                                      << "aB";
        // Full Unicode upper case makes "SS" of "ß" and would lengthen the text to four
        // characters. Here "ß" stays and the length is still three.
        QTest::newRow("non-ASCII, same length")
            << int(CharCase::Upper) << QString::fromUtf8("äßx") << QString::fromUtf8("ÄßX");
    }

    void applyCharCase() {
        QFETCH(int, charCase);
        QFETCH(QString, in);
        QFETCH(QString, out);
        // The slot hides the free function of the same name; without "::" this would name the slot
        // itself.
        QCOMPARE(::applyCharCase(in, static_cast<CharCase>(charCase)), out);
    }

    // Checks both directions: a change of case converts the text already in the field, and text
    // set later follows the case in force.
    void caseEdit_convertsSetTextAndHeldText() {
        CaseEdit edit;
        edit.setText(QStringLiteral("Ab"));
        QCOMPARE(edit.text(), QStringLiteral("Ab"));
        edit.setCharCase(CharCase::Upper);
        QCOMPARE(edit.text(), QStringLiteral("AB"));
        edit.setText(QStringLiteral("cafe01"));
        QCOMPARE(edit.text(), QStringLiteral("CAFE01"));
        edit.setCharCase(CharCase::Lower);
        QCOMPARE(edit.text(), QStringLiteral("cafe01"));
    }

    void caseEdit_convertsTypedText() {
        CaseEdit edit;
        edit.setCharCase(CharCase::Lower);
        QTest::keyClicks(&edit, QStringLiteral("AbC"));
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        // Three keys, so position 3: the conversion must leave the cursor behind the typed text.
        QCOMPARE(edit.cursorPosition(), 3);
    }

    // Set, typed, pasted and held text are tried in turn on one memo; the case set near the top
    // stays in force through the paste.
    void caseMemo_convertsSetTypedPastedAndHeld() {
        CaseMemo memo;
        memo.setPlainText(QStringLiteral("Ab\ncD"));
        memo.setCharCase(CharCase::Upper);
        QCOMPARE(memo.toPlainText(), QStringLiteral("AB\nCD"));

        memo.setPlainText(QStringLiteral("x9y"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("X9Y"));

        memo.clear();
        QTest::keyClicks(&memo, QStringLiteral("de"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("DE"));
        QCOMPARE(memo.textCursor().position(), 2);

        QGuiApplication::clipboard()->setText(QStringLiteral("ff00aa\n"));
        // Clears the typed "DE" so that the check sees the pasted text alone.
        memo.clear();
        memo.paste();
        QCOMPARE(memo.toPlainText(), QStringLiteral("FF00AA\n"));

        // Converts the pasted text where it stands, its line feed kept.
        memo.setCharCase(CharCase::Lower);
        QCOMPARE(memo.toPlainText(), QStringLiteral("ff00aa\n"));
        // After Normal, newly set text is no longer converted, so "Mixed" comes back as given.
        memo.setCharCase(CharCase::Normal);
        memo.setPlainText(QStringLiteral("Mixed"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("Mixed"));
    }
};

// Supplies main() with the QApplication that the widgets and the clipboard need. The .moc file is
// included after the class because that class is declared in this .cpp.
QTEST_MAIN(AppPartsTest)
#include "appparts_tests.moc"
