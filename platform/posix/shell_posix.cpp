#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/folders.h"
#include "platform/shell_os.h"

extern char** environ;

namespace {

// Starts `program` (searched in PATH when `searchPath`) with `args`, through
// no shell, so an argument is never parsed. The child gets /dev/null as
// input and is reaped by a detached thread so no zombie is left; it outlives
// us if we exit first.
bool spawnDetached(const std::string& program, const std::vector<std::string>& args,
                   bool searchPath) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: a terminal's hang-up or Ctrl+C aimed at us spares it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const int result =
        searchPath
            ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
            : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        return false;
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

namespace platform::os {

bool openAddress(const std::string& url) {
    return spawnDetached("xdg-open", {url}, true);
}

bool openInTextEditor(const std::filesystem::path& file) {
    return spawnDetached("xdg-open", {file.string()}, true);
}

bool restartSelf() {
    const std::filesystem::path self = executablePath();
    return !self.empty() && spawnDetached(self.string(), {}, false);
}

}  // namespace platform::os
