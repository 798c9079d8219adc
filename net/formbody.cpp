/*
 * Percent-encodes each name and value separately, so the added separators stay unambiguous.
 */
#include "net/formbody.h"

namespace {

QByteArray encodeFormText(const QString& text) {
    // Blanks are left alone for the replace below; a literal "+" is already "%2B" by then.
    QByteArray encoded = text.toUtf8().toPercentEncoding(QByteArrayLiteral(" "));
    encoded.replace(' ', '+');
    return encoded;
}

}  // namespace

QByteArray encodeFormBody(const QStringList& fields) {
    QByteArray body;
    for (const QString& line : fields) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 1) {
            continue;
        }
        if (!body.isEmpty()) {
            body += '&';
        }
        // "a=b=c" gives "a=b%3Dc".
        body += encodeFormText(line.left(eq)) + '=' + encodeFormText(line.mid(eq + 1));
    }
    return body;
}
