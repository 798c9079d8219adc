// Fitting the drawn layout to the face the system gives: the label column
// and the digest fields, on plain widgets.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <vector>

#include "app/formfit.h"

namespace {

constexpr int kLabelX = 8;
constexpr int kFieldX = 60;
constexpr int kFieldRight = 480;
constexpr std::size_t kSha256Digits = 64;

// Labels at the left and their fields in one column, as the window draws
// them, in a face of `pixelSize`.
struct LabelledColumn {
    explicit LabelledColumn(int pixelSize) {
        QFont font = parent.font();
        font.setPixelSize(pixelSize);
        parent.setFont(font);
        int y = 0;
        for (const char* caption : {"File:", "SHA-256:", "Hash:"}) {
            auto* label = new QLabel(QString::fromLatin1(caption), &parent);
            label->setGeometry(kLabelX, y, kFieldX - kLabelX, 21);
            auto* field = new QLineEdit(&parent);
            field->setGeometry(kFieldX, y, kFieldRight - kFieldX, 21);
            lines.emplace_back(label, field);
            y += 27;
        }
    }

    QWidget parent;
    std::vector<LabelledField> lines;
};

int textWidth(const QLabel* label) {
    return label->fontMetrics().horizontalAdvance(label->text());
}

// The least field width in which a SHA-256 text shows whole in `font`.
int leastFittingWidth(QLineEdit& edit, const QFont& font) {
    for (int width = 40; width < 2000; ++width) {
        edit.resize(width, edit.height());
        if (fitsDigest(&edit, kSha256Digits, font)) {
            return width;
        }
    }
    return -1;
}

}  // namespace

class FormFitTest : public QObject {
    Q_OBJECT

private slots:
    void fitLabelColumn_data() {
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("moves");
        QTest::newRow("drawn gap holds the labels") << 8 << false;
        QTest::newRow("wider face") << 22 << true;
    }

    void fitLabelColumn() {
        QFETCH(int, pixelSize);
        QFETCH(bool, moves);
        LabelledColumn column(pixelSize);
        ::fitLabelColumn(column.lines);

        const int fieldX = column.lines.front().second->x();
        QCOMPARE(fieldX != kFieldX, moves);
        for (const auto& [label, field] : column.lines) {
            QVERIFY2(label->width() >= textWidth(label), qPrintable(label->text()));
            QVERIFY2(label->x() + textWidth(label) < field->x(), qPrintable(label->text()));
            QCOMPARE(field->x(), fieldX);
            QCOMPARE(field->geometry().right(), kFieldRight - 1);
        }
    }

    // The fields keep their face where the digest fits; else they take the
    // least condensed width that fits, all of them alike, at the same pixel
    // height; where none fits, the narrowest.
    void fitDigestFields_data() {
        QTest::addColumn<int>("widthFromLeastFitting");
        QTest::addColumn<bool>("keepsFace");
        QTest::newRow("fits") << 0 << true;
        QTest::newRow("a pixel short") << -1 << false;
        QTest::newRow("nothing fits") << -10000 << false;
    }

    void fitDigestFields() {
        QFETCH(int, widthFromLeastFitting);
        QFETCH(bool, keepsFace);
        QWidget parent;
        QFont face = parent.font();
        face.setPixelSize(12);
        parent.setFont(face);
        auto* widest = new QLineEdit(&parent);
        auto* other = new QLineEdit(&parent);
        auto* memo = new QPlainTextEdit(&parent);
        const int least = leastFittingWidth(*widest, face);
        QVERIFY(least > 0);
        widest->resize(std::max(10, least + widthFromLeastFitting), 21);

        ::fitDigestFields({widest, other, memo}, widest, kSha256Digits);

        const QFont chosen = widest->font();
        QCOMPARE(other->font(), chosen);
        QCOMPARE(memo->font(), chosen);
        QCOMPARE(chosen.pixelSize(), face.pixelSize());
        QCOMPARE(chosen.family(), face.family());
        if (keepsFace) {
            QCOMPARE(chosen, face);
            return;
        }
        QVERIFY(chosen.stretch() < QFont::Unstretched);
        const bool fits = fitsDigest(widest, kSha256Digits, chosen);
        QVERIFY(fits || chosen.stretch() == QFont::ExtraCondensed);
        for (const int wider : {QFont::SemiCondensed, QFont::Condensed}) {
            if (wider > chosen.stretch()) {
                QFont lessCondensed = face;
                lessCondensed.setStretch(wider);
                QVERIFY2(!fitsDigest(widest, kSha256Digits, lessCondensed),
                         "a less condensed width fits");
            }
        }
    }
};

QTEST_MAIN(FormFitTest)
#include "formfit_test.moc"
