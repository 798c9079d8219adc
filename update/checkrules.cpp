#include "update/checkrules.h"

#include <QDate>
#include <QLocale>
#include <charconv>
#include <cstdint>
#include <limits>

int nextHowMany(int stored, const QString& installedVersion, const QString& appVersion) {
    int howMany = stored < 0 ? 0 : stored;
    if (installedVersion != appVersion) {
        howMany = 0;
    }
    // The stored value is outside input: at the top it stays there.
    return howMany < std::numeric_limits<int>::max() ? howMany + 1 : howMany;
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
    // By hand rather than by regular expression: the body is whatever the
    // server sent, and text that is not valid UTF-16 (an unpaired surrogate)
    // must still split at its line breaks.
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = body.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = body.at(i);
        if (ch != u'\r' && ch != u'\n') {
            continue;
        }
        lines.append(body.mid(start, i - start));
        if (ch == u'\r' && i + 1 < size && body.at(i + 1) == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    // A final line break ends the last line; it does not open another.
    if (start < size) {
        lines.append(body.mid(start));
    }
    return lines;
}

QString responseLine(const QStringList& lines, int number) {
    return number >= 1 && number <= lines.size() ? lines[number - 1] : QString();
}

QString shortDateToday() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}
