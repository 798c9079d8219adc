// Fitting the main window's layout, drawn for Tahoma, to the face and size
// the system really gives: the label column and the digest fields.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

class QFont;
class QLabel;
class QLineEdit;
class QWidget;

// A label and the field it names, on one line.
using LabelledField = std::pair<QLabel*, QWidget*>;

// A wider face can need more room for the longest label ("SHA-256:") than
// the drawn gap: then every field moves right and narrows by the same
// amount, so that no label is cut, the fields stay one column and their
// right edge stays.
void fitLabelColumn(const std::vector<LabelledField>& lines);

// A text of `digits` hex digits in either letter case shows whole in `edit`
// in `font`. The sample holds every digit equally often, as a digest does
// on average.
bool fitsDigest(const QLineEdit* edit, std::size_t digits, const QFont& font);

// When the longest single-line digest (`digits` long, shown in `widest`) does
// not fit, all `fields` take the least condensed width of the same face and
// pixel height in which it does (the narrowest there is if none does), so
// that the whole digest stays visible.
void fitDigestFields(const std::vector<QWidget*>& fields, const QLineEdit* widest,
                     std::size_t digits);
