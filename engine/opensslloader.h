// Run-time loading of OpenSSL's libcrypto (never linked), process-wide.
#pragma once

#include <filesystem>
#include <vector>

// Where the loader looks for the library files: each folder in order, then,
// when `systemSearch` is set, the system's library search (on Windows only
// the program's own folder and System32, never the current folder or PATH).
struct CryptoSearch {
    std::vector<std::filesystem::path> folders;
    bool systemSearch = true;
};

// The executable's own folder, then the system's search.
CryptoSearch defaultCryptoSearch();

// The search that LoadOpenSSLLibrary() uses; tests point it at a fixture
// folder (or at an empty one with systemSearch off) to make the library
// missing or partial.
void setCryptoSearch(const CryptoSearch& search);
CryptoSearch cryptoSearch();

// Makes the library usable if it is not yet. True when it is loaded (before
// or now); false when it is missing or unusable, which is no error.
bool LoadOpenSSLLibrary();

// Releases our handles and clears every resolved entry point and the loaded
// flag. Never calls the library's global clean-up (it can't be undone in the
// process, and Qt's TLS uses the same library). Harmless when not loaded.
void UnLoadOpenSSLLibrary();
