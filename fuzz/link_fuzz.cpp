// The update notice's link check: an address from the server is handed to
// the desktop only when it is an http or https URL with a host, at most 32 KiB
// in UTF-8; anything else gives the web site's own address.
//
// Input: one byte picking the text's encoding (fuzztext.h), then the
// address.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzztext.h"
#include "platform/webaddresses.h"
#include "update/newver.h"

namespace {

bool startsWithScheme(const QString& text, QLatin1String prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// A plain reading of "http(s)://authority...": the authority, up to the first
// "/", "?" or "#", has a host once user info and port are taken off.
bool hasWebSchemeAndHost(const QString& address) {
    qsizetype start = 0;
    if (startsWithScheme(address, QLatin1String("http://"))) {
        start = 7;
    } else if (startsWithScheme(address, QLatin1String("https://"))) {
        start = 8;
    } else {
        return false;
    }
    qsizetype end = start;
    while (end < address.size() && address[end] != QLatin1Char('/') &&
           address[end] != QLatin1Char('?') && address[end] != QLatin1Char('#')) {
        ++end;
    }
    QString authority = address.mid(start, end - start);
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    if (!authority.startsWith(QLatin1Char('['))) {
        const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            authority.truncate(colon);
        }
    }
    return !authority.isEmpty() && authority != QStringLiteral("[]");
}

// The desktop's opener gets the address as one C string: nothing in it may
// end it early or be taken as a control character.
bool hasNoControlCharacters(const QString& address) {
    for (const QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzztext::silenceQtMessages();
    platform::webAddresses().setHost("www.tolvane.example");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString address = fuzztext::textOf(data, size);
    const QString opened = TNewVer::linkAddress(address);
    if (opened == address && address != QStringLiteral("https://www.tolvane.example")) {
        FUZZ_CHECK(hasWebSchemeAndHost(address));
        FUZZ_CHECK(hasNoControlCharacters(address));
        // The opener gets it as one argument, which has a size limit.
        FUZZ_CHECK(address.toUtf8().size() <= 32 * 1024);
    } else {
        FUZZ_CHECK(opened == QStringLiteral("https://www.tolvane.example"));
    }
    return 0;
}
