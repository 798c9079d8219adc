#include "app/filename.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <system_error>

#ifdef _WIN32
#include "platform/win/winstrings.h"
#endif

std::filesystem::path nativeFileName(const QString& name) {
#ifdef _WIN32
    return std::filesystem::path(name.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
}

namespace {

// C0, DEL and C1. A name may hold them (POSIX names all but NUL, Windows
// names DEL and C1); shown as they are, they would break the field and the
// report into lines of the name's choosing and carry terminal escapes to
// whoever prints an exported report.
bool isControlCharacter(QChar c) {
    const char16_t unit = c.unicode();
    return unit < 0x20 || (unit >= 0x7f && unit <= 0x9f);
}

}  // namespace

QString displayFileName(const std::filesystem::path& name) {
#ifdef _WIN32
    // Dialogs and dropped URLs spell names with "/"; Windows users read "\".
    QString text = QDir::toNativeSeparators(QString::fromStdWString(name.native()));
#else
    QString text = QFile::decodeName(QByteArray::fromStdString(name.native()));
#endif
    // U+FFFD, as for bytes that are not UTF-8, rather than an escape such as
    // "\n", which would read as a folder separator and a name on Windows.
    std::replace_if(text.begin(), text.end(), isControlCharacter,
                    QChar(QChar::ReplacementCharacter));
    return text;
}

std::optional<std::filesystem::path> localFileOfUrl(const QUrl& url) {
    if (!url.isLocalFile()) {
        return std::nullopt;
    }
    const QString local = url.toLocalFile();
    if (local.isEmpty()) {
        return std::nullopt;
    }
#ifndef _WIN32
    // A host makes it a network path, which Qt spells out; the path alone
    // is taken byte for byte.
    if (url.host().isEmpty()) {
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        return std::filesystem::path(bytes.toStdString());
    }
#endif
    return nativeFileName(local);
}

std::filesystem::path recoverDecodedName(const std::filesystem::path& name) {
#ifdef _WIN32
    // UTF-16 names reach QString whole: nothing was lost.
    return name;
#else
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(name, error))) {
        return name;
    }
    const auto decoded = [](const std::filesystem::path& part) {
        return QFile::decodeName(QByteArray::fromStdString(part.native()));
    };
    std::filesystem::path found;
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
                if (decoded(entry) == wanted) {
                    ambiguous = ambiguous || match.has_value();
                    match = entry;
                }
            }
            if (!match || ambiguous) {
                return name;
            }
            next = found / *match;
        }
        found = std::move(next);
    }
    return found;
#endif
}

#ifdef _WIN32
bool isExistingFile(const std::filesystem::path& name) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return platform::win::fileAttributes(name, data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isExistingFolder(const std::filesystem::path& name) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return platform::win::fileAttributes(name, data) &&
           (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}
#else
bool isExistingFile(const std::filesystem::path& name) {
    std::error_code error;
    return std::filesystem::is_regular_file(name, error);
}

bool isExistingFolder(const std::filesystem::path& name) {
    std::error_code error;
    return std::filesystem::is_directory(name, error);
}
#endif
