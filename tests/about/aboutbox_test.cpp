// The About window as a user meets it: its controls, links, the Info menu,
// dragging, the Esc key and the hidden panel slide.
#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "about/aboutbox.h"
#include "about/popupunderbutton.h"
#include "platform/appidentity.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "platform/webaddresses.h"
#include "ui/messagebox.h"

namespace {

// A mouse event at a screen point, as the OS reports it while the window moves.
void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint global) {
    // Qt wants the buttons still held after the event, so a release reports none, while a move
    // reports the held button here and NoButton as its cause.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    // The local position is worked out anew for each event, because the window under the pointer
    // may have moved since the last one.
    QMouseEvent event(type, QPointF(widget->mapFromGlobal(global)), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

// Tests the About window with a fresh instance for each test and each data row. Hooks installed
// once record opened addresses, edited files and messages in the vectors below instead of acting
// on them, and ticks_ stands in for the clock of the popup guard. The tests mostly advance the
// animations by calling the timer slots themselves, so the number of steps is known.
class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controls_haveTheirPlacesAndCaptions_data();
    void controls_haveTheirPlacesAndCaptions();
    void window_isAFixedBlackToolWindowWithItsTexts();
    void buttons_lightCaptionOnDarkFaceInEveryStyle_data();
    void buttons_lightCaptionOnDarkFaceInEveryStyle();
    void paint_showsTheRainSurface();
    void rainAfterShow_reachesTheRightEdge();
    void picturesFollowDevicePixelRatio();

    void links_openTheirAddresses_data();
    void links_openTheirAddresses();
    void license_presentOpensEditor_missingShowsError();

    void infoMenu_guardSuppressesQuickReopen_data();
    void infoMenu_guardSuppressesQuickReopen();

    void drag_movesWindowExceptRightButton_data();
    void drag_movesWindowExceptRightButton();
    void escape_closesOnlyFromTheButtons_data();
    void escape_closesOnlyFromTheButtons();

    void panelSlide_throughItsThreeStates();

private:
    template <typename T>
    T* child(const char* name) {
        // QVERIFY returns without a value and cannot be used in a function that returns a pointer,
        // so a missing child aborts the run instead.
        T* found = box_->findChild<T*>(QString::fromLatin1(name));
        if (!found) {
            qFatal("no child %s", name);
        }
        return found;
    }
    void slidePanelOut();
    static int lightPixels(const QImage& image, int* rightmost = nullptr);

    // The window deletes itself when closed; QPointer then turns null, which cleanup() and the Esc
    // test rely on.
    QPointer<TAboutBox> box_;
    std::vector<std::string> openedAddresses_;
    std::vector<std::filesystem::path> editedFiles_;
    std::vector<MessageRequest> messages_;
    // Unsigned and 32 bits wide, so that the popup rows can run across the wrap to zero.
    std::uint32_t ticks_ = 0;
};

void AboutBoxTest::initTestCase() {
    // The expected window title, the "Pendrel 2.3" label and the link addresses in the rows below
    // come from this identity and host, so a change here must be made there too.
    platform::setAppIdentity({"TOLVANE", "Pendrel", "TOLVANE - Pendrel", "2.3"});
    platform::webAddresses().setHost("about.test:8080");
    rain::seedRandom(99);
    platform::ShellHooks hooks;
    hooks.openAddress = [this](const std::string& url) { openedAddresses_.push_back(url); };
    hooks.openInTextEditor = [this](const std::filesystem::path& file) {
        editedFiles_.push_back(file);
    };
    hooks.restartSelf = [] {};
    hooks.active = true;
    platform::setShellHooks(std::move(hooks));
    // Answering at once keeps a message from waiting for a user who is not there.
    setMessageHandlerForTests([this](const MessageRequest& request) {
        messages_.push_back(request);
        return QMessageBox::Ok;
    });
    // The source reads ticks_ at each call, so a test sets the time by assigning to it before a
    // click.
    setPopupTickSourceForTests([this] { return ticks_; });
}

void AboutBoxTest::init() {
    // The vectors belong to the test object, which lives through the whole run. Without clearing
    // them, checks for exactly one message or address would count those of earlier rows.
    openedAddresses_.clear();
    editedFiles_.clear();
    messages_.clear();
    box_ = new TAboutBox;
}

void AboutBoxTest::cleanup() {
    // Null when the window has already freed itself, and deleting null does nothing.
    delete box_.data();
}

void AboutBoxTest::slidePanelOut() {
    box_->Image1DblClick();
    auto* timer = child<QTimer>("TimerEgg");
    // Steps the slide by hand instead of waiting for the 5 ms timer. The slide takes 80 ticks, so
    // the limit of 200 only stops a loop that would not end.
    for (int tick = 0; tick < 200 && timer->isActive(); ++tick) {
        box_->TimerEggTimer();
    }
    // On failure this leaves only the helper; the calling test is marked as failed but goes on.
    QVERIFY(!timer->isActive());
}

void AboutBoxTest::controls_haveTheirPlacesAndCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    // Positions are relative to the parent widget. Panel1 is centred across the 446 pixel window,
    // (446 - 350) / 2 = 48, and PanelEgg both ways: (446 - 324) / 2 = 61 and (374 - 220) / 2 = 77.
    QTest::newRow("Panel1") << "Panel1" << QRect(48, 42, 350, 291) << QString();
    QTest::newRow("Image2") << "Image2" << QRect(3, 0, 344, 105) << QString();
    QTest::newRow("Bevel1") << "Bevel1" << QRect(9, 122, 34, 34) << QString();
    QTest::newRow("Image1") << "Image1" << QRect(10, 123, 32, 32) << QString();
    QTest::newRow("Label2") << "Label2" << QRect(49, 122, 290, 40) << "Pendrel 2.3";
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(49, 224, 122, 33) << "OK";
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(177, 224, 122, 33) << "Info";
    QTest::newRow("PanelEgg centred") << "PanelEgg" << QRect(61, 77, 324, 220) << QString();
    QTest::newRow("ImageEgg") << "ImageEgg" << QRect(2, 3, 320, 214) << QString();
}

