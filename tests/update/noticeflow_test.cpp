// The update notice as a run opens it: the update check asks the stand-in
// server, its ticks give the announcement once it has finished, and the
// notice made from it (as the main window makes it) shows itself; the
// answer's version and link are the server's.
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <QtTest>

#include "platform/shell.h"
#include "tests/fixtures/openedaddresses.h"
#include "tests/fixtures/testwebserver.h"
#include "tests/update/updatestate.h"
#include "update/newver.h"
#include "update/updatecheck.h"

namespace {

const QString checkPath = QStringLiteral("/php/check2.php");
const CheckerOptions testOptions{[] { return QStringLiteral("14/12/2026"); }, 5000};

QByteArray answer(const QByteArray& version, const QByteArray& url) {
    return "<version>" + version + "</version>\r\n<url>" + url +
           "</url>\r\n<notes>more</notes>\r\n<result>1</result>\r\n";
}

}  // namespace

class NoticeFlowTest : public QObject {
    Q_OBJECT

private:
    updatestate::Setup setup;
    QStringList opened;
    std::unique_ptr<QWidget> mainWindow;

    // Runs the check against `body` as the main window's timer does and
    // returns the notice of its announcement, once shown at its full size.
    TNewVer* noticeFor(const QByteArray& body) {
        setup.server->setAnswer(checkPath, {.body = body});
        UpdateCheck check(testOptions);
        std::optional<UpdateCheckOutcome> outcome;
        if (!QTest::qWaitFor([&] { return (outcome = check.tick()).has_value(); }, 10000) ||
            !outcome->announcement) {
            return nullptr;
        }
        auto* notice = new TNewVer(mainWindow.get(), outcome->announcement->latestVersion,
                                   outcome->announcement->downloadUrl);
        if (!QTest::qWaitFor([notice] { return notice->size() == QSize(320, 68); }, 5000)) {
            return nullptr;
        }
        return notice;
    }

private slots:
    void initTestCase() {
        QVERIFY(setup.start());
        recordOpenedAddresses(opened);
    }
    void init() {
        setup.reset();
        opened.clear();
        mainWindow = std::make_unique<QWidget>();
    }
    void cleanup() { mainWindow.reset(); }
    void cleanupTestCase() {
        platform::setShellHooks({});
        setup.stop();
    }

    // "9" and "9" with 3,000 dots between: without its dots a number, so it
    // is announced.
    void overlongVersion_noticeKeepsItsSizeInTheCorner() {
        const QByteArray version = "9" + QByteArray(3000, '.') + "9";
        TNewVer* notice = noticeFor(answer(version, "https://dl.tolvane.example/p.exe"));
        QVERIFY(notice != nullptr);
        QTest::qWait(150);  // past the show animation
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(notice->frameGeometry(),
                 QRect(screen.right() - 5 - 320 + 1, screen.top() + 5, 320, 68));
        auto* label = notice->findChild<QLabel*>(QStringLiteral("Label2"));
        QVERIFY(notice->rect().contains(QRect(label->mapTo(notice, QPoint()), label->size())));
        const QRect needed = label->fontMetrics().boundingRect(
            label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, label->text());
        QVERIFY2(label->contentsRect().contains(needed), qPrintable(label->text().left(80)));
    }

    // Linux will not start a program with one argument above 128 KiB.
    void overlongLink_clickOpensTheWebSite() {
        const QByteArray link = "https://dl.tolvane.example/" + QByteArray(131100 - 27, 'a');
        TNewVer* notice = noticeFor(answer("2.4", link));
        QVERIFY(notice != nullptr);
        QTest::mouseClick(notice->findChild<QLabel*>(QStringLiteral("Label2")), Qt::LeftButton);
        QCOMPARE(opened, QStringList{QStringLiteral("https://") + setup.server->hostAndPort()});
        QVERIFY(!notice->isVisible());
    }
};

QTEST_MAIN(NoticeFlowTest)
#include "noticeflow_test.moc"
