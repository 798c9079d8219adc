/*
 * Converts file names between bytes and QString on POSIX, where a name need not be valid UTF-8.
 * Decoding such a name loses bytes, so URLs are decoded to bytes directly, and a name already
 * damaged is repaired by searching the folders on disk.
 */
#include <QByteArray>
#include <QFile>
#include <system_error>

#include "app/filename.h"
#include "app/filename_os.h"

std::filesystem::path nativeFileName(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QString nativeNameText(const std::filesystem::path& name) {
    return QFile::decodeName(QByteArray::fromStdString(name.native()));
}

std::optional<std::filesystem::path> exactPathOfLocalUrl(const QUrl& url) {
    // A host makes it a network path, which Qt spells out; the path alone
    // is taken byte for byte.
    if (!url.host().isEmpty()) {
        return std::nullopt;
    }
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing; "%FF" then becomes the
    // single byte FF.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return std::filesystem::path(bytes.toStdString());
}

std::filesystem::path recoverDecodedName(const std::filesystem::path& name) {
    std::error_code error;
    // symlink_status does not follow the last link, so a dangling link counts as existing too.
    if (std::filesystem::exists(std::filesystem::symlink_status(name, error))) {
        return name;
    }
    const auto decoded = [](const std::filesystem::path& part) {
        return QFile::decodeName(QByteArray::fromStdString(part.native()));
    };
    std::filesystem::path found;
    // Rebuilds the path from the left, so each folder searched already has its real bytes.
    for (const std::filesystem::path& part : name) {
        std::filesystem::path next = found / part;
        const QString wanted = decoded(part);
        if (wanted.contains(QChar::ReplacementCharacter) &&
            !std::filesystem::exists(std::filesystem::symlink_status(next, error))) {
            std::optional<std::filesystem::path> match;
            bool ambiguous = false;
            std::filesystem::directory_iterator entries(found.empty() ? "." : found, error);
            for (const auto end = std::filesystem::directory_iterator(); !error && entries != end;
                 entries.increment(error)) {
                const std::filesystem::path entry = entries->path().filename();
                // An entry "a", byte FF, "b" decodes with U+FFFD in the middle and so equals the
                // damaged part.
                if (decoded(entry) == wanted) {
                    ambiguous = ambiguous || match.has_value();
                    match = entry;
                }
            }
            if (!match || ambiguous) {
                // Gives back the whole original name, dropping parts already recovered.
                return name;
            }
            next = found / *match;
        }
        found = std::move(next);
    }
    return found;
}