void AboutBoxTest::controls_haveTheirPlacesAndCaptions() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    // Looked up as a plain QWidget because the rows mix panels, labels and buttons; the casts
    // below pick the further checks for each kind.
    auto* widget = box_->findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    // A label row without text is a picture, whose font says nothing.
    if (auto* label = qobject_cast<QLabel*>(widget); label && !text.isEmpty()) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().pixelSize(), 16);
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), text);
        QCOMPARE(button->font().pixelSize(), 16);
        QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::white));
    }
}

void AboutBoxTest::window_isAFixedBlackToolWindowWithItsTexts() {
    QCOMPARE(box_->windowTitle(), QStringLiteral("About Pendrel"));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    QCOMPARE(box_->minimumSize(), QSize(446, 374));
    QCOMPARE(box_->maximumSize(), QSize(446, 374));
    QCOMPARE(box_->windowType(), Qt::Tool);
    QVERIFY(box_->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(box_->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(box_->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(box_->font().pixelSize(), 11);
    QCOMPARE(child<QWidget>("Panel1")->palette().color(QPalette::Window), QColor(Qt::black));
    // The window is not shown in this test, so isVisible() would be false for every child.
    // isVisibleTo asks whether the panel would appear once the window does.
    QVERIFY(!child<QWidget>("PanelEgg")->isVisibleTo(box_));

    auto* link = child<QLabel>("Label5");
    QCOMPARE(link->text(), QStringLiteral("about.test:8080"));
    QCOMPARE(link->toolTip(), QStringLiteral("http://about.test:8080/"));
    QVERIFY(link->font().underline());
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    // QRect::bottom() is top + height - 1, so 290 is the last row of a surface 291 high, which is
    // Panel1's height.
    QCOMPARE(link->geometry().bottom(), 290);
    QCOMPARE(link->width(), 350);

    QStringList items;
    // Joining name and caption lets one comparison check the entries, their captions and their
    // order.
    for (QAction* action : child<QMenu>("PopupMenu1")->actions()) {
        items << action->objectName() + '=' + action->text();
    }
    QCOMPARE(items,
             QStringList({"Credits1=Acknowledgements...", "Howtouninstall1=How to uninstall...",
                          "LicensePrivacyPolicy1=License..."}));

    auto* rainTimer = child<QTimer>("tmTimer");
    QVERIFY(rainTimer->isActive());
    QCOMPARE(rainTimer->interval(), 50);
    QCOMPARE(child<QTimer>("TimerEgg")->interval(), 5);
    // The grid comes from the outer size captured at creation, and covers the
    // client area while the frame is not known.
    QVERIFY(box_->rain().bitmapWidth() >= box_->frameGeometry().width());
    QCOMPARE(box_->rain().matrixWidth(), box_->rain().bitmapWidth() / 8);
    // The division above rounds down, so the bitmap must be wider than the client area: 446 pixels
    // would give 55 columns covering only 440, while 448 give 56 and cover it.
    QVERIFY(box_->rain().matrixWidth() * 8 >= box_->width());
    QCOMPARE(rain::frameCount, 0);
    QCOMPARE(rain::rainChars, QStringLiteral("tol"));
}

// Counts the pixels whose grey value is above 192 and, when asked, stores the x of the rightmost
// one, or -1 if there is none. Positions and counts are in device pixels, so callers scale their
// limits.
int AboutBoxTest::lightPixels(const QImage& image, int* rightmost) {
    int count = 0;
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) > 192) {
                ++count;
                right = std::max(right, x);
            }
        }
    }
    if (rightmost) {
        *rightmost = right;
    }
    return count;
}

