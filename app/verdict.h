// Verify's verdict on a result field, shown three ways so that no one needs
// to tell lime from red: the field's colour, a mark at its right end (a
// check for a match, a cross for a mismatch) and, for screen readers, its
// accessible description. The field's text stays as it is.
#pragma once

#include "app/fieldshade.h"

class CaseField;
class QColor;
class QFontMetrics;
class QPainter;
class QRect;

// `verdict` Face takes all three back, as a newly taken file does.
void showVerdict(CaseField& field, FieldShade verdict);

// The room a field keeps free at its right end while it shows a mark, for
// its font; the mark's size follows the font, so it scales with the text.
int verdictMarkRoom(const QFontMetrics& metrics);

// Draws the mark of `verdict` (none for Face) centred in `area`, with lines
// of `colour`.
void paintVerdictMark(QPainter& painter, const QRect& area, FieldShade verdict,
                      const QColor& colour);
