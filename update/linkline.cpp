#include "update/linkline.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

QString fitLinkLine(const QString& line, const QFont& font, QSize area) {
    const QFontMetrics metrics(font);
    const int width = std::max(1, area.width());
    const int maxLines = std::max(1, area.height() / std::max(1, metrics.lineSpacing()));

    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // A label wraps at blanks only: a break inside a word must be written out.
    bool brokenInsideWord = false;
    qsizetype lastStart = 0;
    qsizetype end = 0;
    while (lines.size() < maxLines) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid()) {
            break;
        }
        textLine.setLineWidth(width);
        lastStart = textLine.textStart();
        end = lastStart + textLine.textLength();
        if (end < line.size() && !line.at(end - 1).isSpace()) {
            brokenInsideWord = true;
        }
        lines << line.mid(lastStart, end - lastStart).trimmed();
    }
    layout.endLayout();

    if (end >= line.size()) {
        return brokenInsideWord ? lines.join(QLatin1Char('\n')) : line;
    }
    // The rest does not fit: the last line takes as much of it as it can.
    lines.last() = metrics.elidedText(line.mid(lastStart).trimmed(), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}
