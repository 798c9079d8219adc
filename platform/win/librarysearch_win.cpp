#include <windows.h>

#include "platform/librarysearch.h"

void platform::restrictLibrarySearch() {
    // The program's folder, System32 and folders added with AddDllDirectory
    // (none): the order LoadLibraryExW's search flags name.
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // Takes the current folder out of the older search order as well, for
    // loads that ask for that order explicitly.
    ::SetDllDirectoryW(L"");
}
