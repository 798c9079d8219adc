// The decoding of a response body by the charset its Content-Type declares,
// both chosen by the server: any bytes give a text of bounded size; no
// charset, or UTF-8 or Latin-1 however it is written, gives the same text as
// decoding the whole body by that set at once.
//
// Input: the Content-Type value, a LF, then the body (no LF: all body).
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzcheck.h"
#include "fuzz/fuzztext.h"
#include "net/responsetext.h"

namespace {

// The charset parameter as a plain restatement: the first parameter whose
// name is "charset", its value unquoted; empty when there is none.
QByteArray declaredCharset(const QByteArray& contentType) {
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.left(8).toLower() == "charset=") {
            QByteArray name = trimmed.mid(8).trimmed();
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
                name = name.mid(1, name.size() - 2);
            }
            return name;
        }
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzztext::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf('\n');
    const QByteArray contentType = split < 0 ? QByteArray() : input.left(split);
    const QByteArray body = split < 0 ? input : input.mid(split + 1);

    const QString text = responseText(body, contentType);
    // No decoder makes more than two UTF-16 units of a byte; a few more
    // for a decoder's flush at the end.
    FUZZ_CHECK(text.size() <= 2 * body.size() + 4);

    const QByteArray charset = declaredCharset(contentType).toLower();
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8") {
        FUZZ_CHECK(text == QString::fromUtf8(body));
    } else if (charset == "iso-8859-1" || charset == "latin1") {
        FUZZ_CHECK(text == QString::fromLatin1(body));
    }
    return 0;
}
