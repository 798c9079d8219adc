// Text made from the fuzzer's bytes the ways outside input reaches Pendrel,
// for the targets that call Qt code.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzcheck.h"

namespace fuzztext {

// The first byte, modulo 3, picks how the rest becomes text (the seed files
// start with "0", "1" or "2"): UTF-8, what files and most answers hold;
// UTF-16LE, an answer declared in a 16-bit charset and the one way unpaired
// surrogates get in; or Latin-1.
inline QString textOf(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    switch (data[0] % 3) {
        case 0:
            return QString::fromUtf8(bytes, length);
        case 1: {
            QString text(length / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < text.size(); ++i) {
                text[i] = QChar(static_cast<char16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8));
            }
            return text;
        }
        default:
            return QString::fromLatin1(bytes, length);
    }
}

// Qt warns on every regular-expression match over invalid UTF-16; at
// thousands of runs a second that output would be most of the run's time.
inline void silenceQtMessages() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// Whether `text` is valid UTF-16 (no unpaired surrogate).
inline bool isValidUtf16(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            return false;
        }
    }
    return true;
}

}  // namespace fuzztext
