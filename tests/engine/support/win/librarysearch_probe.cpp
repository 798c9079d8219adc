// Loads libcrypto the way the program would and writes to OUTFILE the full
// path of the libcrypto-3-x64.dll that ended up in the process, or "none".
//
//   librarysearch_probe MODE OUTFILE
//
// MODE "loader": the crypto loader's own search, nothing set up before it;
// "program": as pendrel.exe starts, the process-wide search limited first;
// "plain": that limit, then a plain LoadLibraryW of the bare name, as any
// other library load in the process would make it.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fstream>
#include <string>

#include "engine/opensslloader.h"
#include "platform/librarysearch.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    const std::wstring mode = argv[1];
    if (mode == L"program" || mode == L"plain")
        platform::restrictLibrarySearch();
    if (mode == L"plain")
        ::LoadLibraryW(L"libcrypto-3-x64.dll");
    else
        LoadOpenSSLLibrary();

    std::wofstream out(argv[2]);
    HMODULE module = ::GetModuleHandleW(L"libcrypto-3-x64.dll");
    wchar_t path[4096];
    if (module && ::GetModuleFileNameW(module, path, 4096) > 0)
        out << path;
    else
        out << L"none";
    return out ? 0 : 1;
}