void AboutBoxTest::buttons_lightCaptionOnDarkFaceInEveryStyle_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("held");
    // Every style this build can run with (Fusion, Windows; windowsvista on
    // Windows, which draws faces from the system theme).
    for (const QString& style : QStyleFactory::keys()) {
        // Each style gives four rows, two buttons each up and held down, so the number of rows
        // depends on the styles installed.
        for (const char* name : {"BitBtn1", "BitBtn2"}) {
            QTest::addRow("%s %s", qPrintable(style), name) << style << name << false;
            QTest::addRow("%s %s held down", qPrintable(style), name) << style << name << true;
        }
    }
}

void AboutBoxTest::buttons_lightCaptionOnDarkFaceInEveryStyle() {
    QFETCH(QString, style);
    QFETCH(QString, name);
    QFETCH(bool, held);
    QStyle* drawing = QStyleFactory::create(style);
    QVERIFY(drawing);
    // QWidget::setStyle does not take ownership, so the window is made the parent and frees the
    // style with itself.
    drawing->setParent(box_);
    auto* button = child<QPushButton>(qPrintable(name));
    button->setStyle(drawing);
    // Gives the pressed look without a mouse event, so nothing is clicked and the window stays
    // open.
    button->setDown(held);

    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab is in device pixels. Distances grow with the ratio and pixel counts with its
    // square: at 2, the face is sampled at x = 16 and at least 80 light pixels are needed.
    const qreal ratio = shown.devicePixelRatio();
    // The face beside the caption, clear of the edge.
    const QRgb face = shown.pixel(static_cast<int>(8 * ratio), shown.height() / 2);
    QVERIFY2(qGray(face) < 80, qPrintable(QStringLiteral("face %1").arg(face, 8, 16)));
    // The caption is light on it: some light pixels, far from a light face.
    int captionRight = 0;
    const int light = lightPixels(shown, &captionRight);
    const int area = shown.width() * shown.height();
    // The lower limit shows that a caption was drawn, the upper one that the face did not turn
    // light. For a face of 122 by 33 pixels at ratio 1 the count must lie from 20 to below 805.
    QVERIFY2(light >= 20 * ratio * ratio && light < area / 5,
             qPrintable(QStringLiteral("%1 light pixels of %2").arg(light).arg(area)));

    if (button->icon().isNull()) {
        return;
    }
    // The picture shows light at the caption's right.
    const QIcon picture = button->icon();
    // A second grab without the picture gives the caption's own light pixels and right edge, so
    // the differences below can be put down to the picture.
    button->setIcon(QIcon());
    int bareRight = 0;
    const int bare =
        lightPixels(button->grab().toImage().convertToFormat(QImage::Format_RGB32), &bareRight);
    button->setIcon(picture);
    QVERIFY2(
        light - bare >= 8 * ratio * ratio,
        qPrintable(
            QStringLiteral("%1 light pixels with the picture, %2 without").arg(light).arg(bare)));
    QVERIFY(captionRight > bareRight + 4 * ratio);
}

