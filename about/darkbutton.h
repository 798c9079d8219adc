// The About window's push buttons: a white caption (and picture) on a dark
// face. The face is painted here rather than left to the style: the Windows
// styles draw push-button faces from the system theme and ignore the
// palette, which put the white caption on a white face.
#pragma once

#include <QColor>
#include <QPushButton>

class DarkButton : public QPushButton {
    Q_OBJECT

public:
    explicit DarkButton(QWidget* parent = nullptr);

    // The face at rest; lighter under the mouse, darker while held down.
    static QColor faceColour() { return QColor(32, 32, 32); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
