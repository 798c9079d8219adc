// A light reversible scrambling of the stored download address, so that it
// is not kept as readable text. Not encryption.
#pragma once

#include <QString>

// UTF-8 bytes, each XORed with the high byte of a 16-bit running key, as two
// upper-case hexadecimal digits per byte.
QString ScrambleText(const QString& text);

// The reverse; a text with a pair that is not hexadecimal gives "". A single
// character left at the end is ignored.
QString UnscrambleText(const QString& text);