void AboutBoxTest::paint_showsTheRainSurface() {
    box_->show();
    QVERIFY(QTest::qWaitForWindowExposed(box_));
    // Frames are drawn by hand so that there is rain to compare without waiting for the 50 ms
    // timer.
    for (int frame = 0; frame < 30; ++frame) {
        box_->tmTimerTimer();
    }
    // Nothing runs the event loop from the last frame to the comparison, so the rain timer cannot
    // change the surface between the grab and the reading of its pixels.
    const QImage shown = box_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& surface = box_->rain().outCanvas();
    QCOMPARE(shown.size(), surface.size());
    // The margin left of Panel1 shows the rain as drawn.
    int lit = 0;
    for (int y = 0; y < shown.height(); ++y) {
        // 48 is Panel1's left edge in logical pixels. With a higher ratio the margin is wider in
        // device pixels, so these columns still lie inside it.
        for (int x = 0; x < 48; ++x) {
            QCOMPARE(shown.pixel(x, y), surface.pixel(x, y));
            lit += surface.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
        }
    }
    // Two wholly black images would be equal as well; this makes sure that rain was there to
    // compare.
    QVERIFY(lit > 0);
}

void AboutBoxTest::rainAfterShow_reachesTheRightEdge() {
    // Seeded again so that the rain here does not hang on how many random numbers the earlier
    // tests drew.
    rain::seedRandom(17);
    box_->show();
    QVERIFY(QTest::qWaitForWindowExposed(box_));
    const MatrixRain& rain = box_->rain();
    const QImage& surface = rain.outCanvas();
    // Columns reach past the client area's right edge...
    QVERIFY2(rain.matrixWidth() * rain.charWidth() >= surface.width(),
             qPrintable(QStringLiteral("%1 columns for %2 pixels")
                            .arg(rain.matrixWidth())
                            .arg(surface.width())));
    // ...and characters fall in the strip beyond the last whole column.
    const int strip = surface.width() / rain.charWidth() * rain.charWidth();
    // The strip is what whole columns leave over: with 446 pixels and characters 8 wide it starts
    // at 440 and is 6 wide. A width that divides evenly would leave nothing to look at, so that
    // case fails here instead of in the loop.
    QVERIFY(strip < surface.width());
    int lit = 0;
    // Characters fall at random, so the loop ends at the first lit pixel and gives up after 200
    // frames.
    for (int frame = 0; frame < 200 && lit == 0; ++frame) {
        box_->tmTimerTimer();
        for (int y = 0; y < surface.height(); ++y) {
            for (int x = strip; x < surface.width(); ++x) {
                lit += surface.pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
            }
        }
    }
    QVERIFY(lit > 0);
}

void AboutBoxTest::picturesFollowDevicePixelRatio() {
    const qreal ratio = box_->devicePixelRatioF();
    // Only a run started with this scale factor knows its ratio beforehand; any other run is
    // checked against the ratio the window reports.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2")) {
        QCOMPARE(ratio, 2.0);
    }
    const auto check = [ratio](const QPixmap& picture, QSize logical) {
        QCOMPARE(picture.devicePixelRatio(), ratio);
        // QPixmap::size() counts device pixels: at ratio 2 the 32 by 32 icon must hold 64 by 64,
        // or it would be stretched when drawn.
        QCOMPARE(picture.size(), (QSizeF(logical) * ratio).toSize());
    };
    check(child<QLabel>("Image2")->pixmap(), QSize(344, 105));
    check(child<QLabel>("ImageEgg")->pixmap(), QSize(320, 214));
    check(child<QLabel>("Image1")->pixmap(), QSize(32, 32));
    QCOMPARE(box_->rain().outCanvas().size(), (QSizeF(446, 374) * ratio).toSize());
}

