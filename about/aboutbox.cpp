/*
 * Builds a fixed-size black window whose background is an animated image, and wires up its
 * controls, menu, links and window dragging. Ticks of tmTimer make rain_ draw one frame into its
 * own image; rain_ reports the changed rectangles to repaintCanvas, which schedules updates, and
 * paintEvent copies those parts to the screen. canvasRatio_ converts between the window's logical
 * pixels and the image's device pixels, so it has to be set before rain_ is initialised again.
 * Mouse events on child widgets arrive through eventFilter and those on the window itself through
 * the mouse handlers, and both feed the same drag_. TimerEgg slides Panel1 out of the window to
 * uncover PanelEgg beneath it.
 */
#include "about/aboutbox.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "about/darkbutton.h"
#include "about/popupunderbutton.h"
#include "platform/appidentity.h"
#include "platform/fileinfo.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "platform/webaddresses.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/messagebox.h"
#include "ui/windowplacement.h"

namespace {

const QColor kLime(0, 255, 0);
// These sizes are logical pixels; the device pixel ratio is handed over separately when the
// pixmaps are made.
const QSize kLogoSize(344, 105);
const QSize kCatSize(320, 214);
const QSize kIconSize(32, 32);

// Rounds each side to the nearest device pixel, halves upwards for these positive sizes: 446 x 374
// at ratio 1.25 is 557.5 x 467.5 and becomes 558 x 468.
QSize toDevice(QSize logical, qreal ratio) {
    return QSize(static_cast<int>(std::lround(logical.width() * ratio)),
                 static_cast<int>(std::lround(logical.height() * ratio)));
}

// Changes two roles in a copy of the widget's palette and keeps the rest. The background role
// shows only where the widget fills its own background, which is why the panels also turn on
// autoFillBackground.
void setColours(QWidget* widget, const QColor& background, const QColor& text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

QLabel* makePicture(QWidget* parent, const char* name, QRect geometry) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setGeometry(geometry);
    picture->setAlignment(Qt::AlignCenter);
    return picture;
}

QPushButton* makeButton(QWidget* parent, const char* name, QRect geometry) {
    auto* button = new DarkButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(tahomaFont(16));
    return button;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    // Closing deletes the object, so it must be created with new and not touched after it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(446, 374);
    setFont(tahomaFont(11));
    setColours(this, Qt::black, Qt::white);
    // Every pixel comes from the rain surface.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The controls must exist before the code below, which sets their captions and pictures
    // through the member pointers.
    createControls();
    // The native window gives the outer size the rain's grid is made from,
    // and the screen changes the pictures follow.
    winId();
    // windowHandle() is null until the native window exists, so this depends on the winId() call
    // above.
    if (QWindow* window = windowHandle()) {
        connect(window, &QWindow::screenChanged, this, &TAboutBox::FormAfterMonitorDpiChanged);
    }

    // The characters must be set before StartRain, which renders one glyph for each of them; a
    // later change would show only after the next InitMatrix.
    rain::rainChars = QStringLiteral("tol");
    StartRain();
    const platform::AppIdentity& identity = platform::appIdentity();
    setWindowTitle(QStringLiteral("About %1").arg(QString::fromStdString(identity.AppProduct)));
    Image1->setPixmap(applicationIcon().pixmap(kIconSize, devicePixelRatioF()));
    Label2->setText(QString::fromStdString(identity.AppProduct) + QLatin1Char(' ') +
                    QString::fromStdString(identity.AppVersion));
    BitBtn1->setText(QStringLiteral("OK"));
    BitBtn2->setText(QStringLiteral("Info"));
    Credits1->setText(QStringLiteral("Acknowledgements..."));
    Howtouninstall1->setText(QStringLiteral("How to uninstall..."));
    LicensePrivacyPolicy1->setText(QStringLiteral("License..."));
    HighDPIImageYukle();
    // With the 446 x 374 window and the 324 x 220 panel this gives (61, 77).
    PanelEgg->move((width() - PanelEgg->width()) / 2, (height() - PanelEgg->height()) / 2);

    centreOnScreen(*this, screen());
}

void TAboutBox::createControls() {
    // Created first so that it lies beneath Panel1.
    PanelEgg = new QWidget(this);
    PanelEgg->setObjectName(QStringLiteral("PanelEgg"));
    PanelEgg->setGeometry(0, 0, 324, 220);
    PanelEgg->setAutoFillBackground(true);
    setColours(PanelEgg, Qt::black, Qt::white);
    PanelEgg->hide();
    // Only the listed surfaces drag the window; presses elsewhere stay put.
    PanelEgg->setAttribute(Qt::WA_NoMousePropagation);
    ImageEgg = makePicture(PanelEgg, "ImageEgg", QRect(QPoint(2, 3), kCatSize));

    // Created after PanelEgg and therefore stacked above it. Its x of 48 is the centred position,
    // (446 - 350) / 2, which ImageEggDblClick computes again to bring the panel back.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(48, 42, 350, 291);
    Panel1->setAutoFillBackground(true);
    Panel1->setFont(tahomaFont(11));
    setColours(Panel1, Qt::black, Qt::white);

    Image2 = makePicture(Panel1, "Image2", QRect(QPoint(3, 0), kLogoSize));

    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    // One pixel larger on each side than the 32 x 32 icon at (10, 123), so the sunken edge frames
    // it. Image1 is created afterwards and so lies on top.
    Bevel1->setGeometry(9, 122, 34, 34);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel1->setLineWidth(1);
    Bevel1->setAttribute(Qt::WA_NoMousePropagation);
    QPalette bevelPalette = Bevel1->palette();
    bevelPalette.setColor(QPalette::Dark, QColor(128, 128, 128));
    bevelPalette.setColor(QPalette::Light, Qt::white);
    Bevel1->setPalette(bevelPalette);

    Image1 = makePicture(Panel1, "Image1", QRect(QPoint(10, 123), kIconSize));

    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(49, 122, 290, 40);
    Label2->setFont(tahomaFont(16));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    BitBtn1 = makeButton(Panel1, "BitBtn1", QRect(49, 224, 122, 33));
    BitBtn2 = makeButton(Panel1, "BitBtn2", QRect(177, 224, 122, 33));
    BitBtn2->setIcon(svgIcon(QStringLiteral("arrow")));
    BitBtn2->setIconSize(QSize(16, 16));

    Label5 = new QLabel(Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont linkFont = faceFont(QStringLiteral("MS Sans Serif"), 11);
    linkFont.setUnderline(true);
    Label5->setFont(linkFont);
    // The label is exactly one text line high and sits on the panel's bottom edge, so the
    // clickable strip follows the font's real height.
    const int linkHeight = QFontMetrics(linkFont).height();
    Label5->setGeometry(0, Panel1->height() - linkHeight, Panel1->width(), linkHeight);
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label5->setCursor(Qt::PointingHandCursor);
    // Keeps a press on the link from reaching Panel1, where it would start a window drag.
    Label5->setAttribute(Qt::WA_NoMousePropagation);
    setColours(Label5, Qt::black, kLime);
    Label5->setText(QString::fromStdString(platform::webAddresses().host()));
    Label5->setToolTip(QString::fromStdString(platform::webAddresses().siteBase(false) + "/"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The actions start without text; the constructor fills in their captions.
    Credits1 = PopupMenu1->addAction(QString());
    Credits1->setObjectName(QStringLiteral("Credits1"));
    Howtouninstall1 = PopupMenu1->addAction(QString());
    Howtouninstall1->setObjectName(QStringLiteral("Howtouninstall1"));
    LicensePrivacyPolicy1 = PopupMenu1->addAction(QString());
    LicensePrivacyPolicy1->setObjectName(QStringLiteral("LicensePrivacyPolicy1"));

    tmTimer = new QTimer(this);
    tmTimer->setObjectName(QStringLiteral("tmTimer"));
    // At most 20 animation frames a second.
    tmTimer->setInterval(50);
    TimerEgg = new QTimer(this);
    TimerEgg->setObjectName(QStringLiteral("TimerEgg"));
    TimerEgg->setInterval(5);

    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox::close);
    connect(BitBtn2, &QPushButton::clicked, this, &TAboutBox::BitBtn2Click);
    connect(Credits1, &QAction::triggered, this, &TAboutBox::Credits1Click);
    connect(Howtouninstall1, &QAction::triggered, this, &TAboutBox::Howtouninstall1Click);
    connect(LicensePrivacyPolicy1, &QAction::triggered, this,
            &TAboutBox::LicensePrivacyPolicy1Click);
    connect(tmTimer, &QTimer::timeout, this, &TAboutBox::tmTimerTimer);
    connect(TimerEgg, &QTimer::timeout, this, &TAboutBox::TimerEggTimer);

    // The filter sees these widgets' events before they do. Label5 and the buttons are watched for
    // clicks and Esc only; isDragSurface keeps them out of dragging.
    for (QWidget* surface : {Panel1, static_cast<QWidget*>(Image1), static_cast<QWidget*>(Image2),
                             static_cast<QWidget*>(Label2), static_cast<QWidget*>(ImageEgg),
                             static_cast<QWidget*>(Label5), static_cast<QWidget*>(BitBtn1),
                             static_cast<QWidget*>(BitBtn2)}) {
        surface->installEventFilter(this);
    }
}

void TAboutBox::HighDPIImageYukle() {
    const qreal ratio = devicePixelRatioF();
    Image2->setPixmap(svgPixmap(QStringLiteral("logo"), kLogoSize, ratio));
    ImageEgg->setPixmap(svgPixmap(QStringLiteral("cat"), kCatSize, ratio));
}

void TAboutBox::FormAfterMonitorDpiChanged() {
    // Moving to a screen with the same ratio changes nothing, so the rain goes on undisturbed
    // instead of being cleared and reseeded.
    if (devicePixelRatioF() == canvasRatio_) {
        return;
    }
    HighDPIImageYukle();
    Image1->setPixmap(applicationIcon().pixmap(kIconSize, devicePixelRatioF()));
    // Set before InitMatrix, because InitMatrix reports the whole surface through repaintCanvas,
    // which already divides by the new ratio.
    canvasRatio_ = devicePixelRatioF();
    rain_.InitMatrix(toDevice(size(), canvasRatio_), canvasRatio_);
}

// ---- links ------------------------------------------------------------------

void TAboutBox::Label5Click() {
    platform::openAddress(platform::webAddresses().siteBase(false) + "/");
}

void TAboutBox::Credits1Click() {
    platform::openAddress(platform::webAddresses().siteBase(true) +
                          "/blog/credits-and-acknowledgements/");
}

void TAboutBox::Howtouninstall1Click() {
    platform::openAddress(platform::webAddresses().siteBase(false) +
                          "/blog/how-to-uninstall-tolvane-software/");
}

void TAboutBox::LicensePrivacyPolicy1Click() {
    // Looked up beside the executable, not in the current directory, so the way the program was
    // started does not matter.
    const std::filesystem::path file = platform::executableDir() / "license.txt";
    if (platform::isRegularFile(file)) {
        platform::openInTextEditor(file);
    } else {
        ShowMessageBox(this, QStringLiteral("File not found!"), QStringLiteral("License"),
                       MsgDlgType::Error);
    }
}

void TAboutBox::BitBtn2Click() {
    PopupUnderButton(BitBtn2, PopupMenu1);
}

// ---- keys and mouse ---------------------------------------------------------

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // Esc closes the window only from the two buttons (see eventFilter).
    if (event->key() == Qt::Key_Escape) {
        // Returning here keeps the key from QDialog, whose own handler would reject the dialog on
        // Esc.
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true ends the event here. When a drag handler returns false the event goes on to the
// widget, and if the widget ignores it, to its parent, where it is offered to drag_ again.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if ((watched == BitBtn1 || watched == BitBtn2) &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // close() only schedules the deletion, so the button is still alive when this
                // returns.
                close();
                return true;
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                if (watched == Image1) {
                    Image1DblClick();
                } else if (watched == ImageEgg) {
                    ImageEggDblClick();
                }
            }
            break;
        // The drag surfaces take the events they use, so that a press
        // propagating from a picture to its panel is not handled twice.
        case QEvent::MouseButtonPress:
            if (isDragSurface(watched)) {
                return FormMouseDown(static_cast<QMouseEvent*>(event));
            }
            break;
        case QEvent::MouseMove:
            if (isDragSurface(watched)) {
                return FormMouseMove(static_cast<QMouseEvent*>(event));
            }
            break;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (watched == Label5) {
                // The label holds the mouse from press to release, so the release arrives even
                // when the pointer has left it. The rectangle test lets the user cancel a click by
                // dragging off the link.
                if (mouse->button() == Qt::LeftButton && Label5->rect().contains(mouse->pos())) {
                    Label5Click();
                }
            } else if (isDragSurface(watched)) {
                return FormMouseUp(mouse);
            }
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TAboutBox::isDragSurface(const QObject* object) const {
    return object == Panel1 || object == Image1 || object == Image2 || object == Label2 ||
           object == ImageEgg;
}

// Handles presses on the window's own surface and those that its children passed up unused; the
// base class gets only what drag_ does not take.
void TAboutBox::mousePressEvent(QMouseEvent* event) {
    if (!FormMouseDown(event)) {
        QDialog::mousePressEvent(event);
    }
}

void TAboutBox::mouseMoveEvent(QMouseEvent* event) {
    if (!FormMouseMove(event)) {
        QDialog::mouseMoveEvent(event);
    }
}

void TAboutBox::mouseReleaseEvent(QMouseEvent* event) {
    // The result is not needed: the base class sees the release whether or not a drag was ending.
    FormMouseUp(event);
    QDialog::mouseReleaseEvent(event);
}

bool TAboutBox::FormMouseDown(QMouseEvent* event) {
    // Press, move and release from all surfaces share this one object, so a drag is a single state
    // for the whole window.
    return drag_.press(*event);
}

bool TAboutBox::FormMouseMove(QMouseEvent* event) {
    return drag_.move(*this, *event);
}

bool TAboutBox::FormMouseUp(QMouseEvent*) {
    return drag_.release();
}

// ---- rain -------------------------------------------------------------------

void TAboutBox::StartRain() {
    // The order matters: rainOuterSize and repaintCanvas read canvasRatio_, and the callback must
    // be in place before rain_ starts, since starting reports the whole surface as changed.
    // Capturing this is sound because rain_ is a member and goes with the window.
    canvasRatio_ = devicePixelRatioF();
    rain_.setRepaint([this](const QRect* rects, int count) { repaintCanvas(rects, count); });
    rain_.StartRain(rainOuterSize(), toDevice(size(), canvasRatio_), canvasRatio_);
    tmTimer->start();
}

// In device pixels. Until the window manager has framed the window (X11 tells
// the frame only after the window is mapped, if at all) the outer size reads
// as the client size, and a grid from it would leave the last few pixels on
// the right (width mod 8) without rain: the grid covers the client area in
// any case.
QSize TAboutBox::rainOuterSize() const {
    const QSize client = toDevice(size(), canvasRatio_);
    QSize outer = toDevice(frameGeometry().size(), canvasRatio_);
    const int cell = rain_.charWidth();
    // Rounds the client width up to whole cells. At ratio 1, 446 becomes (446 + 7) / 8 * 8 = 448,
    // or 56 columns, where 446 alone would give 55 and end at pixel 440. The height needs no
    // rounding: 374 / 12 gives 31 rows, and heads run on to row 32, past the bottom edge.
    outer.setWidth(std::max(outer.width(), (client.width() + cell - 1) / cell * cell));
    return outer;
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The frame is known, where it is known at all, once the window is shown:
    // the grid is taken again from the size the window has now.
    if (!shown_) {
        // Only the first show restarts the rain; showing the window again leaves the grid and the
        // drops as they are.
        shown_ = true;
        StartRain();
    }
}

void TAboutBox::tmTimerTimer() {
    rain_.RainStep();
}

void TAboutBox::repaintCanvas(const QRect* deviceRects, int count) {
    if (canvasRatio_ == 1.0) {
        // One region per frame instead of a region union per cell.
        QRegion region;
        region.setRects(deviceRects, count);
        update(region);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const QRect& rect = deviceRects[i];
        // Rounds outwards so that partly covered logical pixels are repainted too. At ratio 1.25
        // the cell at (8, 12) sized 8 x 12 covers 6.4 to 12.8 by 9.6 to 19.2 and becomes (6, 9)
        // sized 7 x 11. Rounded neighbours can overlap, which QRegion::setRects does not allow, so
        // each rectangle is updated by itself.
        update(QRectF(QPointF(rect.topLeft()) / canvasRatio_, QSizeF(rect.size()) / canvasRatio_)
                   .toAlignedRect());
    }
}

void TAboutBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the image the same size as the client area. This also clears it and reseeds the drops,
    // while the grid size stays as StartRain took it.
    rain_.InitMatrix(toDevice(size(), canvasRatio_), canvasRatio_);
}

void TAboutBox::paintEvent(QPaintEvent* event) {
    // The surface keeps what the frames drew, so a repaint shows it again.
    QPainter painter(this);
    const QImage& canvas = rain_.outCanvas();
    for (const QRect& rect : event->region()) {
        // The source rectangle is in image pixels, so the logical rectangle is scaled up: (6, 9)
        // sized 7 x 11 at ratio 1.25 reads from (7.5, 11.25) sized 8.75 x 13.75.
        const QRectF source(QPointF(rect.topLeft()) * canvasRatio_,
                            QSizeF(rect.size()) * canvasRatio_);
        painter.drawImage(QRectF(rect), canvas, source);
    }
}

// ---- panel slide --------------------------------------------------------------

void TAboutBox::Image1DblClick() {
    // Ignored while the slide is running, so a second double-click cannot disturb it.
    if (TimerEgg->isActive()) {
        return;
    }
    // Shown before the first step; it is still behind Panel1 and comes into view as that moves
    // away.
    PanelEgg->show();
    TimerEgg->start();
}

void TAboutBox::TimerEggTimer() {
    Panel1->move(Panel1->x() + 5, Panel1->y());
    // Stops once the panel's left edge is past the right side of the window. From x = 48 in steps
    // of 5 that takes 80 ticks, ending at 448, the first position above 446.
    if (width() < Panel1->x()) {
        TimerEgg->stop();
    }
}

void TAboutBox::ImageEggDblClick() {
    // The picture can already be clicked while Panel1 is still moving; putting the panel back then
    // would let the running timer push it out again.
    if (TimerEgg->isActive()) {
        return;
    }
    PanelEgg->hide();
    // Only the listed surfaces drag the window; presses elsewhere stay put.
    PanelEgg->setAttribute(Qt::WA_NoMousePropagation);
    // Returns in one jump to x = 48; the slide never changes y, so it is kept.
    Panel1->move((width() - Panel1->width()) / 2, Panel1->y());
}
