// The e-mail rule of the feedback window.
#include <QTest>

#include "feedback/isvalidemail.h"

class IsValidEmailTest : public QObject {
    Q_OBJECT

private slots:
    void matchesWholeText_data();
    void matchesWholeText();
};

// Each row pairs a text with the verdict wanted for it. Accepted texts come first, refused ones
// after the blank line.
void IsValidEmailTest::matchesWholeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("letters@letters.letters") << "john@example.com" << true;
    // One character for each part is enough.
    QTest::newRow("shortest") << "a@b.c" << true;
    QTest::newRow("upper case") << "JOHN@EXAMPLE.COM" << true;
    QTest::newRow("local part symbols") << "first.last+tag_1-x@example.org" << true;
    QTest::newRow("sub-domains and hyphens") << "me@mail-1.sub.example.co.uk" << true;
    QTest::newRow("digit top-level") << "me@example.123" << true;
    // The rule is lenient where it is written so: these pass as they are.
    QTest::newRow("local part begins with dot") << ".me@example.com" << true;
    // Dots may repeat later in the domain, though a dot right after the @ is refused below.
    QTest::newRow("double dot in domain tail") << "me@example..com" << true;
    QTest::newRow("domain begins with hyphen") << "me@-example.com" << true;

    QTest::newRow("empty") << "" << false;
    QTest::newRow("no at") << "john.example.com" << false;
    // The dot has to follow the @; the next row shows that one in the local part doesn't count.
    QTest::newRow("no dot after at") << "john@example" << false;
    QTest::newRow("dot only before at") << "john.doe@example" << false;
    QTest::newRow("domain begins with dot") << "john@.example.com" << false;
    // Hyphens and dots are fine inside the domain but not as its last character.
    QTest::newRow("ends with hyphen") << "john@example.com-" << false;
    QTest::newRow("ends with dot") << "john@example.com." << false;
    QTest::newRow("two at signs") << "john@doe@example.com" << false;
    QTest::newRow("two at signs together") << "john@@example.com" << false;
    QTest::newRow("blank in local part") << "john doe@example.com" << false;
    QTest::newRow("blank in domain") << "john@exam ple.com" << false;
    QTest::newRow("leading blank") << " john@example.com" << false;
    QTest::newRow("trailing blank") << "john@example.com " << false;
    QTest::newRow("empty local part") << "@example.com" << false;
    QTest::newRow("underscore in domain") << "john@exa_mple.com" << false;
    QTest::newRow("non-ASCII local part") << QStringLiteral("j\u00F6rg@example.com") << false;
    QTest::newRow("non-ASCII domain") << QStringLiteral("jorg@b\u00FCcher.de") << false;
    // Guards against matching line by line, where the first line alone would pass.
    QTest::newRow("second line") << "john@example.com\nmary@example.com" << false;
    // A valid address within a longer text isn't enough, so a search in place of a whole match
    // would fail here.
    QTest::newRow("address inside text") << "mail john@example.com now" << false;
}

void IsValidEmailTest::matchesWholeText() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidEmail(text), valid);
}

// The guiless main needs no display, since the check works on plain text.
QTEST_GUILESS_MAIN(IsValidEmailTest)
#include "isvalidemail_test.moc"
