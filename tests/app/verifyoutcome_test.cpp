// What assistive technology learns from Verify: each result field describes
// whether it matches the expected checksum, in step with its colour, and a
// newly taken file clears the outcome again.
#include <QAccessible>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/appform.h"
#include "platform/webaddresses.h"

namespace {

// The bound that hashFile gives to qWaitFor, in milliseconds, so one minute. A wait that succeeds
// sooner returns at once; the full minute passes only when the button stays disabled.
constexpr int kJobTimeoutMs = 60000;
const QString kMatches = QStringLiteral("Matches the expected checksum");
const QString kDiffers = QStringLiteral("Does not match the expected checksum");

// Asks Qt's accessibility layer rather than the widget's own property, so the tests see the text a
// screen reader would get. A widget without an interface yields the marker text, which is neither
// empty nor equal to kMatches or kDiffers, so the checks below fail instead of passing by
// accident.
QString accessibleDescription(QWidget* field) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    return accessible ? accessible->text(QAccessible::Description)
                      : QStringLiteral("<no interface>");
}

QString hexDigest(const QByteArray& data, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(data, algorithm).toHex());
}

}  // namespace

class VerifyOutcomeTest : public QObject {
    Q_OBJECT

private:
    // Declared before form_, so the form is destroyed first and the folder it took files from goes
    // last. The folder is deleted with this object.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TAppForm> form_;
    const QByteArray content_ = QByteArrayLiteral("The quick brown fox jumps over the lazy dog");

    template <typename T = QWidget>
    T* control(const char* name) const {
        // findChild gives null when no child has both this object name and type T, so the names
        // and types used below must follow the form's. The default T is enough for clicks,
        // palettes and isEnabled; a QTimer is no widget and has to be asked for by type.
        return form_->findChild<T*>(QLatin1String(name));
    }

    // Result fields by the names a screen reader announces.
    QList<std::pair<QString, QWidget*>> resultFields() const {
        // The first part of each pair is also what the data rows put in their "matching" column,
        // so both must be spelled alike.
        return {{QStringLiteral("CRC-32"), control("Edit2")},
                {QStringLiteral("MD5"), control("Edit6")},
                {QStringLiteral("SHA-1"), control("Edit3")},
                {QStringLiteral("SHA-256"), control("Edit4")},
                {QStringLiteral("SHA-512"), control("Edit5")}};
    }

    QString writeFile(const QString& name, const QByteArray& data) const {
        const QString path = dir_->filePath(name);
        QFile file(path);
        // A short write counts as a failure too. Callers get an empty path and must check it
        // before hashing.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            return {};
        }
        return path;
    }

    bool hashFile(const QString& path) {
        form_->Ekle(path);
        // qWaitFor keeps the event loop running, so the job's signals still arrive, and returns
        // false on a timeout. It tests the condition before it waits, so a button already enabled
        // when Ekle returns ends the wait at once.
        return QTest::qWaitFor([this] { return control("Button3")->isEnabled(); }, kJobTimeoutMs);
    }

    void verify(const QString& expected) {
        control<QPlainTextEdit>("MemoHash")->setPlainText(expected);
        // mouseClick delivers press and release before it returns. The tests read the descriptions
        // straight after this call, so the outcome has to be set within the click itself.
        QTest::mouseClick(control("Button2"), Qt::LeftButton);
    }

private slots:
    // Runs once, ahead of the first init, so each form is built with the web addresses already
    // pointing at this machine.
    void initTestCase() { platform::webAddresses().setHost("127.0.0.1:9"); }

    void init() {
        // Runs before each test function and each data row. The assignment deletes the previous
        // row's folder; cleanup has destroyed the form by then.
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        form_ = std::make_unique<TAppForm>(CommandLineArguments{});
        // No update check reaches out of a test.
        control<QTimer>("TimerChecker")->stop();
    }

    void cleanup() { form_.reset(); }

    void verify_describesEachField_data() {
        QTest::addColumn<bool>("takeFile");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("matching");  // field name, or empty for none

        const QString sha256 = hexDigest(content_, QCryptographicHash::Sha256);
        QTest::newRow("SHA-256 in lower case") << true << sha256 << QStringLiteral("SHA-256");
        // hexDigest gives lower-case digits, so this row passes only if the comparison ignores
        // case.
        QTest::newRow("MD5 in upper case")
            << true << hexDigest(content_, QCryptographicHash::Md5).toUpper()
            << QStringLiteral("MD5");
        QTest::newRow("SHA-512") << true << hexDigest(content_, QCryptographicHash::Sha512)
                                 << QStringLiteral("SHA-512");
        // Written out because QCryptographicHash has no CRC-32; it is the value for content_.
        QTest::newRow("CRC-32 of the fox")
            << true << QStringLiteral("414fa339") << QStringLiteral("CRC-32");
        // The line break counts as part of the text: 64 digits and one more character equal no
        // field, so even SHA-256 must report a difference.
        QTest::newRow("line break after a checksum")
            << true << sha256 + QLatin1Char('\n') << QString();
        QTest::newRow("not a checksum") << true << QStringLiteral("0123") << QString();
        QTest::newRow("empty hash, no file: every empty field matches")
            << false << QString() << QStringLiteral("*");
    }

    void verify_describesEachField() {
        QFETCH(bool, takeFile);
        QFETCH(QString, expected);
        QFETCH(QString, matching);

        if (takeFile) {
            const QString path = writeFile(QStringLiteral("fox.txt"), content_);
            QVERIFY(!path.isEmpty());
            QVERIFY(hashFile(path));
        }
        // Checked before the click, so a description found afterwards must come from Verify.
        for (const auto& [name, field] : resultFields()) {
            QVERIFY2(accessibleDescription(field).isEmpty(),
                     qPrintable(name + " describes an outcome too early"));
        }

        verify(expected);
        for (const auto& [name, field] : resultFields()) {
            // With "MD5" in the column only that field is expected to match; an empty column
            // equals no field name, so all five must differ; "*" expects all five to match.
            const bool matches = matching == QLatin1String("*") || matching == name;
            QCOMPARE(accessibleDescription(field), matches ? kMatches : kDiffers);
            // The text says what the colour shows.
            QCOMPARE(field->palette().color(QPalette::Base),
                     matches ? QColor(0, 255, 0) : QColor(255, 0, 0));
        }
    }

    void newFile_clearsOutcome() {
        const QString first = writeFile(QStringLiteral("first.txt"), content_);
        const QString second = writeFile(QStringLiteral("second.txt"), QByteArrayLiteral("other"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(hashFile(first));
        // Leaves one matching field and four differing ones, so the second file has to clear both
        // kinds of outcome.
        verify(hexDigest(content_, QCryptographicHash::Sha1));
        QCOMPARE(accessibleDescription(control("Edit3")), kMatches);
        QCOMPARE(accessibleDescription(control("Edit2")), kDiffers);

        QVERIFY(hashFile(second));
        for (const auto& [name, field] : resultFields()) {
            QVERIFY2(accessibleDescription(field).isEmpty(),
                     qPrintable(name + " kept the old outcome"));
        }
    }
};

// Supplies main with the application object that widgets need. The moc file is included below it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(VerifyOutcomeTest)
#include "verifyoutcome_test.moc"
