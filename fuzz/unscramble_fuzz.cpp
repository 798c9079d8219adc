// The stored download address's unscrambling. Whatever the stored text
// holds: only ASCII hexadecimal pairs are read (anything else gives ""), what
// they give scrambles back to the same pairs, and any text survives a
// scramble and an unscramble.
//
// Input: one byte picking the text's encoding (fuzztext.h), then the
// stored text.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzztext.h"
#include "update/scramble.h"

namespace {

bool isAsciiHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzztext::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString stored = fuzztext::textOf(data, size);
    const QString plain = UnscrambleText(stored);

    // The pairs read; a single character left at the end is ignored.
    const QString pairs = stored.left(stored.size() - stored.size() % 2);
    bool allHex = true;
    for (const QChar c : pairs) {
        allHex = allHex && isAsciiHexDigit(c);
    }
    if (!allHex) {
        FUZZ_CHECK(plain.isEmpty());
    } else if (!plain.contains(QChar::ReplacementCharacter)) {
        // Bytes that were valid UTF-8 come back as the same pairs.
        FUZZ_CHECK(ScrambleText(plain) == pairs.toUpper());
    }

    const QString scrambled = ScrambleText(stored);
    FUZZ_CHECK(scrambled.size() % 2 == 0);
    for (const QChar c : scrambled) {
        FUZZ_CHECK(isAsciiHexDigit(c) && !c.isLower());
    }
    if (fuzztext::isValidUtf16(stored)) {
        FUZZ_CHECK(UnscrambleText(scrambled) == stored);
    }
    return 0;
}
