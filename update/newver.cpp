#include "update/newver.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/appidentity.h"
#include "platform/shell.h"
#include "platform/webaddresses.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "update/linkline.h"

namespace {

constexpr int clientWidth = 320;
constexpr int clientHeight = 68;
constexpr int animationMs = 100;
// Far above any real download address, far below what the desktop's opener
// can be handed: Linux refuses one argument above 128 KiB, and the link would
// then open nothing at all.
constexpr qsizetype maxLinkBytes = 32 * 1024;

// The empty rectangle where the show animation begins and the hide animation ends. A 320 by 68
// window at (0, 0) gives the point (159, 33).
QRect centrePoint(const QRect& rect) {
    return QRect(rect.center(), QSize(0, 0));
}

}  // namespace

TNewVer::TNewVer(QWidget* mainWindow, QString latestVersion, QString downloadUrl)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      placement_(placementOn(QGuiApplication::platformName())),
      mainWindow_(mainWindow),
      latestVersion_(std::move(latestVersion)),
      downloadUrl_(std::move(downloadUrl)) {
    setObjectName(QStringLiteral("NewVer"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the main window ends the program even while the notice shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    if (mainWindow != nullptr) {
        connect(mainWindow, &QObject::destroyed, this, [this] { delete this; });
    }
    setFont(tahomaFont(11));
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The show and hide animations pass through sizes below the layout's
    // minimum.
    outer->setSizeConstraint(QLayout::SetNoConstraint);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    outer->addWidget(Panel1);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(60, 60);
    Image1->setAlignment(Qt::AlignCenter);
    row->addWidget(Image1);

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAttribute(Qt::WA_NoMousePropagation);
    row->addWidget(Panel2, 1);
    auto* labels = new QVBoxLayout(Panel2);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(0);

    Label1 = new QLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(tahomaFont(13, true));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    labels->addWidget(Label1);

    Label2 = new QLabel(Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont linkFont = tahomaFont(13);
    linkFont.setUnderline(true);
    Label2->setFont(linkFont);
    Label2->setAlignment(Qt::AlignCenter);
    // The version comes from the server: shown as it is, never as markup,
    // and never widening the notice (FormCreate fits it in).
    Label2->setTextFormat(Qt::PlainText);
    Label2->setWordWrap(true);
    Label2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setAttribute(Qt::WA_NoMousePropagation);
    labels->addWidget(Label2, 1);

    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(22);
    row->addWidget(Panel3);
    auto* closeColumn = new QVBoxLayout(Panel3);
    closeColumn->setContentsMargins(0, 0, 0, 0);

    Button1 = new QToolButton(Panel3);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(22, 22);
    Button1->setIcon(svgIcon(QStringLiteral("close")));
    Button1->setIconSize(QSize(14, 14));
    Button1->setAutoRaise(true);
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setFocusPolicy(Qt::NoFocus);
    closeColumn->addWidget(Button1);
    closeColumn->addStretch(1);
    connect(Button1, &QToolButton::clicked, this, &TNewVer::Button1Click);

    for (QWidget* surface : {static_cast<QWidget*>(this), static_cast<QWidget*>(Panel1),
                             static_cast<QWidget*>(Image1), static_cast<QWidget*>(Label1),
                             static_cast<QWidget*>(Panel3), static_cast<QWidget*>(Label2)}) {
        surface->installEventFilter(this);
    }

    const auto makeTimer = [this](const char* name, int interval, void (TNewVer::*handler)()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, this, handler);
        timer->start();
        return timer;
    };
    TimerStart = makeTimer("TimerStart", 1, &TNewVer::TimerStartTimer);
    TimerClose = makeTimer("TimerClose", 1000, &TNewVer::TimerCloseTimer);
    TimerLink = makeTimer("TimerLink", 100, &TNewVer::TimerLinkTimer);

    FormCreate();
}

void TNewVer::FormCreate() {
    Image1->setPixmap(applicationIcon().pixmap(QSize(48, 48), devicePixelRatioF()));
    // The client area is fixed; only the show and hide animations make it
    // smaller.
    setMaximumSize(clientWidth, clientHeight);
    resize(clientWidth, clientHeight);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    move(area.x() + area.width() - clientWidth - 5, area.y() + 5);
    Label1->setText(QStringLiteral("UPDATE AVAILABLE"));
    const QString linkLine = QStringLiteral("Click to download") + QLatin1Char(' ') +
                             QString::fromStdString(platform::appIdentity().AppProduct) +
                             QLatin1Char(' ') + latestVersion_;
    // Lays the hidden notice out at its full size now: a hidden panel would
    // lay out its own children only once shown.
    for (QLayout* laidOut : {layout(), Panel1->layout(), Panel2->layout()}) {
        laidOut->activate();
    }
    Label2->setText(fitLinkLine(linkLine, Label2->font(), Label2->contentsRect().size()));
}

TNewVer::Placement TNewVer::placementOn(const QString& platformName) {
    // "wayland", "wayland-egl" and the other variants of the one plugin.
    return platformName.startsWith(QLatin1String("wayland"), Qt::CaseInsensitive)
               ? Placement::ByCompositor
               : Placement::ScreenCorner;
}

QString TNewVer::linkAddress(const QString& downloadUrl) {
    // The address comes from the network: only a web URL of sane length is
    // handed to the desktop, never a path or another scheme.
    if (downloadUrl.toUtf8().size() > maxLinkBytes) {
        return QString::fromStdString(platform::webAddresses().siteBase(true));
    }
    const QUrl url(downloadUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty()) {
        return downloadUrl;
    }
    return QString::fromStdString(platform::webAddresses().siteBase(true));
}

void TNewVer::animateGeometry(const QRect& from, const QRect& to, bool closeAtEnd) {
    // Two animations running at once would both set the window's geometry.
    if (animation_) {
        animation_->stop();
    }
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(animationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    if (closeAtEnd) {
        // Closing waits for the animation's end, so the window stays visible while it shrinks.
        connect(animation, &QPropertyAnimation::finished, this, &QWidget::close);
    }
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TNewVer::TimerStartTimer() {
    TimerStart->stop();
    if (placement_ == Placement::ScreenCorner) {
        const QRect home(pos(), QSize(clientWidth, clientHeight));
        setGeometry(centrePoint(home));
        show();
        animateGeometry(centrePoint(home), home, false);
    } else {
        show();
    }
    if (mainWindow_) {
        mainWindow_->activateWindow();
    }
}

void TNewVer::TimerCloseTimer() {
    if (--closeCountdown_ != 0) {
        return;
    }
    TimerClose->stop();
    if (isVisible() && placement_ == Placement::ScreenCorner) {
        animateGeometry(geometry(), centrePoint(geometry()), true);
    } else {
        close();
    }
}

void TNewVer::TimerLinkTimer() {
    // The cursor is polled ten times a second, in the label's own coordinates.
    const bool hovered = Label2->rect().contains(Label2->mapFromGlobal(QCursor::pos()));
    const QColor colour = palette().color(hovered ? QPalette::Highlight : QPalette::WindowText);
    // The palette is set only when the colour changes, which spares a repaint on each tick.
    if (Label2->palette().color(QPalette::WindowText) != colour) {
        QPalette linkPalette = Label2->palette();
        linkPalette.setColor(QPalette::WindowText, colour);
        Label2->setPalette(linkPalette);
    }
}

void TNewVer::Label2Click() {
    platform::openAddress(linkAddress(downloadUrl_).toStdString());
    close();
}

void TNewVer::Button1Click() {
    close();
}

bool TNewVer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == Label2) {
        if (type == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Qt keeps sending mouse events to the widget that was pressed, so a release can lie
            // outside the label; that one does not count as a click.
            if (mouse->button() == Qt::LeftButton &&
                Label2->rect().contains(mouse->position().toPoint())) {
                Label2Click();
                return true;
            }
        }
        // The label still handles its other events itself, and a press on it never starts a drag.
        return false;
    }
    // Returning true ends the event here, so it does not go on to a parent surface that has the
    // same filter.
    switch (type) {
        case QEvent::MouseButtonPress:
            FormMouseDown(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            FormMouseMove(static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            FormMouseUp(static_cast<QMouseEvent*>(event));
            return true;
        default:
            return false;
    }
}

void TNewVer::FormMouseDown(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        return;
    }
    if (placement_ == Placement::ByCompositor && windowHandle() != nullptr &&
        windowHandle()->startSystemMove()) {
        return;
    }
    drag.press(*event);
}

void TNewVer::FormMouseMove(QMouseEvent* event) {
    drag.move(*this, *event);
}

void TNewVer::FormMouseUp(QMouseEvent*) {
    drag.release();
}
