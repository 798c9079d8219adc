// The update notice on a real window system, as a user meets it: wholly on
// the screen, and its link opening on a click made with the pointer (xdotool,
// through the X server and, under Wayland, the compositor). Runs under X11
// (xvfb-run, xcb), where the notice sits in the top-right corner, and under
// Wayland (under_weston.sh), where the compositor places it.
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <cstring>

#include "platform/shell.h"
#include "platform/webaddresses.h"
#include "tests/fixtures/openedaddresses.h"
#include "update/newver.h"

namespace {

bool underWayland() {
    return TNewVer::placementOn(QGuiApplication::platformName()) ==
           TNewVer::Placement::ByCompositor;
}

// What the screen shows now: under Wayland a client cannot read the screen,
// so Weston's own screenshooter (allowed by its --debug) writes it to a file.
QImage screenshot() {
    if (!underWayland()) {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
    QTemporaryDir dir;
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(10000)) {
        return {};
    }
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.png")});
    return files.isEmpty() ? QImage() : QImage(dir.filePath(files.first()));
}

// The top-left corner of the place where `part` shows in `whole` pixel for
// pixel, or (-1, -1): found means every pixel of it is on the screen.
QPoint findImage(const QImage& whole, const QImage& part) {
    const QImage screen = whole.convertToFormat(QImage::Format_RGB32);
    const QImage image = part.convertToFormat(QImage::Format_RGB32);
    const auto rowBytes = static_cast<std::size_t>(image.width()) * 4;
    for (int y = 0; y + image.height() <= screen.height(); ++y) {
        for (int x = 0; x + image.width() <= screen.width(); ++x) {
            int row = 0;
            while (row < image.height() &&
                   std::memcmp(screen.constScanLine(y + row) + std::size_t(x) * 4,
                               image.constScanLine(row), rowBytes) == 0) {
                ++row;
            }
            if (row == image.height()) {
                return {x, y};
            }
        }
    }
    return {-1, -1};
}

// Moves the pointer on the X screen, then presses, releases or clicks the
// left button there (`button`: "mousedown", "mouseup", "click" or empty), as
// a user would.
bool pointer(QPoint at, const QString& button = {}) {
    QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()),
                          QString::number(at.y())};
    if (!button.isEmpty()) {
        arguments << button << QStringLiteral("1");
    }
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Where the notice shows on the screen once the window system has drawn it,
// or (-1, -1) when it is not wholly on the screen.
QPoint whereShown(TNewVer* notice) {
    // Frames may lag behind the show, and the link's hover colour may change
    // meanwhile: the notice is drawn afresh for each look.
    QPoint at(-1, -1);
    const QDeadlineTimer drawnBy(3000);
    while ((at = findImage(screenshot(), notice->grab().toImage())).x() < 0 &&
           !drawnBy.hasExpired()) {
        QTest::qWait(50);
    }
    return at;
}

}  // namespace

class NoticeOnScreenTest : public QObject {
    Q_OBJECT

private:
    const QString link = QStringLiteral("https://dl.tolvane.example/pendrel-2.4.exe");
    QStringList opened;
    std::unique_ptr<QWidget> mainWindow;

    // A notice as the main window's timer opens it, shown by itself.
    TNewVer* shownNotice() {
        auto* notice = new TNewVer(mainWindow.get(), QStringLiteral("2.4"), link);
        if (!QTest::qWaitFor([notice] { return notice->isVisible(); }) ||
            !QTest::qWaitForWindowExposed(notice) ||
            !QTest::qWaitFor([notice] { return notice->size() == QSize(320, 68); })) {
            return nullptr;
        }
        return notice;
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb") && !underWayland()) {
            QSKIP("needs a real window system: X11 (xvfb-run) or Wayland (under_weston.sh)");
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            QSKIP("needs xdotool for the pointer");
        }
        platform::webAddresses().setHost("127.0.0.1:9");
        recordOpenedAddresses(opened);
    }
    void init() {
        opened.clear();
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(200, 100);
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        // Off the notice wherever it goes (under Weston, on its panel along
        // the top, which windows are kept off), so that neither the pointer
        // that Weston draws nor the link's hover colour is in the way.
        QVERIFY(pointer(QPoint(1, 1)));
    }
    void cleanup() { mainWindow.reset(); }
    void cleanupTestCase() { platform::setShellHooks({}); }

    void notice_isWhollyOnScreenAndItsLinkOpensOnAClick() {
        TNewVer* notice = shownNotice();
        QVERIFY(notice != nullptr);
        const QPoint at = whereShown(notice);
        QVERIFY2(at.x() >= 0, "the notice is not wholly on the screen");
        if (!underWayland()) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            QCOMPARE(at, QPoint(screen.right() + 1 - 320 - 5, screen.top() + 5));
        }

        auto* label = notice->findChild<QLabel*>(QStringLiteral("Label2"));
        QVERIFY(pointer(at + label->mapTo(notice, label->rect().center()), "click"));
        QTRY_COMPARE(opened, QStringList{link});
        QTRY_VERIFY(!notice->isVisible());
    }

    // By its picture; under Wayland the compositor moves it.
    void notice_followsTheDraggingPointer() {
        TNewVer* notice = shownNotice();
        QVERIFY(notice != nullptr);
        const QPoint at = whereShown(notice);
        QVERIFY2(at.x() >= 0, "the notice is not wholly on the screen");
        // Towards the screen's middle, so that it stays wholly on it.
        const QRect screen =
            underWayland() ? QRect(0, 0, 360, 140) : QGuiApplication::primaryScreen()->geometry();
        const QPoint step(at.x() + 160 < screen.center().x() ? 4 : -4,
                          at.y() + 34 < screen.center().y() ? 3 : -3);
        auto* image = notice->findChild<QWidget*>(QStringLiteral("Image1"));
        const QPoint grip = at + image->mapTo(notice, image->rect().center());
        QVERIFY(pointer(grip, "mousedown"));
        QTest::qWait(200);  // the press reaches the notice, which starts the move
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(pointer(grip + i * step));
            QTest::qWait(50);
        }
        QVERIFY(pointer(grip + 3 * step, "mouseup"));
        QVERIFY(pointer(QPoint(1, 1)));
        QCOMPARE(whereShown(notice), at + 3 * step);
        QVERIFY(opened.isEmpty());
    }
};

QTEST_MAIN(NoticeOnScreenTest)
#include "noticeonscreen_test.moc"
