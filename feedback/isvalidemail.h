// The e-mail rule of the feedback window.
#pragma once

#include <QString>

// True when the whole of `text` has the form of an e-mail address: a local part
// of letters, digits and "_.+-", an "@", a domain label, a dot and a tail that
// ends in a letter or digit. ASCII only and case-sensitive ranges, so
// internationalised addresses are rejected.
bool IsValidEmail(const QString& text);
