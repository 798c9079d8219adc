#include "update/md5hex.h"

#include <QList>
#include <string>

#include "engine/idhash.h"

// The built-in MD5 (md5HexOfBytes never loads the crypto library).
QString MD5Hex(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const uint ch : text.toUcs4()) {
        bytes.push_back(ch < 128 ? static_cast<char>(ch) : '?');
    }
    return QString::fromStdString(md5HexOfBytes(bytes));
}