void AboutBoxTest::links_openTheirAddresses_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("address");

    // The host set in initTestCase carries a port, which must reach each address, the https one
    // included.
    QTest::newRow("web site") << "Label5"
                              << "http://about.test:8080/";
    QTest::newRow("acknowledgements")
        << "Credits1"
        << "https://about.test:8080/blog/credits-and-acknowledgements/";
    QTest::newRow("uninstall") << "Howtouninstall1"
                               << "http://about.test:8080/blog/how-to-uninstall-tolvane-software/";
}

void AboutBoxTest::links_openTheirAddresses() {
    QFETCH(QString, control);
    QFETCH(QString, address);

    // The control column names either a label or a menu action. A label is clicked in the shown
    // window; an action is triggered directly, without opening the menu.
    if (auto* label = box_->findChild<QLabel*>(control)) {
        box_->show();
        QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(label->width() / 2, 3));
    } else {
        box_->findChild<QAction*>(control)->trigger();
    }
    // Comparing the whole list also catches an address opened twice.
    QCOMPARE(openedAddresses_, std::vector<std::string>{address.toStdString()});
}

void AboutBoxTest::license_presentOpensEditor_missingShowsError() {
    const std::filesystem::path file = platform::executableDir() / "license.txt";
    // A file left by an earlier run would hide the error case. Removing one that is not there is
    // no error.
    std::filesystem::remove(file);
    auto* license = child<QAction>("LicensePrivacyPolicy1");

    license->trigger();
    QVERIFY(editedFiles_.empty());
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(messages_[0].type, MsgDlgType::Error);
    QCOMPARE(messages_[0].caption, QStringLiteral("License"));
    QCOMPARE(messages_[0].text, QStringLiteral("File not found!"));

    // The stream is a temporary, destroyed at the end of the statement, so the text is written and
    // the file closed before the action runs.
    std::ofstream(file) << "license text\n";
    license->trigger();
    // Removed before the checks, because a failing QCOMPARE returns at once and would leave the
    // file behind.
    std::filesystem::remove(file);
    // Still the one message from the first trigger: opening the file adds none.
    QCOMPARE(messages_.size(), std::size_t{1});
    QCOMPARE(editedFiles_, std::vector<std::filesystem::path>{file});
}

void AboutBoxTest::infoMenu_guardSuppressesQuickReopen_data() {
    QTest::addColumn<quint32>("closedAt");
    QTest::addColumn<quint32>("clickAt");
    QTest::addColumn<bool>("opens");

    QTest::newRow("99 ms after the close") << 5000u << 5099u << false;
    QTest::newRow("same tick") << 5000u << 5000u << false;
    QTest::newRow("100 ms after the close") << 5000u << 5100u << true;
    // The elapsed time has to be an unsigned difference: 0x20 - 0xFFFFFFC0 wraps to 0x60, 96 ms
    // and still guarded, while the next row gives 0x70, 112 ms and free to open.
    QTest::newRow("across the tick wrap") << 0xFFFFFFC0u << 0x00000020u << false;
    QTest::newRow("long after, across the wrap") << 0xFFFFFFC0u << 0x00000030u << true;
}

