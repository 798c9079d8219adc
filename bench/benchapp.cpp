/*
 * Prepares the Qt application and the main window that widget measurements run on.
 */
#include "bench/benchapp.h"

#include <QFile>
#include <QTimer>

#include "app/appform.h"

std::unique_ptr<QApplication> ensureBenchApplication() {
    if (QApplication::instance()) {
        // Null means that an application already exists, not that making one failed.
        return nullptr;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication keeps using argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "pendrel-bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

std::unique_ptr<TAppForm> showBenchWindow(const QTemporaryDir& settings) {
    auto form = std::make_unique<TAppForm>(
        CommandLineArguments{},
        QFile::encodeName(settings.path() + QStringLiteral("/")).toStdString());
    // Stopped before events are processed, so it can't fire.
    form->findChild<QTimer*>(QStringLiteral("TimerChecker"))->stop();
    form->show();
    QApplication::processEvents();
    return form;
}
