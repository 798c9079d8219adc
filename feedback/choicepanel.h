// A bevelled panel with a centred caption that acts as one of the feedback
// window's two choices. Its state lives in what it shows: colours and bevel.
#pragma once

#include <QFrame>
#include <QString>

#include "feedback/clicktracker.h"

class ChoicePanel : public QFrame {
    Q_OBJECT

public:
    explicit ChoicePanel(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return caption_; }

    // Highlight colours and a lowered bevel when chosen; button face, window
    // text and a raised bevel otherwise.
    void showChosen(bool chosen);
    // Read back from the panel: chosen when the background is not button face.
    bool isShownChosen() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString caption_;
    ClickTracker click_;
};