void AboutBoxTest::infoMenu_guardSuppressesQuickReopen() {
    QFETCH(quint32, closedAt);
    QFETCH(quint32, clickAt);
    QFETCH(bool, opens);

    box_->show();
    QVERIFY(QTest::qWaitForWindowExposed(box_));
    auto* info = child<QPushButton>("BitBtn2");
    auto* menu = child<QMenu>("PopupMenu1");
    int shown = 0;
    QPoint shownAt;
    // The menu runs its own loop; close it as soon as it is up.
    connect(menu, &QMenu::aboutToShow, this, [&] {
        ++shown;
        // A zero timer fires only once the menu's own loop runs. By then the menu has been placed,
        // so its position can be read, which would be too early in aboutToShow itself.
        QTimer::singleShot(0, menu, [&] {
            shownAt = menu->pos();
            menu->close();
        });
    });

    // The click returns only after the menu has closed, so this is also the time at which the
    // guard sees it close.
    ticks_ = closedAt;
    QTest::mouseClick(info, Qt::LeftButton);
    QCOMPARE(shown, 1);
    // The menu's top left corner belongs at the button's bottom left one.
    QCOMPARE(shownAt, info->mapToGlobal(QPoint(0, info->height())));

    ticks_ = clickAt;
    QTest::mouseClick(info, Qt::LeftButton);
    QCOMPARE(shown, opens ? 2 : 1);
    if (!opens) {
        // The suppressed click cleared the guard.
        QTest::mouseClick(info, Qt::LeftButton);
        QCOMPARE(shown, 2);
    }
}

void AboutBoxTest::drag_movesWindowExceptRightButton_data() {
    // An empty surface stands for the window itself, and "at" is in the coordinates of the surface
    // named.
    QTest::addColumn<QString>("surface");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");

    QTest::newRow("window, left") << "" << QPoint(10, 10) << Qt::LeftButton << true;
    QTest::newRow("window, middle") << "" << QPoint(10, 10) << Qt::MiddleButton << true;
    QTest::newRow("window, right") << "" << QPoint(10, 10) << Qt::RightButton << false;
    QTest::newRow("Panel1, left") << "Panel1" << QPoint(5, 200) << Qt::LeftButton << true;
    QTest::newRow("Panel1, middle") << "Panel1" << QPoint(5, 200) << Qt::MiddleButton << true;
    QTest::newRow("Image1, left") << "Image1" << QPoint(5, 5) << Qt::LeftButton << true;
    QTest::newRow("Image2, left") << "Image2" << QPoint(50, 50) << Qt::LeftButton << true;
    QTest::newRow("Image2, right") << "Image2" << QPoint(50, 50) << Qt::RightButton << false;
    QTest::newRow("Label2, middle") << "Label2" << QPoint(5, 5) << Qt::MiddleButton << true;
    QTest::newRow("ImageEgg, left") << "ImageEgg" << QPoint(50, 50) << Qt::LeftButton << true;
    QTest::newRow("Label5 is a link") << "Label5" << QPoint(5, 5) << Qt::LeftButton << false;
}

void AboutBoxTest::drag_movesWindowExceptRightButton() {
    QFETCH(QString, surface);
    QFETCH(QPoint, at);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);

    box_->show();
    QVERIFY(QTest::qWaitForWindowExposed(box_));
    box_->move(100, 80);
    // ImageEgg lies on a panel that stays hidden until the slide starts, so the slide is run
    // first.
    if (surface == QLatin1String("ImageEgg")) {
        slidePanelOut();
    }
    QWidget* widget = surface.isEmpty() ? box_.data() : box_->findChild<QWidget*>(surface);
    QVERIFY(widget);
    // Read back instead of assuming (100, 80), since a window manager may place the window
    // elsewhere.
    const QPoint start = box_->pos();

    const QPoint origin = widget->mapToGlobal(at);
    sendMouse(widget, QEvent::MouseButtonPress, button, origin);
    sendMouse(widget, QEvent::MouseMove, button, origin + QPoint(20, 15));
    const QPoint afterFirst = box_->pos();
    // Offsets count from the press point, not from the previous move. The window must end at start
    // + (16, 21); a drag that added up the moves would end at start + (36, 36).
    sendMouse(widget, QEvent::MouseMove, button, origin + QPoint(16, 21));
    sendMouse(widget, QEvent::MouseButtonRelease, button, origin + QPoint(16, 21));
    // A move after the release, with no button held, must no longer carry the window along.
    sendMouse(widget, QEvent::MouseMove, Qt::NoButton, origin + QPoint(40, 40));

    if (moves) {
        QCOMPARE(afterFirst, start + QPoint(20, 15));
        QCOMPARE(box_->pos(), start + QPoint(16, 21));
    } else {
        QCOMPARE(box_->pos(), start);
    }
}

