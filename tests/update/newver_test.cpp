// TNewVer under the offscreen platform: place, texts, show, countdown, link,
// close button, hover and drag.
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include "platform/appidentity.h"
#include "platform/webaddresses.h"
#include "tests/fixtures/openedaddresses.h"
#include "update/newver.h"

namespace {

// Exercises the update notice mostly by calling its timer handlers directly and sending it mouse
// events, and waits only where an animation or a delayed hide has to finish. Each test builds its
// notice on a fresh main window, whose destruction in cleanup() also deletes the notice. Addresses
// that the notice opens are recorded in `opened`, which init() empties, so a test can compare the
// exact list. The address here is what a refused link falls back to, and it must match the host
// set in initTestCase.
const QString siteAddress = QStringLiteral("https://127.0.0.1:9");

void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint local,
               QPoint global) {
    // Qt reports the button that changed apart from those held: a move changes none but has the
    // button held, and a release has none held any more.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(local), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    // sendEvent delivers before it returns, so an event on the stack is fine and its effect can be
    // checked at once.
    QApplication::sendEvent(target, &event);
}

}  // namespace

class NewVerTest : public QObject {
    Q_OBJECT

private:
    // The hook installed in initTestCase keeps writing here until cleanupTestCase takes it off.
    QStringList opened;
    std::unique_ptr<QWidget> mainWindow;

    TNewVer* makeNotice(const QString& downloadUrl = {}) {
        // The caller must not delete the notice: it goes with mainWindow, although that is not its
        // parent.
        return new TNewVer(mainWindow.get(), QStringLiteral("2.4"), downloadUrl);
    }

    static QRect home() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The notice sits 5 pixels from the right and top edges: on a screen 800 wide starting at
        // 0, x is 800 - 320 - 5 = 475.
        return QRect(screen.x() + screen.width() - 320 - 5, screen.y() + 5, 320, 68);
    }
    static void showNotice(TNewVer* notice) {
        // Calls the handler instead of waiting for the timer, then waits for full size, so that
        // later clicks and drags meet the widgets in their final place.
        notice->TimerStartTimer();
        QTRY_COMPARE(notice->geometry(), home());
    }

