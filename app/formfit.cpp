/*
 * Measures text with the fonts the widgets really have and changes them only where something does
 * not fit. The label half finds one shift for the whole column, then applies it to every line. The
 * digest half tries ever narrower fonts on one field, then gives the chosen font to all.
 */
#include "app/formfit.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

// Room between a label's text and its field.
constexpr int kLabelGap = 3;

}  // namespace

void fitLabelColumn(const std::vector<LabelledField>& lines) {
    int shift = 0;
    for (const auto& [label, field] : lines) {
        const int textEnd = label->x() + label->fontMetrics().horizontalAdvance(label->text());
        // The largest overlap wins. A text ending at 60 with its field at 58 asks for 60 + 3 - 58
        // = 5; starting from 0 means that fields never move left.
        shift = std::max(shift, textEnd + kLabelGap - field->x());
    }
    if (shift == 0) {
        return;
    }
    for (const auto& [label, field] : lines) {
        label->resize(label->width() + shift, label->height());
        const QRect r = field->geometry();
        field->setGeometry(r.x() + shift, r.y(), r.width() - shift, r.height());
    }
}

bool fitsDigest(const QLineEdit* edit, std::size_t digits, const QFont& font) {
    const QFontMetrics metrics(font);
    // Sixteen repeats make 256 characters, so this holds for at most 256 digits.
    const QString lower =
        QStringLiteral("0123456789abcdef").repeated(16).left(static_cast<qsizetype>(digits));
    const int widest =
        std::max(metrics.horizontalAdvance(lower), metrics.horizontalAdvance(lower.toUpper()));
    // QLineEdit keeps a small margin inside its frame on each side.
    const int room = edit->contentsRect().width() - 2 * 2 - edit->textMargins().left() -
                     edit->textMargins().right();
    return widest <= room;
}

void fitDigestFields(const std::vector<QWidget*>& fields, const QLineEdit* widest,
                     std::size_t digits) {
    if (fitsDigest(widest, digits, widest->font())) {
        return;
    }
    for (const int stretch : {QFont::SemiCondensed, QFont::Condensed, QFont::ExtraCondensed}) {
        QFont font = widest->font();
        font.setStretch(stretch);
        // ExtraCondensed is taken even when it does not fit, so the loop always sets a font.
        if (fitsDigest(widest, digits, font) || stretch == QFont::ExtraCondensed) {
            for (QWidget* field : fields) {
                field->setFont(font);
            }
            return;
        }
    }
}
