#include "app/sizetext.h"

#include <QLocale>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/fileinfo.h"

namespace {

// The locale's own digits (Arabic-Indic, Persian, Devanagari, ...) and its
// minus sign as ASCII ones; the grouping stays the locale's. The text lands
// in the report, where another script's digits would not read as a number.
QString withAsciiDigits(QString text, const QLocale& locale) {
    const QString minus = locale.negativeSign();
    if (minus != QLatin1String("-")) {
        text.replace(minus, QStringLiteral("-"));
    }
    const char32_t zero = locale.zeroDigit().toUcs4().value(0, U'0');
    if (zero == U'0') {
        return text;
    }
    std::u32string ascii;
    for (const char32_t c : text.toUcs4()) {
        ascii.push_back(c >= zero && c - zero < 10 ? U'0' + (c - zero) : c);
    }
    return QString::fromStdU32String(ascii);
}

}  // namespace

qint64 fileSizeOrMinusOne(const std::filesystem::path& path) {
    const std::optional<std::uint64_t> size = platform::fileSize(path);
    return size ? static_cast<qint64>(*size) : -1;
}

QString formatFileSize(qint64 size) {
    QLocale locale;
    // Grouping is wanted even in the C locale, where Qt leaves it out.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return withAsciiDigits(locale.toString(size), locale);
}
