#include "net/responsetext.h"

#include <QList>
#include <QStringDecoder>

namespace {

QByteArray charsetOf(const QByteArray& contentType) {
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.toLower().startsWith("charset=")) {
            QByteArray name = trimmed.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) {
                name = name.mid(1, name.size() - 2);
            }
            return name;
        }
    }
    return {};
}

}  // namespace

QString responseText(const QByteArray& body, const QByteArray& contentType) {
    // Stateless: a sequence cut off at the end of the body is an invalid one
    // like any other, not one that waits for bytes that never come.
    constexpr auto flags = QStringDecoder::Flag::Stateless;
    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData(), flags);
        if (decoder.isValid()) {
            return decoder.decode(body);
        }
    }
    return QStringDecoder(QStringDecoder::Utf8, flags).decode(body);
}
