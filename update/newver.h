// TNewVer: the pop-up in the top-right corner that announces a new version.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/windowdrag.h"

class QFrame;
class QLabel;
class QMouseEvent;
class QPropertyAnimation;
class QTimer;
class QToolButton;

class TNewVer : public QWidget {
    Q_OBJECT
public:
    // Created hidden; TimerStart shows it about 1 ms later. `mainWindow`
    // gets the focus back. The notice is a window of its own, not a child of
    // `mainWindow`, so that a dialog that blocks the main window does not
    // block it too; it is deleted with `mainWindow`. `latestVersion` and
    // `downloadUrl` are the finished update check's.
    TNewVer(QWidget* mainWindow, QString latestVersion, QString downloadUrl);

    // Where the notice goes. Where the program may place its windows, in the
    // top-right corner of the primary screen. Under Wayland only the
    // compositor places a top-level window: the notice is left to it, shown
    // at its full size at once (a window that grew from a point would be
    // placed as a point and grow past the screen's edge) and dragged by the
    // compositor.
    enum class Placement { ScreenCorner, ByCompositor };
    static Placement placementOn(const QString& platformName);

    // The address the link opens: `downloadUrl` when it is an http or https
    // URL of at most 32 KiB in UTF-8, else the web site's address.
    static QString linkAddress(const QString& downloadUrl);

    // TimerClose's countdown: 11 at creation; the notice closes at 0.
    qint64 closeCountdown() const { return closeCountdown_; }

    // Handlers, public so that tests can step the timers.
    void TimerStartTimer();
    void TimerCloseTimer();
    void TimerLinkTimer();
    void Label2Click();
    void Button1Click();

    // The drag under way (dragging, dx, dy), public for the tests.
    WindowDrag drag;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormMouseDown(QMouseEvent* event);
    void FormMouseMove(QMouseEvent* event);
    void FormMouseUp(QMouseEvent* event);
    void animateGeometry(const QRect& from, const QRect& to, bool closeAtEnd);

    const Placement placement_;
    QPointer<QWidget> mainWindow_;
    const QString latestVersion_;
    const QString downloadUrl_;
    // Counted down by TimerClose; one notice per run, so this is the run's count.
    qint64 closeCountdown_ = 11;
    QFrame* Panel1;
    QLabel* Image1;
    QFrame* Panel2;
    QLabel* Label1;
    QLabel* Label2;
    QFrame* Panel3;
    QToolButton* Button1;
    QTimer* TimerStart;
    QTimer* TimerClose;
    QTimer* TimerLink;
    QPointer<QPropertyAnimation> animation_;
};
