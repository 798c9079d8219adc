// The main window's menus from the keyboard: Alt and a menu's key open the
// menu, an entry's key in the open menu chooses the entry, F10 enters the
// menu bar; on Windows the letters are underlined while Alt is held. The keys
// come as a keyboard sends them: on Windows through the system's input queue,
// elsewhere as the window system's key events through QTest.
#ifdef _WIN32
#include <windows.h>
#endif
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <vector>

#include "app/appform.h"
#include "app/filename.h"
#include "platform/webaddresses.h"

namespace {

#ifdef _WIN32
void sendKeys(const std::vector<std::pair<WORD, bool>>& keys) {
    std::vector<INPUT> inputs;
    for (const auto& [virtualKey, up] : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

WORD virtualKeyOf(Qt::Key key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<WORD>(key);  // the same codes as ASCII
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    }
    if (key == Qt::Key_Escape) {
        return VK_ESCAPE;
    }
    qFatal("no virtual key for %x", int(key));
}
#endif

// A key pressed and released, with Alt held around it if asked, to the
// window that has the keyboard's focus.
void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const bool alt = modifiers.testFlag(Qt::AltModifier);
#ifdef _WIN32
    std::vector<std::pair<WORD, bool>> keys;
    if (alt) {
        keys.emplace_back(VK_MENU, false);
    }
    keys.emplace_back(virtualKeyOf(key), false);
    keys.emplace_back(virtualKeyOf(key), true);
    if (alt) {
        keys.emplace_back(VK_MENU, true);
    }
    sendKeys(keys);
#else
    QWidget* focus = QApplication::activePopupWidget();
    if (!focus) {
        focus = QApplication::activeWindow();
    }
    QVERIFY(focus);
    QTest::keyClick(focus->windowHandle(), key, modifiers);
    Q_UNUSED(alt);
#endif
}

}  // namespace

class MenuKeysTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir settings_;
    std::unique_ptr<TAppForm> form_;

    QAction* action(const QString& name) const { return form_->findChild<QAction*>(name); }

    QString openMenu() const {
        const QWidget* popup = QApplication::activePopupWidget();
        return popup ? popup->objectName() : QString();
    }

private slots:
    void initTestCase() {
        // Nothing reaches out: no update check.
        platform::webAddresses().setHost("127.0.0.1:9");
        const std::filesystem::path folder = nativeFileName(settings_.path());
        form_ = std::make_unique<TAppForm>(CommandLineArguments{}, folder / "");
        form_->findChild<QTimer*>(QStringLiteral("TimerChecker"))->stop();
        // What the entries do is tested with the commands; here choosing one
        // does nothing but say so.
        for (QAction* entry : form_->findChildren<QAction*>()) {
            QObject::disconnect(entry, &QAction::triggered, nullptr, nullptr);
        }
        // Update Notifications waits for the update check.
        action(QStringLiteral("UpdateNotifications1"))->setEnabled(true);
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup() {
        for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) {
            QApplication::activePopupWidget()->close();
        }
    }

    void menus_openAndChooseByTheirAccessKeys_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("menuKey");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("entryKeys");
        QTest::newRow("File") << "File1" << int(Qt::Key_F) << QStringList{"Browse1", "Exit1"}
                              << "BX";
        QTest::newRow("Results") << "Results1" << int(Qt::Key_R)
                                 << QStringList{"Copytoclipboard1", "Exporttofile1"} << "CE";
        QTest::newRow("Settings") << "Settings1" << int(Qt::Key_S)
                                  << QStringList{"Lowercase1", "Uppercase1",      "CRC321",
                                                 "MD51",       "SHA11",           "SHA2561",
                                                 "SHA5121",    "ResettoDefaults1"}
                                  << "LUCM125R";
        QTest::newRow("Help") << "Help1" << int(Qt::Key_H)
                              << QStringList{"Help2", "UpdateNotifications1", "SendFeedback1",
                                             "About1"}
                              << "ONFA";
    }

    void menus_openAndChooseByTheirAccessKeys() {
        QFETCH(QString, menu);
        QFETCH(int, menuKey);
        QFETCH(QStringList, entries);
        QFETCH(QString, entryKeys);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QAction* entry = action(entries[i]);
            QVERIFY(entry);
            QSignalSpy chosen(entry, &QAction::triggered);
            typeKey(Qt::Key(menuKey), Qt::AltModifier);
            QTRY_COMPARE(openMenu(), menu);
            typeKey(Qt::Key(entryKeys[i].unicode()));
            QTRY_VERIFY2(chosen.size() == 1, qPrintable(entries[i]));
            QTRY_COMPARE(openMenu(), QString());
        }
    }

    void f10_entersTheMenuBarAtItsFirstMenu() {
        typeKey(Qt::Key_F10);
        QTRY_COMPARE(openMenu(), QStringLiteral("File1"));
        // Esc closes the menu, and again leaves the menu bar.
        typeKey(Qt::Key_Escape);
        QTRY_COMPARE(openMenu(), QString());
        typeKey(Qt::Key_Escape);
    }

#ifdef _WIN32
    // As in every Windows program, the menus' letters are underlined while
    // Alt is held, and only then where the system hides keyboard cues (as it
    // does by default; Wine shows them always).
    void accessKeys_underlinedWhileAltIsHeld() {
        BOOL cues = FALSE;
        SystemParametersInfo(SPI_GETKEYBOARDCUES, 0, &cues, 0);
        // Cues hidden for this session only (not stored), and back
        // afterwards. The style looks at the setting when it takes over the
        // application, so a fresh one of the same kind does, before and after.
        const QString style = QApplication::style()->name();
        SystemParametersInfo(SPI_SETKEYBOARDCUES, 0, nullptr, 0);
        QApplication::setStyle(style);
        const auto restoreCues = qScopeGuard([cues, style] {
            SystemParametersInfo(SPI_SETKEYBOARDCUES, 0,
                                 cues ? reinterpret_cast<PVOID>(1) : nullptr, 0);
            QApplication::setStyle(style);
        });
        auto* bar = form_->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
        const auto drawn = [bar] {
            QTest::qWait(200);
            return bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage before = drawn();
        sendKeys({{ VK_MENU, false }});
        const QImage held = drawn();
        // Alt alone, released, enters the menu bar; Esc leaves it.
        sendKeys({{ VK_MENU, true }});
        typeKey(Qt::Key_Escape);
        const QImage after = drawn();
        QCOMPARE(held.size(), before.size());
        const qreal ratio = held.devicePixelRatio();
        // A short line below a letter of each caption, nothing else.
        for (QAction* menu : bar->actions()) {
            const QRect item = bar->actionGeometry(menu);
            int changed = 0;
            for (int y = 0; y < held.height(); ++y) {
                for (int x = int(item.left() * ratio); x < int((item.right() + 1) * ratio); ++x) {
                    if (held.pixel(x, y) != before.pixel(x, y)) {
                        ++changed;
                        QVERIFY2(y >= held.height() / 2, qPrintable(menu->text()));
                    }
                }
            }
            QVERIFY2(changed > 0, qPrintable(menu->text()));
        }
        QCOMPARE(after, before);  // the lines gone again
    }
#endif
};

QTEST_MAIN(MenuKeysTest)
#include "menukeys_test.moc"
