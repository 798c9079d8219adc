// Verify's verdict seen without colour: every result field that Verify
// colours shows a check (match) or a cross (mismatch) at its right end, in
// the field's text colour, and the field's text stays as it was, in its
// place; a newly taken file takes the marks away with the colours. Checked
// on the drawn pixels, in a light and a dark scheme; ctest runs the program
// at scale 1, 1.5 and 2.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/appform.h"
#include "platform/webaddresses.h"
#include "tests/app/support/testschemes.h"
#include "tests/fixtures/testfiles.h"

namespace {

constexpr int kJobTimeoutMs = 60000;

int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

enum class Mark { None, Check, Cross, Unclear };

const char* markName(Mark mark) {
    switch (mark) {
        case Mark::None:
            return "no mark";
        case Mark::Check:
            return "a check";
        case Mark::Cross:
            return "a cross";
        case Mark::Unclear:
            break;
    }
    return "an unclear mark";
}

// A field as drawn, inside its frame, in device pixels: its background (the
// colour most pixels have) and its ink (pixels nearer the text colour).
class FieldPicture {
public:
    FieldPicture(QWidget* field, const QColor& textColour) : text_(textColour) {
        const QImage grabbed = field->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = grabbed.devicePixelRatio();
        rightEnd_ = static_cast<int>(1.5 * field->fontMetrics().height() * ratio);
        const int frame = static_cast<int>(std::ceil(3 * ratio));
        image_ =
            grabbed.copy(frame, frame, grabbed.width() - 2 * frame, grabbed.height() - 2 * frame);
        QHash<QRgb, int> counts;
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < image_.width(); ++x)
                ++counts[image_.pixel(x, y)];
        background_ =
            QColor::fromRgb(std::max_element(counts.begin(), counts.end(), [](int a, int b) {
                                return a < b;
                            }).key());
    }

    QColor background() const { return background_; }

    bool isInk(int x, int y) const {
        const QColor pixel = image_.pixelColor(x, y);
        return distance(pixel, text_) < distance(pixel, background_);
    }

    bool columnHasInk(int x) const {
        for (int y = 0; y < image_.height(); ++y)
            if (isInk(x, y))
                return true;
        return false;
    }

    // Columns [first, last] of ink, or none.
    struct Span {
        int first = 0;
        int last = -1;
        bool empty() const { return last < first; }
    };

    // The mark: a group of ink columns, apart from the rest, within the
    // field's right end (as wide as one and a half lines of text are high).
    Span mark() const {
        Span span;
        int x = image_.width() - 1;
        while (x >= 0 && !columnHasInk(x))
            --x;
        span.last = x;
        while (x >= 0 && columnHasInk(x))
            --x;
        span.first = x + 1;
        if (span.first < image_.width() - rightEnd_)
            return {};
        return span;
    }

    Span ink() const { return inkBefore(image_.width()); }

    // All ink left of column `end`.
    Span inkBefore(int end) const {
        Span span;
        for (int x = 0; x < end; ++x)
            if (columnHasInk(x)) {
                if (span.empty())
                    span.first = x;
                span.last = x;
            }
        return span;
    }

    // Reads the shape inside `columns`: a cross has ink in all four corners
    // of its box, a check in the top right but not in the top left or the
    // bottom right.
    Mark shape(const Span& columns) const {
        if (columns.empty())
            return Mark::None;
        int top = image_.height(), bottom = -1;
        for (int x = columns.first; x <= columns.last; ++x)
            for (int y = 0; y < image_.height(); ++y)
                if (isInk(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        const int width = columns.last - columns.first + 1, height = bottom - top + 1;
        // A corner: a quarter of the box's width and height.
        const int cornerWidth = std::max(1, width / 4), cornerHeight = std::max(1, height / 4);
        const auto corner = [&](bool right, bool lower) {
            const int x0 = right ? columns.last + 1 - cornerWidth : columns.first;
            const int y0 = lower ? bottom + 1 - cornerHeight : top;
            for (int y = y0; y < y0 + cornerHeight; ++y)
                for (int x = x0; x < x0 + cornerWidth; ++x)
                    if (isInk(x, y))
                        return true;
            return false;
        };
        const bool topLeft = corner(false, false), topRight = corner(true, false);
        const bool bottomLeft = corner(false, true), bottomRight = corner(true, true);
        if (topLeft && topRight && bottomLeft && bottomRight)
            return Mark::Cross;
        if (topRight && !topLeft && !bottomRight)
            return Mark::Check;
        return Mark::Unclear;
    }

    // How near the inked pixels of `columns` come to the text colour.
    int nearestToText(const Span& columns) const {
        int nearest = 255;
        for (int x = columns.first; x <= columns.last; ++x)
            for (int y = 0; y < image_.height(); ++y)
                nearest = std::min(nearest, distance(image_.pixelColor(x, y), text_));
        return nearest;
    }

    qreal ratio() const { return image_.devicePixelRatio(); }

private:
    QImage image_;
    QColor text_;
    QColor background_;
    int rightEnd_ = 0;
};

QString fieldText(const QWidget* field) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return edit->text();
    return qobject_cast<const QPlainTextEdit*>(field)->toPlainText();
}

}  // namespace

class VerdictMarksTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TAppForm> form_;

    template <typename T = QWidget>
    T* control(const char* name) const {
        return form_->findChild<T*>(QLatin1String(name));
    }

private slots:
    void initTestCase() { platform::webAddresses().setHost("127.0.0.1:9"); }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void cleanup() { form_.reset(); }

    void verify_marksEachFieldUntilTheNextFile_data() {
        QTest::addColumn<QPalette>("scheme");
        QTest::newRow("light") << testschemes::light();
        QTest::newRow("dark") << testschemes::dark();
    }

    void verify_marksEachFieldUntilTheNextFile() {
        QFETCH(QPalette, scheme);
        const QPalette original = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(original); });
        QApplication::setPalette(scheme);
        form_ = std::make_unique<TAppForm>(
            CommandLineArguments{},
            QFile::encodeName(dir_->path() + QStringLiteral("/")).toStdString());
        control<QTimer>("TimerChecker")->stop();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));

        // The longest texts each field kind holds: no room is to be had from
        // them for the mark.
        const QString sha256 = QStringLiteral("0123456789abcdef").repeated(4);
        const QString sha512 = QStringLiteral("fedcba9876543210").repeated(8);
        control<QLineEdit>("Edit2")->setText(QStringLiteral("abc"));
        control<QLineEdit>("Edit6")->setText(QStringLiteral("abd"));
        control<QLineEdit>("Edit3")->setText(QString());
        control<QLineEdit>("Edit4")->setText(sha256);
        control<QPlainTextEdit>("Edit5")->setPlainText(sha512);
        control<QPlainTextEdit>("MemoHash")->setPlainText(QStringLiteral("abc"));
        struct Row {
            const char* name;
            Mark mark;
            QColor background;
            QString text;
            FieldPicture::Span textBefore;
        };
        const QColor lime(0, 255, 0), red(255, 0, 0);
        std::vector<Row> rows = {{"Edit2", Mark::Check, lime, {}, {}},
                                 {"Edit6", Mark::Cross, red, {}, {}},
                                 {"Edit3", Mark::Cross, red, {}, {}},
                                 {"Edit4", Mark::Cross, red, {}, {}},
                                 {"Edit5", Mark::Cross, red, {}, {}}};
        for (Row& row : rows) {
            QWidget* field = control(row.name);
            row.text = fieldText(field);
            row.textBefore = FieldPicture(field, field->palette().color(QPalette::Text)).ink();
        }

        QTest::mouseClick(control("Button2"), Qt::LeftButton);  // Verify
        // What the fields do after the click, as the window shows them then.
        QCoreApplication::processEvents();
        for (const Row& row : rows) {
            QWidget* field = control(row.name);
            const QColor textColour = field->palette().color(QPalette::Text);
            if (const auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
                // All of the text still fits, lines narrowed for the mark,
                // and none of it is scrolled out of sight.
                QVERIFY(!memo->horizontalScrollBar()->isVisible());
                QCOMPARE(memo->horizontalScrollBar()->value(), 0);
                QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
            }
            const FieldPicture after(field, textColour);
            QCOMPARE(after.background(), row.background);
            const FieldPicture::Span mark = after.mark();
            QVERIFY2(after.shape(mark) == row.mark,
                     qPrintable(QStringLiteral("%1 shows %2, not %3")
                                    .arg(QLatin1String(row.name),
                                         QLatin1String(markName(after.shape(mark))),
                                         QLatin1String(markName(row.mark)))));
            // Drawn in the text's colour, not merely darker than the field.
            QVERIFY2(after.nearestToText(mark) <= 48, row.name);
            // The text is the same, and so is what shows of it.
            QCOMPARE(fieldText(field), row.text);
            const FieldPicture::Span text = after.inkBefore(mark.first);
            if (qobject_cast<QLineEdit*>(field)) {
                const int slack = static_cast<int>(std::ceil(after.ratio()));
                QCOMPARE(text.empty(), row.textBefore.empty());
                if (!text.empty()) {
                    QVERIFY2(std::abs(text.first - row.textBefore.first) <= slack, row.name);
                    QVERIFY2(std::abs(text.last - row.textBefore.last) <= slack, row.name);
                    QVERIFY2(text.last < mark.first - slack, row.name);  // apart from the mark
                }
            } else {
                // The text wraps before the mark.
                QVERIFY(!text.empty());
            }
        }

        // A newly taken file resets the fields: no mark is left on the face.
        form_->Ekle(writeTestFile(QDir(dir_->path()), QStringLiteral("f"), "x"));
        for (const Row& row : rows) {
            QWidget* field = control(row.name);
            const FieldPicture reset(field, field->palette().color(QPalette::Text));
            QCOMPARE(reset.background(), scheme.color(QPalette::Window));
            QVERIFY2(reset.ink().empty(), row.name);
        }
        QVERIFY(QTest::qWaitFor([this] { return control("Button3")->isEnabled(); }, kJobTimeoutMs));
    }
};

QTEST_MAIN(VerdictMarksTest)
#include "verdictmarks_test.moc"
