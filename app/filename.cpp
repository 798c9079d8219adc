#include "app/filename.h"

#include <algorithm>

#include "app/filename_os.h"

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
    QString text = nativeNameText(name);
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
    if (std::optional<std::filesystem::path> exact = exactPathOfLocalUrl(url)) {
        return exact;
    }
    return nativeFileName(local);
}
