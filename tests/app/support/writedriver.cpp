// Writes as the program's windows do, from a process of its own, for the
// tests that run a writer as another user, or stop or kill it mid-write:
//   settings_writedriver settings FOLDER KEY VALUE
//       opens the store over FOLDER as a start does, then stores one change
//       (KEY "Case" with "Uppercase"/"Lowercase", or a digest's key with
//       "ON"/"OFF") as the Settings menu does;
//   settings_writedriver export FILE
//       exports the report of a window that has taken no file yet.
// Exit status 0 on success; on failure the error's text on stderr and 1.
// With PENDREL_TEST_PAUSE_FILE set, the first fsync (the written temporary
// file's, just before it is renamed over the target) makes that file and
// waits until the test removes it.
#include <dlfcn.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/appsettings.h"
#include "app/hashreport.h"

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    static bool paused = false;
    const char* pause = std::getenv("PENDREL_TEST_PAUSE_FILE");
    if (pause && !paused) {
        paused = true;
        if (FILE* mark = std::fopen(pause, "w")) {
            std::fclose(mark);
        }
        for (int wait = 0; wait < 6000 && ::access(pause, F_OK) == 0; ++wait) {
            ::usleep(10'000);
        }
    }
    return next(fd);
}

namespace {

void store(AppSettings& settings, const std::string& key, const std::string& value) {
    if (key == "Case") {
        settings.storeLetterCase(value == "Uppercase" ? LetterCase::Upper : LetterCase::Lower);
        return;
    }
    for (const DigestFacts& facts : kDigests) {
        if (facts.settingsKey == key) {
            settings.storeEnabled(facts.digest, value == "ON");
            return;
        }
    }
    throw std::invalid_argument("unknown key " + key);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "settings" && argc == 5) {
            AppSettings settings{std::filesystem::path(argv[2])};
            store(settings, argv[3], argv[4]);
        } else if (command == "export" && argc == 3) {
            HashReportFields fields;
            fields.path = QStringLiteral("[None]");
            exportHashReport(QFile::decodeName(argv[2]), buildHashReport(fields));
        } else {
            std::fputs("usage: settings_writedriver settings FOLDER KEY VALUE | export FILE\n",
                       stderr);
            return 2;
        }
    } catch (const std::exception& error) {
        std::fputs(error.what(), stderr);
        return 1;
    }
    return 0;
}
