// The program's style and palette follow the system's colour scheme: a dark
// scheme draws dark windows in every style the program may run in, and a
// change of the scheme while it runs is followed.
#ifdef _WIN32
#include <windows.h>
#endif
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "ui/colourscheme.h"

namespace {

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// A small window of the kinds of control the program's windows have.
std::unique_ptr<QWidget> sampleWindow() {
    // The controls and the layout have the window as parent and are deleted with it, so the
    // returned pointer is the only owner.
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLineEdit(QStringLiteral("0123abcd"), window.get()));
    layout->addWidget(new QPushButton(QStringLiteral("Verify"), window.get()));
    window->resize(240, 120);
    return window;
}

// The lightness of the window's background as drawn (its top-left corner,
// outside every control).
int drawnBackgroundLightness(QWidget* window) {
    // grab() renders the widget itself, so other windows lying over it don't matter. Lightness
    // runs from 0 for black to 255 for white.
    return window->grab().toImage().pixelColor(2, 2).lightness();
}

bool waitForScheme(Qt::ColorScheme scheme) {
    // Events are handled while waiting, which lets the change arrive. The result is true as soon
    // as the scheme matches and false after five seconds; the caller decides whether that is a
    // failure or a reason to skip.
    return QTest::qWaitFor(
        [scheme] { return QGuiApplication::styleHints()->colorScheme() == scheme; }, 5000);
}
#endif

#ifdef _WIN32
// Sets "apps use light theme" for the current user, as the Settings app
// does, and tells the window so; the destructor puts the old value back.
class AppsThemeSetting {
public:
    // This only remembers the present value; changing it is left to write(). had_ stays false if
    // the value is absent or is not a DWORD.
    AppsThemeSetting() {
        DWORD value = 0, size = sizeof value;
        had_ = RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &value,
                            &size) == ERROR_SUCCESS;
        old_ = value;
    }
    // A value that was not there before is deleted again, so the user's settings end as they
    // began. As a local object's destructor this also runs when a failed check leaves the test
    // early.
    ~AppsThemeSetting() {
        if (had_)
            write(old_);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
    }
    // 0 asks for dark applications and 1 for light ones.
    static void write(DWORD light) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &light, sizeof light);
    }
    static void announce(QWidget* window) {
        DWORD_PTR result = 0;
        // Only the given window gets the message, not every window on the desktop. The call
        // returns once the window has handled it, or after two seconds at the latest.
        SendMessageTimeoutW(reinterpret_cast<HWND>(window->winId()), WM_SETTINGCHANGE, 0,
                            reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG,
                            2000, &result);
    }

private:
    static constexpr const wchar_t* kKey =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    static constexpr const wchar_t* kValue = L"AppsUseLightTheme";
    bool had_ = false;
    DWORD old_ = 1;
};
#endif

}  // namespace

class ColourSchemeTest : public QObject {
    Q_OBJECT

private slots:
    void styleForScheme_data() {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("style");
        // Only the Vista style in a dark scheme is exchanged, whatever the case of its name; the
        // other rows get back the style they put in. The function works on names alone, so the
        // rows can run where these styles don't exist.
        QTest::newRow("Vista, light") << "windowsvista" << false << "windowsvista";
        QTest::newRow("Vista, dark: Fusion draws from the palette") << "windowsvista" << true
                                                                    << "fusion";
        QTest::newRow("Vista, dark, other spelling") << "WindowsVista" << true << "fusion";
        QTest::newRow("Windows 11, dark: draws dark itself") << "windows11" << true
                                                             << "windows11";
        QTest::newRow("Windows 11, light") << "windows11" << false << "windows11";
        QTest::newRow("Fusion, dark") << "fusion" << true << "fusion";
    }

    void styleForScheme() {
        QFETCH(QString, picked);
        QFETCH(bool, dark);
        QFETCH(QString, style);
        QCOMPARE(styleForColourScheme(picked, dark), style);
    }

    // Asked through Qt, as the system's setting reaches it.
    void darkScheme_drawsDarkAndComesBack() {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        QSKIP("Qt before 6.8 takes no colour scheme from the program");
#else
        // The name is taken before the program starts to follow the scheme, because on a system
        // that is already dark that step may change the style.
        const QString picked = QApplication::style()->name();
        followSystemColourScheme();
        const auto window = sampleWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Dark);
        // A platform that ignores the request is no error of the program, so the test is skipped
        // here. Once dark has worked, the way back to light must work too and is verified.
        if (!waitForScheme(Qt::ColorScheme::Dark))
            QSKIP("this platform does not switch schemes on request");
        QCOMPARE(QApplication::style()->name(), styleForColourScheme(picked, true));
        QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 100);
        // The drawn window is tried repeatedly, since its colours may change only after further
        // events. The limits, below 100 for dark and above 150 for light, leave a gap so that a
        // middling grey passes as neither.
        QTRY_VERIFY(drawnBackgroundLightness(window.get()) < 100);
        const QPalette dark = window->findChild<QLineEdit*>()->palette();
        // The difference is signed, so the text must be the lighter one: text 255 on base 45 gives
        // 210 and passes, while black on white gives -255 and fails.
        QVERIFY(dark.color(QPalette::Text).lightness() - dark.color(QPalette::Base).lightness() >
                100);

        QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Light);
        QVERIFY(waitForScheme(Qt::ColorScheme::Light));
        // The style must return to the one picked at the start; a change to Fusion for the dark
        // scheme is not for good.
        QCOMPARE(QApplication::style()->name(), picked);
        QTRY_VERIFY(drawnBackgroundLightness(window.get()) > 150);
        // The scheme is handed back to the system, so that a test running after this one sees the
        // system's setting and not this request.
        QGuiApplication::styleHints()->unsetColorScheme();
#endif
    }

#ifdef _WIN32
    // The system's own setting, changed while the window is open.
    void windowsAppsSetting_followedWhileRunning() {
        const QString picked = QApplication::style()->name();
        followSystemColourScheme();
        const auto window = sampleWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Declared after the window, so it is destroyed first, and before the first write, so that
        // it remembers the user's own value.
        AppsThemeSetting setting;

        // The value has to be written before the window is told, because the message only says
        // that something changed and the new value is read from the registry.
        AppsThemeSetting::write(0);
        AppsThemeSetting::announce(window.get());
        QVERIFY(waitForScheme(Qt::ColorScheme::Dark));
        QCOMPARE(QApplication::style()->name(), styleForColourScheme(picked, true));
        QTRY_VERIFY(drawnBackgroundLightness(window.get()) < 100);

        // Light is a real change even on a system that began light, because the step before made
        // it dark.
        AppsThemeSetting::write(1);
        AppsThemeSetting::announce(window.get());
        QVERIFY(waitForScheme(Qt::ColorScheme::Light));
        QCOMPARE(QApplication::style()->name(), picked);
        QTRY_VERIFY(drawnBackgroundLightness(window.get()) > 150);
    }
#endif
};

QTEST_MAIN(ColourSchemeTest)
#include "colourscheme_test.moc"
