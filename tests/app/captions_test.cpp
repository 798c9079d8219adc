// Every window's caption as the window system holds it, with the application
// set up as main does: exactly the window's own text, nothing appended. On
// Linux it runs on a real X server (xcb) and reads _NET_WM_NAME and WM_NAME
// with xprop; on Windows it reads the native window text.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#ifdef _WIN32
#include <windows.h>
#endif

#include "about/aboutbox.h"
#include "app/appform.h"
#include "app/apptitle.h"
#include "feedback/feedbackform.h"
#include "platform/appidentity.h"
#include "platform/webaddresses.h"
#include "ui/messagebox.h"

namespace {

#ifndef _WIN32
// One text property of an X window, as xprop prints it: NAME(TYPE) = "text".
QString xProperty(WId window, const QString& name) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), name});
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) {
        return QStringLiteral("<xprop failed>");
    }
    const QString line = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = line.indexOf(QLatin1Char('"'));
    const qsizetype last = line.lastIndexOf(QLatin1Char('"'));
    if (first < 0 || last <= first) {
        return QStringLiteral("<no text: %1>").arg(line);
    }
    QString text = line.mid(first + 1, last - first - 1);
    text.replace(QLatin1String("\\\""), QLatin1String("\""));
    text.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return text;
}
#endif

// The caption the window system shows for `window`; on X both names, which
// must agree.
QString nativeCaption(QWidget& window) {
    QCoreApplication::processEvents();
#ifdef _WIN32
    wchar_t text[512] = {};
    const int length = GetWindowTextW(reinterpret_cast<HWND>(window.winId()), text, 512);
    return QString::fromWCharArray(text, length);
#else
    const QString netName = xProperty(window.winId(), QStringLiteral("_NET_WM_NAME"));
    const QString name = xProperty(window.winId(), QStringLiteral("WM_NAME"));
    return netName == name ? netName : netName + QStringLiteral(" / WM_NAME ") + name;
#endif
}

// Opens a window or box with `open` (which may run it modally) and reads its
// caption once it is up, then closes it.
QString captionOf(const std::function<void()>& open, const QString& expectedTitle) {
    QString caption = QStringLiteral("<not shown>");
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->windowTitle() == expectedTitle) {
                    window = top;
                }
            }
        }
        if (!window || !window->isVisible() || !QTest::qWaitForWindowExposed(window)) {
            return;
        }
        poll.stop();
        caption = nativeCaption(*window);
        window->close();
    });
    poll.start();
    open();
    // A window that is not modal: wait here until it has been read.
    if (!QTest::qWaitFor([&poll] { return !poll.isActive(); }, 10000)) {
        return QStringLiteral("<not found>");
    }
    return caption;
}

}  // namespace

Q_DECLARE_METATYPE(std::function<void()>)

class CaptionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir settingsFolder_;

private slots:
    void initTestCase() {
        QVERIFY(settingsFolder_.isValid());
        SetApplicationTitle();
        platform::webAddresses().setHost("127.0.0.1:9");
    }

    void caption_isTheWindowsOwn_data() {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<std::function<void()>>("open");
        QTest::newRow("main window")
            << QString::fromStdString(platform::appIdentity().AppTitle)
            << std::function<void()>([this] {
                   auto* form = new TAppForm({}, settingsFolder_.path().toStdString());
                   form->setAttribute(Qt::WA_DeleteOnClose);
                   form->show();
               });
        QTest::newRow("About window")
            << QStringLiteral("About Pendrel") << std::function<void()>([] {
                   auto* box = new TAboutBox;
                   box->setAttribute(Qt::WA_DeleteOnClose);
                   box->exec();
               });
        QTest::newRow("Feedback window")
            << QStringLiteral("Pendrel feedback") << std::function<void()>([] {
                   auto* form = new TFeedbackForm;
                   form->setAttribute(Qt::WA_DeleteOnClose);
                   form->exec();
               });
        QTest::newRow("Reset to Defaults' confirmation")
            << QStringLiteral("Confirmation") << std::function<void()>([] {
                   ShowMessageDialog(nullptr, QStringLiteral("Restart Application?"),
                                     MsgDlgType::Confirmation, QMessageBox::Yes | QMessageBox::No,
                                     QStringLiteral("Confirmation"),
                                     {QStringLiteral("Yes"), QStringLiteral("No")});
               });
        QTest::newRow("the standard error box: the application title")
            << QStringLiteral("Pendrel") << std::function<void()>([] {
                   ShowErrorBox(nullptr, QStringLiteral("Access is denied."));
               });
        const auto box = [](const char* text, const char* caption, MsgDlgType type) {
            return std::function<void()>([=] {
                ShowMessageBox(nullptr, QString::fromUtf8(text), QString::fromUtf8(caption), type);
            });
        };
        QTest::newRow("feedback sent")
            << QStringLiteral("Success")
            << box("Your feedback is received.\r\rThank you!", "Success", MsgDlgType::Information);
        QTest::newRow("feedback not sent")
            << QStringLiteral("Failure")
            << box("Invalid e-mail address!", "Failure", MsgDlgType::Error);
        QTest::newRow("About's license missing")
            << QStringLiteral("License") << box("File not found!", "License", MsgDlgType::Error);
    }

    void caption_isTheWindowsOwn() {
        QFETCH(QString, expected);
        QFETCH(std::function<void()>, open);
        QCOMPARE(captionOf(open, expected), expected);
    }
};

QTEST_MAIN(CaptionsTest)
#include "captions_test.moc"
