#include "update/md5hex.h"

#include <QList>
#include <string>

#include "engine/hextext.h"
#include "engine/md5.h"

// The built-in MD5, never the crypto library: the update worker runs beside
// hash jobs, which load and unload the library without counting its users.
QString MD5Hex(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const uint ch : text.toUcs4()) {
        bytes.push_back(ch < 128 ? static_cast<char>(ch) : '?');
    }
    Md5 md5;
    md5.update(bytes.data(), bytes.size());
    const Md5::Digest digest = md5.finish();
    return QString::fromStdString(hexText(digest.data(), digest.size()));
}
