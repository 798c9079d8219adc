// Ending the process while a worker thread may still be running.
#pragma once

namespace platform {

// Ends the process at once with `exitCode`, as the system ends a program
// whose threads still run: no static destructor and no library's clean-up
// runs, so none of them can pull state from under a thread that is still
// inside it. What the system would lose with the process is handed over
// first: buffered standard output, and on Windows the clipboard's contents,
// which Qt renders lazily and would take with it.
[[noreturn]] void EndProcessNow(int exitCode);

}  // namespace platform
