#include <QApplication>

#include "app/appform.h"
#include "app/commandline.h"
#include "platform/librarysearch.h"
#include "platform/namedmutex.h"
#include "update/checker.h"

int main(int argc, char** argv) {
    // Before any library is loaded: only from our own folder and the
    // system's, never from the current folder or PATH.
    platform::restrictLibrarySearch();
    // Held for the life of the process and never tested; where the OS has no
    // named mutex (POSIX) the call does nothing.
    CreateNamedMutex("TOLVANE_Pendrel");
    // Taken before QApplication removes its own options from argv.
    const CommandLineArguments arguments = processArguments(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Pendrel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pendrel"));
    TAppForm AppForm(arguments);
    AppForm.show();
    const int result = QApplication::exec();
    // The program does not wait for the update check's answer, but its worker
    // must not run on while the process tears down Qt under it.
    TChecker::stopRunningCheck(2000);
    return result;
}
