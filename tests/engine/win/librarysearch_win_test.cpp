// Where the crypto library may come from on Windows: a libcrypto-3-x64.dll in
// the current folder or in a folder on PATH must never be loaded, while one
// beside the program is. The probe program
// (support/win/librarysearch_probe.cpp) is copied alone into a folder of its
// own, started there with a chosen current folder and PATH, and says which
// file it loaded. The stand-in DLL is the tests' fake libcrypto.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/folders.h"
#include "tests/engine/support/testsupport.h"

using namespace enginetest;
namespace fs = std::filesystem;

namespace {

void plantFakeCrypto(const fs::path& folder) {
    const fs::path fixture = platform::executableDir() / "fakecrypto" / "v3";
    for (const char* name : {"libcrypto-3-x64.dll", "libssl-3-x64.dll"})
        fs::copy_file(fixture / name, folder / name);
}

// Runs the probe in `program` with `current` as its current folder and
// `pathFolder` first on PATH; returns what it wrote, or an error text.
std::string runProbe(const fs::path& program, const wchar_t* mode, const fs::path& current,
                     const fs::path& pathFolder, const fs::path& outFile) {
    const fs::path probe = program / "librarysearch_probe.exe";
    std::wstring oldPath(32767, L'\0');
    oldPath.resize(::GetEnvironmentVariableW(L"PATH", oldPath.data(), 32767));
    ::SetEnvironmentVariableW(L"PATH", (pathFolder.wstring() + L";" + oldPath).c_str());
    std::wstring commandLine =
        L"\"" + probe.wstring() + L"\" " + mode + L" \"" + outFile.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr,
                                          FALSE, 0, nullptr, current.c_str(), &startup, &process);
    ::SetEnvironmentVariableW(L"PATH", oldPath.c_str());
    if (!started)
        return "(not started: " + std::to_string(::GetLastError()) + ")";
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (code != 0)
        return "(exit code " + std::to_string(code) + ")";
    std::ifstream in(outFile);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

enum class Planted { InCurrentFolder, OnPath, AlsoBesideProgram };

struct SearchCase {
    const char* name;
    const wchar_t* mode;
    Planted planted;
};

class LibrarySearch : public testing::TestWithParam<SearchCase> {
protected:
    TempDir scratch;
};

}  // namespace

TEST_P(LibrarySearch, neverFromTheCurrentFolderOrPath) {
    const SearchCase& c = GetParam();
    const fs::path program = scratch.path() / "program";
    const fs::path current = scratch.path() / "current";
    const fs::path onPath = scratch.path() / "onpath";
    fs::create_directories(program);
    fs::create_directories(current);
    fs::create_directories(onPath);
    fs::copy_file(platform::executableDir() / "librarysearch_probe.exe",
                  program / "librarysearch_probe.exe");
    if (c.planted != Planted::OnPath)
        plantFakeCrypto(current);
    if (c.planted != Planted::InCurrentFolder)
        plantFakeCrypto(onPath);
    if (c.planted == Planted::AlsoBesideProgram)
        plantFakeCrypto(program);

    const std::string loaded =
        runProbe(program, c.mode, current, onPath, scratch.path() / "out.txt");
    if (c.planted != Planted::AlsoBesideProgram) {
        EXPECT_EQ(loaded, "none") << "a library from the current folder or PATH was loaded";
        return;
    }
    ASSERT_TRUE(fs::exists(loaded)) << loaded;
    EXPECT_TRUE(fs::equivalent(loaded, program / "libcrypto-3-x64.dll")) << loaded;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LibrarySearch,
    testing::Values(SearchCase{"loaderCurrentFolder", L"loader", Planted::InCurrentFolder},
                    SearchCase{"loaderPath", L"loader", Planted::OnPath},
                    SearchCase{"loaderBesideProgram", L"loader", Planted::AlsoBesideProgram},
                    SearchCase{"programCurrentFolder", L"program", Planted::InCurrentFolder},
                    SearchCase{"programPath", L"program", Planted::OnPath},
                    SearchCase{"programBesideProgram", L"program", Planted::AlsoBesideProgram},
                    SearchCase{"otherLoadCurrentFolder", L"plain", Planted::InCurrentFolder},
                    SearchCase{"otherLoadPath", L"plain", Planted::OnPath},
                    SearchCase{"otherLoadBesideProgram", L"plain", Planted::AlsoBesideProgram}),
    [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });
