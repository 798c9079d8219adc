/*
 * Declares the data-driven check of whole texts against the e-mail rule.
 */
#pragma once

#include <QObject>

class IsValidEmailTest : public QObject {
    Q_OBJECT

private slots:
    void matchesWholeText_data();
    void matchesWholeText();
};
