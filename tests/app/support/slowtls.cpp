// Preloaded (LD_PRELOAD) into the program by the exit tests: the first load
// of one of Qt's TLS plugins, which the update check's first HTTPS request
// makes inside QNetworkAccessManager::post, takes PENDREL_TEST_SLOW_TLS_MS
// milliseconds, as a TLS start that reads a large certificate store does on
// some systems. The file PENDREL_TEST_SLOW_TLS_MARK is made as the wait
// begins, so the test knows the worker is in there.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern "C" void* dlopen(const char* file, int mode) {
    using Dlopen = void* (*)(const char*, int);
    static const auto next = reinterpret_cast<Dlopen>(dlsym(RTLD_NEXT, "dlopen"));
    static std::atomic<bool> slowed{false};
    const char* ms = std::getenv("PENDREL_TEST_SLOW_TLS_MS");
    if (file && ms && std::strstr(file, "/tls/") && !slowed.exchange(true)) {
        if (const char* mark = std::getenv("PENDREL_TEST_SLOW_TLS_MARK")) {
            const int fd = ::open(mark, O_WRONLY | O_CREAT, 0600);
            if (fd >= 0) {
                ::close(fd);
            }
        }
        const long total = std::atol(ms);
        timespec wait{total / 1000, (total % 1000) * 1000000L};
        while (nanosleep(&wait, &wait) != 0) {
        }
    }
    return next(file, mode);
}
