// What the program asks of the desktop shell. Each call can be redirected to
// a recorder by tests, so no browser or editor opens during a test run.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// Opens a web address with the desktop's handler (Windows: ShellExecuteW
// "open", hidden). Failures are ignored; returns whether the request went out.
bool openAddress(const std::string& url);

// Opens a text file with the system's text editor (Windows: notepad.exe with
// the path; elsewhere the desktop's default application for the file).
bool openInTextEditor(const std::filesystem::path& file);

// Starts the running executable again, without arguments.
bool restartSelf();

// Test seam: while set, the calls above go to these functions instead of the
// OS (an empty function swallows the call). Pass {} to restore.
struct ShellHooks {
    std::function<void(const std::string&)> openAddress;
    std::function<void(const std::filesystem::path&)> openInTextEditor;
    std::function<void()> restartSelf;
    bool active = false;
};
void setShellHooks(ShellHooks hooks);

}  // namespace platform
