/*
 * Matches the text against one static pattern, built on the first call and reused.
 */
#include "feedback/isvalidemail.h"

#include <QRegularExpression>

bool IsValidEmail(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$)"));
    return pattern.match(text).hasMatch();
}
