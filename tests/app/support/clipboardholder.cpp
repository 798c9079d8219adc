// Holds the Windows clipboard open, as a busy program does, until a line (or
// the end) arrives on its standard input. Prints "held" once it has it.
#include <windows.h>

#include <cstdio>

int main() {
    if (!OpenClipboard(nullptr)) {
        std::fprintf(stderr, "OpenClipboard failed: %lu\n", GetLastError());
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char line[16];
    const bool told = std::fgets(line, sizeof line, stdin) != nullptr;
    CloseClipboard();
    return told ? 0 : 2;
}
