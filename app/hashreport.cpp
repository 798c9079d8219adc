/*
 * Joins headings and values into one text, and separately turns a text into UTF-8 lines for a
 * file. The export does not rely on how the text was built: it splits it again and ends each line
 * itself.
 */
#include "app/hashreport.h"

#include <QStringList>

#include "app/filename.h"
#include "platform/atomicfile.h"

QString buildHashReport(const HashReportFields& f) {
    QStringList pairs = {QStringLiteral("File:\r\n") + f.path,
                         QStringLiteral("File Size:\r\n") + f.size};
    for (const DigestFacts& facts : kDigests) {
        const std::string_view heading = facts.reportHeading;
        // The table sets the order of the pairs; digestIndex finds the value, so the two orders
        // need not agree.
        pairs << QString::fromLatin1(heading.data(), qsizetype(heading.size())) +
                     QLatin1String("\r\n") + f.digests[digestIndex(facts.digest)];
    }
    // join puts separators only between pairs, so the last value needs its own line break.
    return pairs.join(QLatin1String("\r\n\r\n")) + QLatin1String("\r\n");
}

namespace {

// Splits like a text list does: at CR LF, CR or LF; a final line break ends
// the last line rather than starting an empty one.
QStringList splitLines(const QString& text) {
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            // CR LF is one break; without the skip "a\r\nb" would gain an empty middle line.
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
        } else {
            current += c;
        }
    }
    // An empty text gives no lines, and so an empty file.
    if (!current.isEmpty()) {
        lines << current;
    }
    return lines;
}

}  // namespace

void exportHashReport(const QString& fileName, const QString& report) {
    QByteArray bytes;
    for (const QString& line : splitLines(report)) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    platform::writeFileAtomically(
        nativeFileName(fileName),
        std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}
