// The text of a response body, by the character set its server declares.
#pragma once

#include <QByteArray>
#include <QString>

// `body` decoded by the "charset" parameter of `contentType` (the whole
// Content-Type value; the name may be quoted, its case does not matter); as
// UTF-8 when no charset is declared or the one declared is not known here.
// A leading byte-order mark of the set is dropped; every invalid or
// cut-off sequence, at the end too, becomes U+FFFD. The server chooses both,
// so any bytes give a text, of at most two UTF-16 units per byte.
QString responseText(const QByteArray& body, const QByteArray& contentType);
