/*
 * Builds fonts by family name, ignoring case, with the system's general font as the fallback.
 */
#include "ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>

QFont faceFont(const QString& family, int pixelHeight) {
    QFont font;
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        font.setFamily(family);
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
    }
    // Set after the choice, since the fallback replaces the whole font object.
    font.setPixelSize(pixelHeight);
    return font;
}

QFont tahomaFont(int pixelHeight, bool bold) {
    QFont font = faceFont(QStringLiteral("Tahoma"), pixelHeight);
    font.setBold(bold);
    return font;
}
