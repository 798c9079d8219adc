#include "md5hex.h"

#include <QCryptographicHash>
#include <QList>

QString MD5Hex(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const uint ch : text.toUcs4()) {
        bytes.append(ch < 128 ? static_cast<char>(ch) : '?');
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}
