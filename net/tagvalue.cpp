/*
 * Takes the value out of a tagged line by comparing its two ends.
 */
#include "net/tagvalue.h"

QString TagValue(const QString& line, const QString& tag) {
    if (line.isEmpty() || tag.isEmpty()) {
        return {};
    }
    const QString lowered = tag.toLower();
    const QString opening = QLatin1Char('<') + lowered + QLatin1Char('>');
    const QString closing = QStringLiteral("</") + lowered + QLatin1Char('>');
    if (line.size() < opening.size() + closing.size() ||
        !line.startsWith(opening, Qt::CaseSensitive) ||
        !line.endsWith(closing, Qt::CaseSensitive)) {
        return {};
    }
    // For tag "ok", "<ok>5</ok>" gives mid(4, 10 - 4 - 5), which is "5".
    return line.mid(opening.size(), line.size() - opening.size() - closing.size());
}
