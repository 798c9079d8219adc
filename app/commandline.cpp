#include "commandline.h"

QString joinCommandLineArguments(const QStringList& arguments) {
    QString joined;
    for (const QString& argument : arguments) {
        joined += QLatin1Char(' ') + argument;
    }
    // Blanks and control characters: every unit up to U+0020.
    qsizetype begin = 0;
    qsizetype end = joined.size();
    while (begin < end && joined.at(begin).unicode() <= 0x20) {
        ++begin;
    }
    while (end > begin && joined.at(end - 1).unicode() <= 0x20) {
        --end;
    }
    return joined.mid(begin, end - begin);
}
