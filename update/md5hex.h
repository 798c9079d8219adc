#pragma once

#include <QString>

// MD5 (RFC 1321) of the text's single-byte form, in which every character
// becomes one byte and each character of code 128 or above becomes "?";
// 32 upper-case hexadecimal digits.
QString MD5Hex(const QString& text);
