// The update notice's link line in the space it has: the version in it comes
// from the server and may be any length.
#pragma once

#include <QSize>
#include <QString>

class QFont;

// `line` as a word-wrapping label shows it in `area`: unchanged when it fits;
// else the lines that fit, broken at blanks where a word fits and inside a
// word where none does, one line feed between lines, the last cut short
// with an ellipsis. Cost is linear in the length of `line`.
QString fitLinkLine(const QString& line, const QFont& font, QSize area);
