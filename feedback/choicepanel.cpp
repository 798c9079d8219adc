/*
 * Paints a centred caption on a coloured frame and turns mouse presses and releases into
 * clicked(). No flag stores the choice: showChosen writes it into the palette and isShownChosen
 * reads it back from there, so other code should not recolour the panel.
 */
#include "feedback/choicepanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

ChoicePanel::ChoicePanel(const QString& caption, QWidget* parent)
    : QFrame(parent), caption_(caption) {
    // Without this a child frame leaves its background unpainted, and the Window colour set by
    // showChosen would not be seen.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(caption);
    setLineWidth(1);
    showChosen(false);
}

void ChoicePanel::showChosen(bool chosen) {
    // Colours come from the application's palette: the panel's own holds the
    // previous state's.
    const QPalette base = QApplication::palette(this);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, base.color(chosen ? QPalette::Highlight : QPalette::Button));
    colours.setColor(QPalette::WindowText,
                     base.color(chosen ? QPalette::HighlightedText : QPalette::WindowText));
    setPalette(colours);
    setFrameStyle(QFrame::Panel | (chosen ? QFrame::Sunken : QFrame::Raised));
    update();
}

bool ChoicePanel::isShownChosen() const {
    // Works because showChosen changes the Window role but leaves the panel's Button role alone.
    return palette().color(QPalette::Window) != palette().color(QPalette::Button);
}

void ChoicePanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

void ChoicePanel::mousePressEvent(QMouseEvent* event) {
    click_.press(event);
}

void ChoicePanel::mouseReleaseEvent(QMouseEvent* event) {
    if (click_.release(event, rect())) {
        emit clicked();
    }
}
