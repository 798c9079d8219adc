/*
 * Routes each shell request to the installed hooks or to the os:: function of the same name. Each
 * request takes its own snapshot of the hooks under the mutex, so they can be replaced from
 * another thread meanwhile.
 */
#include "platform/shell.h"

#include <mutex>
#include <utility>

#include "platform/shell_os.h"

namespace platform {
namespace {

std::mutex hooksMutex;
ShellHooks currentHooks;

// A copy, so a hook runs without the lock held and may itself reset the hooks.
ShellHooks hooksSnapshot() {
    std::lock_guard lock(hooksMutex);
    return currentHooks;
}

}  // namespace

void setShellHooks(ShellHooks hooks) {
    // A request that already took its snapshot still runs the old hooks after this returns.
    std::lock_guard lock(hooksMutex);
    currentHooks = std::move(hooks);
}

bool openAddress(const std::string& url) {
    const ShellHooks hooks = hooksSnapshot();
    if (hooks.active) {
        // The active flag alone decides: with this hook unset the call still returns true.
        if (hooks.openAddress) {
            hooks.openAddress(url);
        }
        return true;
    }
    return os::openAddress(url);
}

bool openInTextEditor(const std::filesystem::path& file) {
    const ShellHooks hooks = hooksSnapshot();
    if (hooks.active) {
        if (hooks.openInTextEditor) {
            hooks.openInTextEditor(file);
        }
        return true;
    }
    return os::openInTextEditor(file);
}

bool restartSelf() {
    const ShellHooks hooks = hooksSnapshot();
    if (hooks.active) {
        if (hooks.restartSelf) {
            hooks.restartSelf();
        }
        return true;
    }
    return os::restartSelf();
}

}  // namespace platform
