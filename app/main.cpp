#include <QApplication>

#include "app/appform.h"
#include "app/apptitle.h"
#include "app/commandline.h"
#include "app/guiapplication.h"
#include "platform/librarysearch.h"
#include "platform/namedmutex.h"
#include "platform/processargs.h"
#include "platform/processend.h"
#include "ui/colourscheme.h"
#include "update/checker.h"

int main(int argc, char** argv) {
    // Before any library is loaded: only from our own folder and the
    // system's, never from the current folder or PATH.
    platform::restrictLibrarySearch();
    // Held for the life of the process and never tested; where the OS has no
    // named mutex (POSIX) the call does nothing.
    platform::CreateNamedMutex("TOLVANE_Pendrel");
    // Taken before QApplication removes its own options from argv.
    const CommandLineArguments arguments = platform::processArguments(argc, argv);
    const std::unique_ptr<QApplication> app = startGuiApplication(argc, argv);
    SetApplicationTitle();
    followSystemColourScheme();
    int result = 0;
    {
        TAppForm AppForm(arguments);
        AppForm.show();
        result = QApplication::exec();
    }
    // The window is gone, and with it everything the user can see; every
    // setting was written when it changed. The update check's worker may
    // still be inside a request, in Qt's network code where no abort reaches
    // (a TLS start reading the system's certificates): tearing Qt down under
    // it can crash, and waiting for it keeps a closed program alive. The
    // program does not wait for it, so end here without the tear-down.
    if (TChecker::checkRunning()) {
        platform::EndProcessNow(result);
    }
    return result;
}
