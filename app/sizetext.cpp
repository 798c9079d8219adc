#include "sizetext.h"

#include <QFileInfo>
#include <QLocale>

qint64 fileSizeOrMinusOne(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

QString formatFileSize(qint64 size) {
    QLocale locale;
    // Grouping is wanted even in the C locale, where Qt leaves it out.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(size);
}