void AboutBoxTest::escape_closesOnlyFromTheButtons_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("closes");

    QTest::newRow("OK button") << "BitBtn1" << true;
    QTest::newRow("Info button") << "BitBtn2" << true;
    QTest::newRow("window itself") << "" << false;
    QTest::newRow("picture") << "Image2" << false;
}

void AboutBoxTest::escape_closesOnlyFromTheButtons() {
    QFETCH(QString, focus);
    QFETCH(bool, closes);

    box_->show();
    QVERIFY(QTest::qWaitForWindowExposed(box_));
    QWidget* target = focus.isEmpty() ? box_.data() : box_->findChild<QWidget*>(focus);
    target->setFocus();
    // The key goes straight to the target widget, so each row tests how that widget passes Esc on,
    // not which one holds the focus.
    QTest::keyClick(target, Qt::Key_Escape);
    // Closing hides the window at once but frees it later from the event loop, so box_ can still
    // be asked here. QTRY_VERIFY below runs that loop until the pointer turns null.
    QCOMPARE(box_->isVisible(), !closes);
    if (closes) {
        // Closing frees the window.
        QTRY_VERIFY(box_.isNull());
    }
}

void AboutBoxTest::panelSlide_throughItsThreeStates() {
    auto* panel = child<QWidget>("Panel1");
    auto* egg = child<QWidget>("PanelEgg");
    auto* timer = child<QTimer>("TimerEgg");
    box_->show();

    // In place: the cat is hidden, a double-click on it is impossible; the
    // icon starts the slide.
    QTest::mouseDClick(child<QWidget>("Image1"), Qt::LeftButton);
    QVERIFY(timer->isActive());
    QVERIFY(egg->isVisible());

    // Sliding: 5 px per tick; double-clicks on either picture change nothing.
    box_->TimerEggTimer();
    // Two ticks of 5 px take the panel from 48 to 58. The count is exact only while nothing in
    // this test runs the event loop, where the real timer would add ticks of its own.
    box_->TimerEggTimer();
    QCOMPARE(panel->pos(), QPoint(58, 42));
    QTest::mouseDClick(child<QWidget>("Image1"), Qt::LeftButton);
    QTest::mouseDClick(child<QWidget>("ImageEgg"), Qt::LeftButton);
    QVERIFY(timer->isActive());
    QVERIFY(egg->isVisible());
    QCOMPARE(panel->pos(), QPoint(58, 42));

    // Out: the timer stops on the first tick that puts Panel1 past the edge.
    int ticks = 2;
    while (timer->isActive() && ticks < 200) {
        box_->TimerEggTimer();
        ++ticks;
    }
    // After 79 ticks the panel is at 48 + 395 = 443, still inside the 446 pixel window; the 80th
    // puts it at 448, the first position past the edge.
    QCOMPARE(ticks, 80);
    QCOMPARE(panel->pos(), QPoint(448, 42));
    QVERIFY(egg->isVisible());

    // The cat puts the panel back, centred horizontally, its top untouched.
    panel->move(panel->x(), 50);
    QTest::mouseDClick(child<QWidget>("ImageEgg"), Qt::LeftButton);
    QVERIFY(!egg->isVisible());
    QVERIFY(!timer->isActive());
    // The x is the centred (446 - 350) / 2 = 48. The panel was moved to y = 50 beforehand because
    // at its usual 42 a reset of the top would go unnoticed.
    QCOMPARE(panel->pos(), QPoint(48, 50));
}

// Supplies a main with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(AboutBoxTest)
#include "aboutbox_test.moc"
