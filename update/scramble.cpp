#include "update/scramble.h"

#include <QStringDecoder>
#include <cstdint>

namespace {

constexpr std::uint16_t startKey = 0x5A3C;
constexpr std::uint16_t multiplier = 0x6F1B;
constexpr std::uint16_t addend = 0x2D47;

// The key advances with the scrambled byte in both directions.
std::uint16_t nextKey(std::uint16_t key, std::uint8_t scrambled) {
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(key) + scrambled) * multiplier +
                                      addend);
}

// Either letter case, ASCII only: upper-casing the text first would read a
// ligature such as U+FB00 as "FF" and shift the pairs after it.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    if (u >= 'a' && u <= 'f') {
        return u - 'a' + 10;
    }
    return -1;
}

}  // namespace

QString ScrambleText(const QString& text) {
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    std::uint16_t key = startKey;
    for (const char byte : text.toUtf8()) {
        const auto scrambled =
            static_cast<std::uint8_t>(static_cast<std::uint8_t>(byte) ^ (key >> 8));
        out += QLatin1Char(digits[scrambled >> 4]);
        out += QLatin1Char(digits[scrambled & 0x0F]);
        key = nextKey(key, scrambled);
    }
    return out;
}

QString UnscrambleText(const QString& text) {
    QByteArray plain;
    std::uint16_t key = startKey;
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return {};
        }
        const auto scrambled = static_cast<std::uint8_t>(high * 16 + low);
        plain.append(static_cast<char>(scrambled ^ (key >> 8)));
        key = nextKey(key, scrambled);
    }
    // As QString::fromUtf8 (a cut-off sequence at the end becomes U+FFFD), but
    // a leading U+FEFF that ScrambleText wrote is kept, not taken as a mark.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(plain);
}
