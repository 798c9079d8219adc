// Where the process may load libraries from.
#pragma once

namespace platform {

// Limits every later library load of the process that names no folder to
// the program's own folder and the system folders: on Windows the current
// folder and the folders on PATH are never searched, so a library planted
// there (beside a file being opened, or in a writable PATH folder) cannot
// run inside the program. Called first thing in main, before anything loads
// a library. Does nothing on POSIX, whose loader has no such search.
void restrictLibrarySearch();

}  // namespace platform
