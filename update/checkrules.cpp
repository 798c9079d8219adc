#include "checkrules.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cstdint>

int nextHowMany(int stored, const QString& installedVersion, const QString& appVersion) {
    int howMany = stored < 0 ? 0 : stored;
    if (installedVersion != appVersion) {
        howMany = 0;
    }
    return howMany + 1;
}

bool mayAskServer(int showUpdate, const QString& lastDate, int count, const QString& today) {
    if (showUpdate == 0) {
        return false;
    }
    return !(lastDate == today && count >= 5);
}

int nextCheckCount(const QString& lastDate, int count, const QString& today) {
    return lastDate != today ? 1 : count + 1;
}

bool shouldAnnounce(const QString& latestVersion, const QString& appVersion, int showUpdate,
                    const QString& lastDate, const QString& today, int newCount) {
    if (latestVersion == appVersion) {
        return false;
    }
    QByteArray digits = latestVersion.toUtf8();
    digits.replace(".", "");
    const char* first = digits.constData();
    const char* last = first + digits.size();
    // from_chars takes a "-" but no "+": skip one "+" unless a sign follows.
    if (last - first >= 2 && first[0] == '+' && first[1] != '-') {
        ++first;
    }
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc() || end != last) {
        return false;
    }
    return showUpdate == 1 && (lastDate != today || newCount < 5);
}

QStringList responseLines(const QString& body) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = body.split(lineBreak);
    // A final line break ends the last line; it does not open another.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

QString responseLine(const QStringList& lines, int number) {
    return number >= 1 && number <= lines.size() ? lines[number - 1] : QString();
}

QString shortDateToday() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}
