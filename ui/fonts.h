#pragma once

#include <QFont>

// Tahoma at `pixelHeight` where it is installed, else the system's sans-serif
// at the same pixel height.
QFont tahomaFont(int pixelHeight, bool bold = false);

// A named face (e.g. "MS Sans Serif") with the same fallback.
QFont faceFont(const QString& family, int pixelHeight);
