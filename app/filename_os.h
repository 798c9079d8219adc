// The system's half of filename.h, one source per system.
#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>
#include <optional>

// The name as the system spells it, as text: bytes decoded as the file
// system's encoding on POSIX, UTF-16 with "\" separators on Windows.
QString nativeNameText(const std::filesystem::path& name);

// The path of a local "file:" URL taken byte for byte where QUrl's own
// conversion would lose bytes that are not UTF-8; nothing where that
// conversion is exact.
std::optional<std::filesystem::path> exactPathOfLocalUrl(const QUrl& url);
