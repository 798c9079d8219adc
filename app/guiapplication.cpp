#include "app/guiapplication.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

#include "app/guiapplication_os.h"
#include "platform/processend.h"

namespace {

// The plugin names of a platform list as Qt reads it: "a;b:option".
QStringList platformNames(const QByteArray& list) {
    QStringList names;
    for (const QString& entry : QString::fromLocal8Bit(list).split(QLatin1Char(';'))) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        if (!name.isEmpty()) {
            names << name;
        }
    }
    return names;
}

// The platforms Qt tries, in its order: the -platform option (or
// --platform), else QT_QPA_PLATFORM, else the session's and the build's
// default.
QStringList platformsQtTries(int argc, char** argv) {
    QByteArray asked;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0) {
            asked = argv[++i];
        }
    }
    if (asked.isEmpty()) {
        asked = qgetenv("QT_QPA_PLATFORM");
    }
    if (!asked.isEmpty()) {
        return platformNames(asked);
    }
    return defaultQtPlatforms();
}

QStringList triedPlatforms;
QtMessageHandler qtHandler = nullptr;

// Qt reports a start without any platform with a fatal message, and a fatal
// message ends in abort(): a core dump for what is only the environment. Its
// lines about each plugin that failed go out as they come.
void noDisplayHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && QGuiApplication::platformName().isEmpty()) {
        QStringList quoted;
        for (const QString& name : triedPlatforms) {
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        }
        const QString what = quoted.isEmpty()     ? QStringLiteral("no Qt platform named")
                             : quoted.size() == 1 ? QStringLiteral("Qt platform ") + quoted.front()
                                                  : QStringLiteral("Qt platforms ") +
                                                        quoted.join(QStringLiteral(", "));
        const QByteArray line =
            QStringLiteral("pendrel: cannot open the display (%1)\n").arg(what).toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        platform::EndProcessNow(1);
    }
    qtHandler(type, context, message);
}

}  // namespace

std::unique_ptr<QApplication> startGuiApplication(int& argc, char** argv) {
    // Read before Qt takes its own options out of argv.
    triedPlatforms = platformsQtTries(argc, argv);
    qtHandler = qInstallMessageHandler(noDisplayHandler);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(qtHandler);
    return app;
}
