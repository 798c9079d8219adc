/*
 * Measures a job's peak memory by starting this same executable again with --child and waiting for
 * it to end. The child runs the job, then writes its own peak to a report file whose path it was
 * given; the parent reads that number and deletes the file. A child that can't start, exits with a
 * nonzero code or leaves no positive number gives -1.
 */
#include "bench/childmemory.h"

#ifdef _WIN32
#include <windows.h>
// psapi.h needs windows.h first.
#include <psapi.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fstream>
#include <string>
#include <system_error>

long childPeakMemoryKiB(const BenchContext& c, const char* mode,
                        const std::filesystem::path& file) {
    // The child writes its own peak into `report`, the same way on both
    // systems: under Wine an ended process's memory counters read as zero
    // through its handle.
#ifdef _WIN32
    const std::filesystem::path report =
        c.bigFile.string() + "-peak-" + std::to_string(::GetCurrentProcessId());
    // The paths are quoted because they may hold spaces. The string must be writable, since
    // CreateProcessW may change the command line in place.
    std::wstring command = L"\"" + c.selfExe.wstring() + L"\" --child " +
                           std::filesystem::path(mode).wstring() + L" \"" + file.wstring() +
                           L"\" \"" + report.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(c.selfExe.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                          nullptr, nullptr, &startup, &child))
        return -1;
    ::CloseHandle(child.hThread);
    DWORD exitCode = 1;
    const bool ended = ::WaitForSingleObject(child.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                       ::GetExitCodeProcess(child.hProcess, &exitCode) && exitCode == 0;
    ::CloseHandle(child.hProcess);
#else
    const std::filesystem::path report =
        c.bigFile.string() + "-peak-" + std::to_string(::getpid());
    // If execl fails, the forked copy leaves through _exit, which skips exit handlers and doesn't
    // flush output buffers inherited from the parent. Its code 127 then counts as failure.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(c.selfExe.c_str(), c.selfExe.c_str(), "--child", mode, file.c_str(),
                report.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    const bool ended = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0;
#endif
    // A report that is missing leaves -1 here and one without a number gives 0; the last line
    // turns both into -1.
    long peak = -1;
    if (ended)
        std::ifstream(report) >> peak;
    std::error_code ignored;
    std::filesystem::remove(report, ignored);
    return peak > 0 ? peak : -1;
}

void reportOwnPeakMemory(const std::filesystem::path& report) {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        return;
    std::ofstream(report) << counters.PeakWorkingSetSize / 1024;
#else
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::ofstream(report) << usage.ru_maxrss;
#endif
}