private slots:
    void initTestCase() {
        platform::webAddresses().setHost("127.0.0.1:9");
        recordOpenedAddresses(opened);
    }
    void init() {
        opened.clear();
        mainWindow = std::make_unique<QWidget>();
    }
    void cleanup() { mainWindow.reset(); }
    void cleanupTestCase() { platform::setShellHooks({}); }

    void created_placedTopRightWithTexts() {
        TNewVer* notice = makeNotice();
        QCOMPARE(notice->objectName(), QStringLiteral("NewVer"));
        // The notice has its final place before it is shown; the animation only leads back to it.
        QCOMPARE(notice->geometry(), home());
        QVERIFY(!notice->isVisible());
        QVERIFY(notice->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(notice->windowFlags() & Qt::WindowStaysOnTopHint);
        // Children are found by object name throughout, so renaming one in the notice gives a null
        // pointer here.
        QCOMPARE(notice->findChild<QLabel*>("Label1")->text(), QStringLiteral("UPDATE AVAILABLE"));
        QCOMPARE(notice->findChild<QLabel*>("Label2")->text(),
                 QStringLiteral("Click to download ") +
                     QString::fromStdString(platform::appIdentity().AppProduct) +
                     QStringLiteral(" 2.4"));
        QCOMPARE(notice->findChild<QTimer*>("TimerStart")->interval(), 1);
        QCOMPARE(notice->findChild<QTimer*>("TimerClose")->interval(), 1000);
        QCOMPARE(notice->findChild<QTimer*>("TimerLink")->interval(), 100);
    }

    void timerStart_showsGrowingFromCentre() {
        TNewVer* notice = makeNotice();
        notice->TimerStartTimer();
        QVERIFY(notice->isVisible());
        QVERIFY(!notice->findChild<QTimer*>("TimerStart")->isActive());
        // Must be checked before anything runs the event loop, which would let the animation go
        // on. The QTRY_COMPARE below does exactly that.
        QVERIFY(notice->geometry().width() < 320);
        QVERIFY(home().contains(notice->geometry().center()));
        QTRY_COMPARE(notice->geometry(), home());
    }

    // The version comes from the server: however long it is, the notice
    // keeps its size and its link line stays inside it.
    void linkLine_fitsTheFixedClientArea_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("usual") << "2.4" << false;
        // A text of 3,002 characters without a blank or a digit group to break at, so wrapping at
        // words alone cannot make it fit.
        QTest::newRow("3,000 dots") << "9" + QString(3000, QLatin1Char('.')) + "9" << true;
        QTest::newRow("long digits")
            << "12.34567.890123.45678.901234567.89.0123.4567.8901.23" << true;
    }
    void linkLine_fitsTheFixedClientArea() {
        QFETCH(QString, version);
        QFETCH(bool, shortened);
        auto* notice = new TNewVer(mainWindow.get(), version, {});
        showNotice(notice);
        QCOMPARE(notice->frameGeometry().size(), QSize(320, 68));
        auto* label = notice->findChild<QLabel*>("Label2");
        // The label may lie inside a panel, so its corner is mapped to the notice before the two
        // are compared.
        const QRect labelArea(label->mapTo(notice, QPoint(0, 0)), label->size());
        QVERIFY2(notice->rect().contains(labelArea), qPrintable(QDebug::toString(labelArea)));
        const QString line = "Click to download " +
                             QString::fromStdString(platform::appIdentity().AppProduct) + " " +
                             version;
        const QString shown = label->text();
        // Measures the text wrapped as the label wraps it. The result can be larger than the
        // rectangle passed in, and that is how text that does not fit is noticed.
        const QRect needed = label->fontMetrics().boundingRect(
            label->contentsRect(), int(label->alignment()) | Qt::TextWordWrap, shown);
        QVERIFY2(label->contentsRect().contains(needed),
                 qPrintable(QDebug::toString(needed) + " for " + shown.left(80)));
        if (shortened) {
            // Its start as it is, broken where it must be, then an ellipsis.
            QString kept = shown;
            // The shown text may have breaks put into it, so blanks are removed from both sides
            // before comparing.
            kept.remove(QRegularExpression("\\s"));
            QVERIFY2(kept.endsWith(QChar(0x2026)), qPrintable(shown.right(20)));
            kept.chop(1);
            // An empty start would match any line. "Click to download" has 15 letters without its
            // blanks, so more than 20 means that the text goes on past these words.
            QVERIFY2(kept.size() > 20 && QString(line).remove(' ').startsWith(kept),
                     qPrintable(shown.left(80)));
        } else {
            QCOMPARE(shown, line);
        }
    }

    void countdown_closesAfterElevenTicksEvenWhileDragging() {
        TNewVer* notice = makeNotice();
        showNotice(notice);
        // Set by hand, without a mouse: a drag in progress must not hold the countdown back.
        notice->drag.dragging = true;
        for (int tick = 1; tick <= 10; ++tick) {
            notice->TimerCloseTimer();
        }
        // Ten ticks leave 1, so the count starts at 11 and the next tick is the one that closes.
        QCOMPARE(notice->closeCountdown(), 1);
        QTest::qWait(150);
        QVERIFY(notice->isVisible());
        notice->TimerCloseTimer();
        QVERIFY(!notice->findChild<QTimer*>("TimerClose")->isActive());
        // The last tick stops the timer at once, but the window may take a moment to disappear,
        // hence the wait.
        QTRY_VERIFY(!notice->isVisible());
        // Closing only hides the notice.
        QVERIFY(QApplication::topLevelWidgets().contains(notice));
    }

    void notice_isAWindowOfItsOwnDeletedWithTheMainWindow() {
        // A QPointer turns null when its object is deleted, so the check at the end never touches
        // freed memory.
        QPointer<TNewVer> notice = makeNotice();
        showNotice(notice);
        // No parent: a dialog that blocks the main window leaves it usable.
        QVERIFY(notice->parentWidget() == nullptr);
        // windowHandle() is null until the native window exists, so the notice has to be shown
        // first.
        QVERIFY(notice->windowHandle()->transientParent() == nullptr);
        mainWindow.reset();
        QVERIFY(notice.isNull());
    }

    void link_opensOnlyWebAddresses_data() {
        QTest::addColumn<QString>("downloadUrl");
        QTest::addColumn<QString>("expected");
        const QString good = "https://dl.tolvane.example/pendrel-2.4.exe";
        QTest::newRow("https") << good << good;
        // The scheme is matched without regard to case, and the address is passed on in its own
        // spelling.
        QTest::newRow("http upper-case scheme") << "HTTP://dl.example/a"
                                                << "HTTP://dl.example/a";
        QTest::newRow("empty") << "" << siteAddress;
        QTest::newRow("file URL") << "file:///etc/passwd" << siteAddress;
        QTest::newRow("Windows path") << "C:\\Temp\\setup.exe" << siteAddress;
        QTest::newRow("plain path") << "/usr/bin/xterm" << siteAddress;
        QTest::newRow("other scheme") << "javascript:alert(1)" << siteAddress;
        // The right scheme is not enough; an address needs a host as well.
        QTest::newRow("no host") << "http://" << siteAddress;
        QTest::newRow("garbage") << "%%% not a url" << siteAddress;
        // The desktop's opener takes the address as one argument, and the
        // kernel refuses an argument above 128 KiB: a long link is refused
        // here, where the fall-back still opens.
        const QString base = "https://dl.example/";
        // The base has 19 characters, so 32,749 letters fill it up to exactly 32,768, the longest
        // link still taken.
        const QString longest = base + QString(32 * 1024 - base.size(), QLatin1Char('a'));
        QTest::newRow("32 KiB") << longest << longest;
        QTest::newRow("one byte over 32 KiB") << longest + "a" << siteAddress;
        // The limit counts bytes, not characters: 11,000 signs of three bytes each plus 19 make
        // 33,019, though the text has only 11,019 characters.
        QTest::newRow("over 32 KiB in UTF-8")
            << base + QString(11000, QChar(0x20AC)) << siteAddress;
        QTest::newRow("131,100 characters")
            << base + QString(131100 - base.size(), QLatin1Char('a')) << siteAddress;
    }
    void link_opensOnlyWebAddresses() {
        QFETCH(QString, downloadUrl);
        QFETCH(QString, expected);
        TNewVer* notice = makeNotice(downloadUrl);
        showNotice(notice);
        QTest::mouseClick(notice->findChild<QLabel*>("Label2"), Qt::LeftButton);
        // Comparing the whole list also rules out a second opening, such as the link followed by
        // the fall-back.
        QCOMPARE(opened, QStringList{expected});
        QVERIFY(!notice->isVisible());
    }

    void closeButton_hidesWithoutOpening() {
        TNewVer* notice = makeNotice();
        showNotice(notice);
        QTest::mouseClick(notice->findChild<QToolButton*>("Button1"), Qt::LeftButton);
        QVERIFY(!notice->isVisible());
        // This notice has no link of its own, but a click taken for the link would still open the
        // web site and show up here.
        QVERIFY(opened.isEmpty());
    }

    void hover_colorsTheLink() {
        TNewVer* notice = makeNotice();
        showNotice(notice);
        auto* label = notice->findChild<QLabel*>("Label2");
        const QPoint inside = label->mapToGlobal(label->rect().center());
        QCursor::setPos(inside);
        // Without a cursor that really moves, the colour checks would say nothing about the
        // notice.
        if (QCursor::pos() != inside) {
            QSKIP("this platform plugin does not move the cursor");
        }
        // The colour follows the cursor position polled by this timer, so the handler is called
        // after each move of the cursor.
        notice->TimerLinkTimer();
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 notice->palette().color(QPalette::Highlight));
        // The notice is close to the right edge, so the step downwards is what surely leaves it,
        // even if the screen holds the cursor back sideways.
        QCursor::setPos(notice->geometry().bottomRight() + QPoint(50, 50));
        notice->TimerLinkTimer();
        QCOMPARE(label->palette().color(QPalette::WindowText),
                 notice->palette().color(QPalette::WindowText));
    }

    void drag_movesFromTheListedSurfaces_data() {
        QTest::addColumn<QString>("surface");
        // Carried as an int and cast back in the test, so the button type needs no registration as
        // a column.
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("moves");
        for (const char* name : {"NewVer", "Panel1", "Image1", "Label1", "Panel3"}) {
            QTest::addRow("%s left", name) << name << int(Qt::LeftButton) << true;
        }
        // With the rows after it this fixes the rule: the left and middle buttons drag, the right
        // one does not, and the link and Panel2 never do.
        QTest::newRow("Panel1 middle") << "Panel1" << int(Qt::MiddleButton) << true;
        QTest::newRow("Label1 right") << "Label1" << int(Qt::RightButton) << false;
        QTest::newRow("Label2 left") << "Label2" << int(Qt::LeftButton) << false;
        QTest::newRow("Panel2 left") << "Panel2" << int(Qt::LeftButton) << false;
    }
    void drag_movesFromTheListedSurfaces() {
        QFETCH(QString, surface);
        QFETCH(int, button);
        QFETCH(bool, moves);
        TNewVer* notice = makeNotice();
        showNotice(notice);
        // findChild looks only below the notice, so the notice itself has to be picked separately.
        QWidget* target = surface == "NewVer" ? notice : notice->findChild<QWidget*>(surface);
        QVERIFY(target != nullptr);
        const auto mouseButton = static_cast<Qt::MouseButton>(button);
        const QPoint local(4, 4);
        const QPoint start = target->mapToGlobal(local);
        const QPoint before = notice->pos();
        sendMouse(target, QEvent::MouseButtonPress, mouseButton, local, start);
        sendMouse(target, QEvent::MouseMove, mouseButton, local + QPoint(30, 20),
                  start + QPoint(30, 20));
        // The second move is also given from the press point. The notice must end 40, 25 away and
        // not 70, 45, so moves are measured from the start and not added up.
        sendMouse(target, QEvent::MouseMove, mouseButton, local + QPoint(40, 25),
                  start + QPoint(40, 25));
        sendMouse(target, QEvent::MouseButtonRelease, mouseButton, local, start + QPoint(40, 25));
        QCOMPARE(notice->pos(), moves ? before + QPoint(40, 25) : before);
        QCOMPARE(notice->size(), QSize(320, 68));
        QVERIFY(!notice->drag.dragging);
        // Moves after the button is up do nothing.
        sendMouse(notice, QEvent::MouseMove, Qt::NoButton, local, start + QPoint(90, 90));
        QCOMPARE(notice->pos(), moves ? before + QPoint(40, 25) : before);
        // On the link, press and release are a click: it opens, but never drags.
        QCOMPARE(opened.isEmpty(), surface != "Label2");
    }
};

QTEST_MAIN(NewVerTest)
#include "newver_test.moc"
