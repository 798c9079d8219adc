/*
 * Checks how addresses and files are handed to the desktop, without opening a browser or editor.
 * The hook tests install functions through setShellHooks that stand in for the real actions and
 * record the calls. The opener tests leave the hooks unset and let the real code find a small
 * script through PATH, then read the arguments the script wrote down.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/shell.h"
#include "tests/platform/testsupport.h"

namespace fs = std::filesystem;

class ShellHooksTest : public testing::Test {
protected:
    // The hooks outlive a test, and those set here refer to its local variables, so they must be
    // cleared before the next test runs.
    void TearDown() override { platform::setShellHooks({}); }
};

TEST_F(ShellHooksTest, callsGoToTheRecorderWhileActive) {
    std::vector<std::string> calls;
    platform::ShellHooks hooks;
    hooks.active = true;
    hooks.openAddress = [&](const std::string& url) { calls.push_back("open " + url); };
    hooks.openInTextEditor = [&](const fs::path& file) {
        calls.push_back("edit " + file.string());
    };
    hooks.restartSelf = [&] { calls.push_back("restart"); };
    platform::setShellHooks(hooks);

    EXPECT_TRUE(platform::openAddress("https://example.test/a b"));
    EXPECT_TRUE(platform::openInTextEditor("license.txt"));
    EXPECT_TRUE(platform::restartSelf());
    EXPECT_EQ(calls, (std::vector<std::string>{"open https://example.test/a b", "edit license.txt",
                                               "restart"}));
}

TEST_F(ShellHooksTest, activeHooksWithoutFunctionsSwallowCalls) {
    platform::ShellHooks hooks;
    hooks.active = true;
    platform::setShellHooks(hooks);
    EXPECT_TRUE(platform::openAddress("https://example.test/"));
    EXPECT_TRUE(platform::restartSelf());
}

// The hook replaces the hooks while it is itself being called, so openAddress must not depend on
// the stored function staying alive until the call returns.
TEST_F(ShellHooksTest, hookMayResetTheHooks) {
    int calls = 0;
    platform::ShellHooks hooks;
    hooks.active = true;
    hooks.openAddress = [&](const std::string&) {
        ++calls;
        platform::setShellHooks({});
    };
    platform::setShellHooks(hooks);
    platform::openAddress("http://x.test/");
    EXPECT_EQ(calls, 1);
}

#ifndef _WIN32
// The real path, with a stand-in "xdg-open" first in PATH that records its
// arguments: no browser or editor opens.
class DesktopOpener : public testing::Test {
protected:
    void SetUp() override {
        const fs::path script = bin / "xdg-open";
        // Writes one argument per line to args.tmp and then renames it, so "args" appears only
        // once complete and the polling below can't read half of it.
        writeWholeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                   (bin / "args.tmp").string() + "\"\nmv \"" +
                                   (bin / "args.tmp").string() + "\" \"" + (bin / "args").string() +
                                   "\"\n");
        fs::permissions(script, fs::perms::owner_all);
    }

    // Waits for the stand-in to finish; the deadline only guards against a
    // hang, the outcome is checked on the content.
    std::string recordedArguments() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(bin / "args") && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return readWholeFile(bin / "args");
    }

    TempDir bin;
    // Must be declared after bin, whose path it uses. The system folders stay in PATH because the
    // script needs mv.
    ScopedEnv path{"PATH", bin.path().string() + ":/usr/bin:/bin"};
};

TEST_F(DesktopOpener, addressIsPassedAsOneArgumentWithoutAShell) {
    // Splitting at the blank or letting a shell expand any of this would change the recorded text.
    const std::string url = "https://example.test/a b;touch x$(id)`id`&c=\"d\"";
    ASSERT_TRUE(platform::openAddress(url));
    EXPECT_EQ(recordedArguments(), url + "\n");
    EXPECT_FALSE(fs::exists(bin / "x"));
}

TEST_F(DesktopOpener, textFileIsOpenedWithTheDesktopHandler) {
    const fs::path file = bin / "license file.txt";
    ASSERT_TRUE(platform::openInTextEditor(file));
    EXPECT_EQ(recordedArguments(), file.string() + "\n");
}

TEST(DesktopOpenerMissing, failsWhenNoOpenerExists) {
    TempDir empty;
    // PATH holds only an empty folder, so no opener can be found, and the caller has to learn of
    // it through the result.
    ScopedEnv path("PATH", empty.path().string());
    EXPECT_FALSE(platform::openAddress("https://example.test/"));
}
#endif
