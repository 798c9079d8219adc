/*
 * Makes a QApplication only when none exists yet; a null result means the caller holds nothing and
 * the existing one serves.
 */
#include "bench/benchapp.h"

std::unique_ptr<QApplication> ensureBenchApplication() {
    if (QApplication::instance()) {
        return nullptr;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "pendrel-bench";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}
