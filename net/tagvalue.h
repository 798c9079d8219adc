// Reading the maker's server answers, which carry one value per line.
#pragma once

#include <QString>

// The value of one response line "<tag>value</tag>" (tag in lower case in the
// line, `tag` lowered here); empty when the line has another form.
QString TagValue(const QString& line, const QString& tag);
