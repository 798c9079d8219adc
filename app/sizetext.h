#pragma once

#include <QString>
#include <filesystem>

// The size of the file or folder entry at `path` in bytes (a link is
// followed), or -1 when there is no such entry or it can't be read.
qint64 fileSizeOrMinusOne(const std::filesystem::path& path);

// A size as the window shows it: ASCII digits grouped by the locale's
// thousands separator, no decimals ("1,234,567" in an English locale,
// "1.234.567" in a German one; -1 stays "-1" in every locale).
QString formatFileSize(qint64 size);
