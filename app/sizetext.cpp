#include "sizetext.h"

#include <QLocale>

#ifdef _WIN32
#include <system_error>
#else
#include <sys/stat.h>
#endif

qint64 fileSizeOrMinusOne(const std::filesystem::path& path) {
#ifdef _WIN32
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return -1;
    }
    if (!std::filesystem::is_regular_file(status)) {
        return 0;
    }
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<qint64>(size);
#else
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<qint64>(st.st_size) : -1;
#endif
}

QString formatFileSize(qint64 size) {
    QLocale locale;
    // Grouping is wanted even in the C locale, where Qt leaves it out.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(size);
}
