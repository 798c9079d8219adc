// The feedback window's e-mail rule against a hand-written reading of its
// pattern: one "@"; before it letters, digits and "_.+-"; after it a label of
// letters, digits and "-", a dot, and a tail of letters, digits, "-" and "."
// that ends in a letter or digit. ASCII ranges only; like PCRE's "$", one
// final line feed may follow.
//
// Input: one byte picking the text's encoding (fuzztext.h), then the text.
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

#include "feedback/isvalidemail.h"
#include "fuzz/fuzztext.h"

namespace {

bool isAsciiAlnum(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool allOf(QStringView text, bool (*allowed)(char16_t)) {
    for (const QChar c : text) {
        if (!allowed(c.unicode())) {
            return false;
        }
    }
    return true;
}

bool inLocalPart(char16_t c) {
    return isAsciiAlnum(c) || c == u'_' || c == u'.' || c == u'+' || c == u'-';
}

bool inLabel(char16_t c) {
    return isAsciiAlnum(c) || c == u'-';
}

bool inTail(char16_t c) {
    return isAsciiAlnum(c) || c == u'-' || c == u'.';
}

bool looksLikeEmail(QStringView text) {
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    const qsizetype at = text.indexOf(u'@');
    if (at < 1 || !allOf(text.left(at), inLocalPart)) {
        return false;
    }
    const QStringView domain = text.mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    if (dot < 1 || !allOf(domain.left(dot), inLabel)) {
        return false;
    }
    const QStringView tail = domain.mid(dot + 1);
    return !tail.isEmpty() && allOf(tail, inTail) && isAsciiAlnum(tail.back().unicode());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzztext::silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzztext::textOf(data, size);
    FUZZ_CHECK(IsValidEmail(text) == looksLikeEmail(text));
    return 0;
}
