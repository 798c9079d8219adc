// The background of the main window's fields: the window's face, or the
// verdict of a comparison with the expected checksum.
#pragma once

class QWidget;

enum class FieldShade { Face, Match, Mismatch };

// Lime and red whatever the colour scheme, with black text on them, which
// stands out on both (contrast 15:1 and 5.3:1); the face takes the window's
// colour and the scheme's own text colour.
void shadeField(QWidget* field, FieldShade shade);

// The application's colours changed (the system's scheme did): every shaded
// field under `window` takes the new face.
void reshadeFields(QWidget* window);
