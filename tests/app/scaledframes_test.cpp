// The main window's fields and buttons keep their whole frames at the
// screen's scale: read from the pixels the window draws, so an edge rounded
// away or painted over by a neighbour is caught. ctest runs it once per scale
// (QT_SCALE_FACTOR on Linux, the display's DPI under Wine), and once after a
// move to another screen of another scale.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "app/appform.h"
#include "app/filename.h"
#include "platform/webaddresses.h"

namespace {

// A frame's pixel stands out from the face around the control and from the
// control's own background by more than this, in one channel at least.
constexpr int kContrast = 24;

int difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// One side of a control: where it runs along and the band across it (in
// image pixels) that its frame line must touch.
struct Edge {
    const char* name;
    bool horizontal;
    int alongFirst, alongLast;  // inclusive, corners left out
    int acrossFirst, acrossLast;
};

// The four sides of `rect` (logical pixels of the window) in an image drawn
// at `ratio`. The band covers the outermost two logical pixels of each
// side: a frame drawn there is whole, one rounded away or painted over is
// not.
std::array<Edge, 4> edgesOf(const QRect& rect, qreal ratio) {
    const auto at = [ratio](qreal logical) { return logical * ratio; };
    const int corner = 3;  // rounded corners of buttons
    const int left = int(std::floor(at(rect.x())));
    const int right = int(std::ceil(at(rect.x() + rect.width()))) - 1;
    const int top = int(std::floor(at(rect.y())));
    const int bottom = int(std::ceil(at(rect.y() + rect.height()))) - 1;
    const int innerLeft = int(std::ceil(at(rect.x() + 2))) - 1;
    const int innerRight = int(std::floor(at(rect.x() + rect.width() - 2)));
    const int innerTop = int(std::ceil(at(rect.y() + 2))) - 1;
    const int innerBottom = int(std::floor(at(rect.y() + rect.height() - 2)));
    const int alongLeft = int(std::ceil(at(rect.x() + corner)));
    const int alongRight = int(std::floor(at(rect.x() + rect.width() - corner)));
    const int alongTop = int(std::ceil(at(rect.y() + corner)));
    const int alongBottom = int(std::floor(at(rect.y() + rect.height() - corner)));
    return {{
        {"top", true, alongLeft, alongRight, top, innerTop},
        {"bottom", true, alongLeft, alongRight, innerBottom, bottom},
        {"left", false, alongTop, alongBottom, left, innerLeft},
        {"right", false, alongTop, alongBottom, innerRight, right},
    }};
}

// The first place along `edge` where no pixel of the band is a frame's, or
// -1 when the frame runs the whole way.
int firstGap(const QImage& image, const Edge& edge, QRgb face, QRgb inside) {
    for (int along = edge.alongFirst; along <= edge.alongLast; ++along) {
        bool framed = false;
        for (int across = edge.acrossFirst; across <= edge.acrossLast && !framed; ++across) {
            const QPoint p = edge.horizontal ? QPoint(along, across) : QPoint(across, along);
            const QRgb pixel = image.pixel(p);
            framed = difference(pixel, face) > kContrast && difference(pixel, inside) > kContrast;
        }
        if (!framed) {
            return along;
        }
    }
    return -1;
}

}  // namespace

class ScaledFramesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir settings_;
    std::unique_ptr<TAppForm> form_;
    // The window's pixels at the screen's scale (grab() paints and clips
    // every widget as the screen's painting does): at start, and after a
    // Verify that turned every result field red.
    QImage atStart_;
    QImage afterVerify_;
    qreal ratio_ = 1;

    QImage grabWindow() {
        // Let every pending change of layout and paint settle first.
        QTest::qWait(200);
        ratio_ = form_->windowHandle()->devicePixelRatio();
        return form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase() {
        // Nothing reaches out: no update check.
        platform::webAddresses().setHost("127.0.0.1:9");
        const std::filesystem::path folder = nativeFileName(settings_.path());
        form_ = std::make_unique<TAppForm>(CommandLineArguments{}, folder / "");
        form_->findChild<QTimer*>(QStringLiteral("TimerChecker"))->stop();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // With a second screen, the window moves there from the first one.
        if (const QList<QScreen*> screens = QGuiApplication::screens(); screens.size() > 1) {
            form_->move(screens.last()->geometry().topLeft() + QPoint(40, 40));
            QTRY_COMPARE(form_->screen(), screens.last());
        }
        atStart_ = grabWindow();
        form_->findChild<QPlainTextEdit*>(QStringLiteral("MemoHash"))
            ->setPlainText(QStringLiteral("0"));
        form_->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        afterVerify_ = grabWindow();
        if (const QByteArray scale = qgetenv("PENDREL_EXPECTED_SCALE"); !scale.isEmpty()) {
            // The run is at the scale it is registered for.
            QCOMPARE(ratio_, scale.toDouble());
        }
        // The whole window, menu bar included (the title bar is the system's).
        for (const QImage& image : {atStart_, afterVerify_}) {
            QVERIFY2(std::abs(image.width() - form_->width() * ratio_) <= 1 &&
                         std::abs(image.height() - form_->height() * ratio_) <= 1,
                     qPrintable(QStringLiteral("%1 x %2 pixels for %3 x %4 at %5")
                                    .arg(image.width())
                                    .arg(image.height())
                                    .arg(form_->width())
                                    .arg(form_->height())
                                    .arg(ratio_)));
        }
    }

    void frames_drawnWhole_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("afterVerify");
        for (const char* name : {"Edit1", "Button3", "Edit7", "Button8", "Edit2", "Edit6",
                                 "Button7", "Edit3", "Button4", "Edit4", "Button5", "Edit5",
                                 "Button6", "MemoHash", "Button1", "Button2"}) {
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        }
        // Verify's colours fill the result fields up to their frames, never
        // over them.
        for (const char* name : {"Edit2", "Edit6", "Edit3", "Edit4", "Edit5"}) {
            QTest::addRow("%s after Verify", name) << QString::fromLatin1(name) << true;
        }
    }

    void frames_drawnWhole() {
        QFETCH(QString, control);
        QFETCH(bool, afterVerify);
        auto* widget = form_->findChild<QWidget*>(control);
        QVERIFY(widget);
        const QRect rect(widget->mapTo(form_.get(), QPoint(0, 0)), widget->size());
        const QRgb face = form_->palette().color(QPalette::Window).rgb();
        const QRgb inside =
            widget->palette()
                .color(qobject_cast<QAbstractButton*>(widget) ? QPalette::Button : QPalette::Base)
                .rgb();
        for (const Edge& edge : edgesOf(rect, ratio_)) {
            const int gap = firstGap(afterVerify ? afterVerify_ : atStart_, edge, face, inside);
            QVERIFY2(gap < 0, qPrintable(QStringLiteral("the %1 edge has a gap at %2 px (scale %3)")
                                             .arg(QLatin1String(edge.name))
                                             .arg(gap)
                                             .arg(ratio_)));
        }
    }
};

QTEST_MAIN(ScaledFramesTest)
#include "scaledframes_test.moc"
