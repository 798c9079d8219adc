// The update check's reading of a server answer: its split into lines, the
// tagged values of lines 1, 2 and 4, and the rule that decides whether the
// version read is announced, checked against plain restatements.
//
// Input: one byte picking the text's encoding (fuzztext.h), then the body.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzztext.h"
#include "net/tagvalue.h"
#include "update/checkrules.h"

namespace {

// The body with every line break (CR LF, CR, LF) as LF and one final break
// dropped: what the lines, joined with LF, must give back.
QString normalisedBody(const QString& body) {
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

// "Converts to a signed 32-bit whole number": an optional sign, then at
// least one ASCII digit, and nothing else; within range.
bool isWholeNumber32(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return false;
        }
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > 2147483648LL) {
            return false;
        }
    }
    return magnitude <= (negative ? 2147483648LL : 2147483647LL);
}

void checkTagValue(const QString& line, const QString& tag) {
    const QString value = TagValue(line, tag);
    if (!value.isEmpty()) {
        FUZZ_CHECK(line == QLatin1Char('<') + tag + QLatin1Char('>') + value +
                               QStringLiteral("</") + tag + QLatin1Char('>'));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzztext::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString body = fuzztext::textOf(data, size);
    const QStringList lines = responseLines(body);

    // Split on line breaks whatever else the text holds: no line keeps one,
    // and nothing between them is lost.
    for (const QString& line : lines) {
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
    }
    FUZZ_CHECK(lines.join(QLatin1Char('\n')) == normalisedBody(body));
    FUZZ_CHECK(responseLine(lines, 0).isEmpty());
    FUZZ_CHECK(responseLine(lines, static_cast<int>(lines.size()) + 1).isEmpty());

    checkTagValue(responseLine(lines, 1), QStringLiteral("version"));
    checkTagValue(responseLine(lines, 2), QStringLiteral("url"));
    checkTagValue(responseLine(lines, 4), QStringLiteral("result"));

    // The announce rule on the version read, for each way the day's count
    // and the notification setting can stand.
    const QString appVersion = QStringLiteral("2.3.0.0");
    const QString latest = TagValue(responseLine(lines, 1), QStringLiteral("version"));
    QString digits = latest;
    digits.remove(QLatin1Char('.'));
    const bool announceable = latest != appVersion && isWholeNumber32(digits);
    const QString today = QStringLiteral("14/12/2026");
    for (const int showUpdate : {0, 1, 2}) {
        for (const QString& lastDate : {today, QStringLiteral("13/12/2026")}) {
            for (const int newCount : {1, 4, 5, 6}) {
                const bool expected =
                    announceable && showUpdate == 1 && (lastDate != today || newCount < 5);
                FUZZ_CHECK(shouldAnnounce(latest, appVersion, showUpdate, lastDate, today,
                                          newCount) == expected);
            }
        }
    }
    return 0;
}
