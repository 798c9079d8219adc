// A message with carriage returns shows them as line breaks, as the system's
// message boxes do, while everything that reads the box as text (text(), the
// accessible text, the box's Ctrl+C copy) gets the message as given.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "ui/messagebox.h"

namespace {

// The label that shows the message: the visible one that is not the icon.
QLabel* shownText(QMessageBox& box) {
    QLabel* found = nullptr;
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (label->isVisible() && !label->text().isEmpty()) {
            found = label;
        }
    }
    return found;
}

// Lines the label takes on screen, from its height in the label's font.
int shownLines(const QLabel& label) {
    const QFontMetrics metrics(label.font());
    return qRound(double(label.contentsRect().height() + metrics.leading()) /
                  metrics.lineSpacing());
}

}  // namespace

class MessageTextTest : public QObject {
    Q_OBJECT

private slots:
    void message_linesShownTextKept_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("lines");
        QTest::newRow("feedback sent: two CRs, a blank line between")
            << QStringLiteral("Your feedback is received.\r\rThank you!")
            << QStringLiteral("Your feedback is received.\n\nThank you!") << 3;
        QTest::newRow("feedback not sent")
            << QStringLiteral(
                   "Something went wrong. Your feedback could not be delivered.\r\rPlease try "
                   "again later.")
            << QStringLiteral(
                   "Something went wrong. Your feedback could not be delivered.\n\nPlease try "
                   "again later.")
            << 3;
        QTest::newRow("a system's reason with CR LF breaks once")
            << QStringLiteral("Cannot create file \"a.txt\".\r\nAccess is denied.")
            << QStringLiteral("Cannot create file \"a.txt\".\nAccess is denied.") << 2;
        QTest::newRow("no CR: one line as it was") << QStringLiteral("Restart Application?")
                                                   << QStringLiteral("Restart Application?") << 1;
    }

    void message_linesShownTextKept() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QFETCH(int, lines);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            const auto close = qScopeGuard([box] { box->done(0); });
            QLabel* label = shownText(*box);
            QVERIFY(label);
            QCOMPARE(label->text(), shown);
            QCOMPARE(shownLines(*label), lines);
            QCOMPARE(box->text(), message);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), message);
#ifdef _WIN32
            // Ctrl+C copies the box, as the system's box does (Qt's box does
            // so on Windows only); the message is the second block, between
            // the separator lines.
            QTest::keySequence(box, QKeySequence::Copy);
            const QString copied = QGuiApplication::clipboard()->text();
            const QString separator = QStringLiteral("---------------------------\n");
            QVERIFY2(copied.contains(separator + message + QLatin1Char('\n') + separator),
                     qPrintable(copied));
#endif
            seen = true;
        });
        ShowMessageBox(nullptr, message, QStringLiteral("Success"), MsgDlgType::Information);
        QVERIFY(seen);
    }
};

QTEST_MAIN(MessageTextTest)
#include "messagetext_test.moc"
