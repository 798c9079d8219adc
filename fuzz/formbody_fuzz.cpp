// The form encoder: the body holds only the unreserved characters, "%XX",
// "+", "=" and "&", and decoding it gives back every field that has a name,
// in order, as its UTF-8 bytes.
//
// Input: one byte picking the text's encoding (fuzztext.h), then the
// field lines separated by LF.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "fuzz/fuzztext.h"
#include "net/formbody.h"

namespace {

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;  // the encoder writes upper-case digits only
}

// Decodes one encoded name or value; checks its alphabet on the way.
QByteArray decodePart(const QByteArray& part) {
    QByteArray out;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            const int high = i + 1 < part.size() ? hexValue(part[i + 1]) : -1;
            const int low = i + 2 < part.size() ? hexValue(part[i + 2]) : -1;
            FUZZ_CHECK(high >= 0 && low >= 0);
            const char byte = static_cast<char>(high * 16 + low);
            // Unreserved bytes and the blank are never escaped.
            FUZZ_CHECK(!isUnreserved(byte) && byte != ' ');
            out += byte;
            i += 2;
        } else {
            FUZZ_CHECK(isUnreserved(c));
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList fields = fuzztext::textOf(data, size).split(QLatin1Char('\n'));
    const QByteArray body = encodeFormBody(fields);

    QList<std::pair<QByteArray, QByteArray>> expected;
    for (const QString& field : fields) {
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        if (eq >= 1) {
            expected.append({field.left(eq).toUtf8(), field.mid(eq + 1).toUtf8()});
        }
    }

    QList<std::pair<QByteArray, QByteArray>> decoded;
    if (!body.isEmpty()) {
        for (const QByteArray& pair : body.split('&')) {
            const QList<QByteArray> parts = pair.split('=');
            FUZZ_CHECK(parts.size() == 2);
            decoded.append({decodePart(parts[0]), decodePart(parts[1])});
        }
    }
    FUZZ_CHECK(decoded == expected);
    return 0;
}
