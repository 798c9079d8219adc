// Pictures of every window as a user meets them, for the README and for
// looking at a style or a colour scheme by eye; not a test.
//
//   pendrel_windowshots OUTDIR FILE [--dark|--light] [Qt options, e.g. -style windows11]
//
// Writes OUTDIR/main-job.png (FILE hashed), main-verify.png (after Verify
// with the SHA-1 result pasted: one field lime, the others red),
// settings-menu.png (the Settings menu open, with its check marks), about.png, feedback.png and
// notice.png (the update notice). Without
// --dark or --light the system's scheme holds, as in the program.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "about/aboutbox.h"
#include "app/appform.h"
#include "app/apptitle.h"
#include "app/commandline.h"
#include "feedback/feedbackform.h"
#include "platform/webaddresses.h"
#include "ui/colourscheme.h"
#include "update/newver.h"

namespace {

bool save(QWidget* window, const QDir& out, const char* name) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QTest::qWait(300);  // a paint or two, the About rain's first frames
    const QString file = out.filePath(QString::fromLatin1(name));
    const bool saved = window->grab().save(file);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

// Text as the system hands it to the program.
CommandLineArgument nativeText(const QString& text) {
#ifdef _WIN32
    return QDir::toNativeSeparators(text).toStdWString();
#else
    return QFile::encodeName(text).toStdString();
#endif
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR FILE [--dark|--light] [Qt options]\n", argv[0]);
        return 2;
    }
    const QDir out(arguments[1]);
    const QString file = arguments[2];
    SetApplicationTitle();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (arguments.contains(QStringLiteral("--dark")))
        QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Dark);
    if (arguments.contains(QStringLiteral("--light")))
        QGuiApplication::styleHints()->setColorScheme(Qt::ColorScheme::Light);
#endif
    followSystemColourScheme();
    // Nothing reaches out: no update check, no feedback post.
    platform::webAddresses().setHost("127.0.0.1:9");

    QTemporaryDir settings;
    bool ok = true;
    {
        TAppForm form({nativeText(file)},
                      std::filesystem::path(nativeText(settings.path() + QLatin1Char('/'))));
        form.findChild<QTimer*>(QStringLiteral("TimerChecker"))->stop();
        form.show();
        auto* browse = form.findChild<QPushButton*>(QStringLiteral("Button3"));
        if (!QTest::qWaitFor([browse] { return browse->isEnabled(); }, 60000)) {
            std::fprintf(stderr, "the job did not end within a minute\n");
            return 1;
        }
        ok &= save(&form, out, "main-job.png");

        form.findChild<QPlainTextEdit*>(QStringLiteral("MemoHash"))
            ->setPlainText(form.findChild<QLineEdit*>(QStringLiteral("Edit3"))->text());
        form.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        ok &= save(&form, out, "main-verify.png");

        auto* settingsMenu = form.findChild<QMenu*>(QStringLiteral("Settings1"));
        settingsMenu->popup(form.mapToGlobal(QPoint(40, 20)));
        ok &= save(settingsMenu, out, "settings-menu.png");
        settingsMenu->hide();

        auto* about = new TAboutBox(&form);
        ok &= save(about, out, "about.png");
        about->close();
        auto* feedback = new TFeedbackForm(&form);
        ok &= save(feedback, out, "feedback.png");
        feedback->close();
        auto* notice = new TNewVer(&form, QStringLiteral("9.9.9.9"),
                                   QStringLiteral("https://127.0.0.1:9/download"));
        ok &= save(notice, out, "notice.png");
    }
    return ok ? 0 : 1;
}
