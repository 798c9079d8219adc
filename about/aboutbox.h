// The About window: product, version, logo, the web-site link and the Info
// menu on a black tool window carrying the falling-characters animation, with
// a hidden picture behind a double-click on the icon.
#pragma once

#include <QDialog>

#include "about/matrixrain.h"
#include "ui/windowdrag.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // Frees itself when closed; the caller opens it modally with exec().
    explicit TAboutBox(QWidget* parent = nullptr);

    MatrixRain& rain() { return rain_; }

    // Event handlers, public so tests can drive them without real timing.
    void tmTimerTimer();
    void TimerEggTimer();
    void Image1DblClick();
    void ImageEggDblClick();
    void BitBtn2Click();
    void Label5Click();
    void Credits1Click();
    void Howtouninstall1Click();
    void LicensePrivacyPolicy1Click();
    void HighDPIImageYukle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void StartRain();
    QSize rainOuterSize() const;
    void FormAfterMonitorDpiChanged();
    void repaintCanvas(const QRect* deviceRects, int count);
    // The three mouse handlers shared by the window and its drag surfaces;
    // each returns whether it used the event.
    bool FormMouseDown(QMouseEvent* event);
    bool FormMouseMove(QMouseEvent* event);
    bool FormMouseUp(QMouseEvent* event);
    bool isDragSurface(const QObject* object) const;

    QWidget* Panel1 = nullptr;
    QLabel* Image2 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* Label5 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Credits1 = nullptr;
    QAction* Howtouninstall1 = nullptr;
    QAction* LicensePrivacyPolicy1 = nullptr;
    QWidget* PanelEgg = nullptr;
    QLabel* ImageEgg = nullptr;
    QTimer* tmTimer = nullptr;
    QTimer* TimerEgg = nullptr;

    MatrixRain rain_;
    qreal canvasRatio_ = 1.0;
    bool shown_ = false;
    WindowDrag drag_;
};
