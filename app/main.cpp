#include <QApplication>

#include "appform.h"
#include "namedmutex.h"

int main(int argc, char** argv) {
    // Held for the life of the process and never tested; where the OS has no
    // named mutex (POSIX) the call does nothing.
    CreateNamedMutex("TOLVANE_Pendrel");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Pendrel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pendrel"));
    TAppForm AppForm(QCoreApplication::arguments().mid(1));
    AppForm.show();
    return QApplication::exec();
}
