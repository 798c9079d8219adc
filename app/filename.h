// File names as the system knows them (bytes on POSIX, UTF-16 on Windows)
// and as the window shows them. A name that is not valid UTF-8 has no
// faithful QString, so names travel as std::filesystem::path and only the
// shown text goes through QString.
#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>
#include <optional>

// The system's name for a text that names a file (one that round-trips,
// such as a path typed or built by the program).
std::filesystem::path nativeFileName(const QString& name);

// The name as text for the window, with the system's own folder separator
// ("\" on Windows, where "/" also works); a byte that is not UTF-8 and each
// control character (C0, DEL, C1) show as U+FFFD. Only for showing: the file
// is opened by `name`.
QString displayFileName(const std::filesystem::path& name);

// The local file a "file:" URL names, from its percent-encoded bytes (Qt's
// own conversion decodes them as UTF-8 and loses any that are not); nothing
// for another kind of URL.
std::optional<std::filesystem::path> localFileOfUrl(const QUrl& url);

// A name that a dialog decoded as UTF-8 and so turned bytes that were not
// UTF-8 into U+FFFD, traced back to the entry it came from: each part that
// names nothing is matched against its folder's entries decoded the same
// way, and taken only when exactly one entry matches. Otherwise, and for a
// name that exists, the name as it is.
std::filesystem::path recoverDecodedName(const std::filesystem::path& name);
