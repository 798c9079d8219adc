// A picture stretched over its widget, drawn from one of the repository's
// SVGs, that reports clicks (the choice pictures of the feedback window).
#pragma once

#include <QString>

#include <QWidget>
#include "feedback/clicktracker.h"

class ChoicePicture : public QWidget {
    Q_OBJECT

public:
    ChoicePicture(const QString& svgName, QWidget* parent = nullptr);

    QString svgName() const { return svgName_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString svgName_;
    ClickTracker click_;
};
