// The application/x-www-form-urlencoded body of a list of "name=value" lines.
#pragma once

#include <QByteArray>
#include <QStringList>

// Each line is split at its first "="; a line without "=", or starting with
// one, is skipped. Names and values are UTF-8, blanks become "+", every byte
// outside the unreserved set (letters, digits, "-", ".", "_", "~") becomes
// "%XX". Pairs are joined by "&" in list order.
QByteArray encodeFormBody(const QStringList& fields);
