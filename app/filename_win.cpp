#include <QDir>

#include "app/filename.h"
#include "app/filename_os.h"

std::filesystem::path nativeFileName(const QString& name) {
    return std::filesystem::path(name.toStdWString());
}

QString nativeNameText(const std::filesystem::path& name) {
    // Dialogs and dropped URLs spell names with "/"; Windows users read "\".
    return QDir::toNativeSeparators(QString::fromStdWString(name.native()));
}

std::optional<std::filesystem::path> exactPathOfLocalUrl(const QUrl&) {
    // UTF-16 names reach QString whole.
    return std::nullopt;
}

std::filesystem::path recoverDecodedName(const std::filesystem::path& name) {
    // UTF-16 names reach QString whole: nothing was lost.
    return name;
}
