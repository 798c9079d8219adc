// Small helpers shared by the platform tests: a temporary folder that is
// removed afterwards, an environment variable set for one scope, whole-file
// reads and writes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#endif

class TempDir {
public:
    TempDir() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("pendrel-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(path_)) {
                break;
            }
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

inline void setEnv(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
    _putenv_s(name, value ? value->c_str() : "");
#else
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
#endif
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setEnv(name, value);
    }
    ~ScopedEnv() { setEnv(name_, old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

inline std::string readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool folderHasOnly(const std::filesystem::path& dir,
                          std::initializer_list<std::string> names) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++count;
        bool known = false;
        for (const auto& name : names) {
            known = known || entry.path().filename() == name;
        }
        if (!known) {
            return false;
        }
    }
    return count == names.size();
}

// "<name> (Version <v>, Build <b>, NN-bit Edition)" with every part present.
inline bool hasOperatingSystemShape(const std::string& text) {
    const std::size_t version = text.find(" (Version ");
    const std::size_t build = text.find(", Build ", version == std::string::npos ? 0 : version);
    const bool edition = text.size() > 17 && (text.ends_with(", 64-bit Edition)") ||
                                              text.ends_with(", 32-bit Edition)"));
    return version != std::string::npos && version > 0 && build != std::string::npos &&
           build > version + 10 && edition && text.size() - 17 > build + 8;
}

#ifndef _WIN32
// Root writes through any permission bits, so a test about what an ordinary
// user may write runs that part as one: directly when the tests aren't root,
// else in a child process that has dropped to the unprivileged id below.
constexpr uid_t kUnprivilegedId = 65534;  // "nobody" on Debian

inline bool runningAsRoot() {
    return geteuid() == 0;
}

// Makes `path` belong to the user that runAsOrdinaryUser runs as.
inline void giveToOrdinaryUser(const std::filesystem::path& path) {
    if (runningAsRoot()) {
        [[maybe_unused]] const int ignored = chown(path.c_str(), kUnprivilegedId, kUnprivilegedId);
    }
}

// Runs `action` and returns the text it returns ("" for success).
inline std::string runAsOrdinaryUser(const std::function<std::string()>& action) {
    if (!runningAsRoot()) {
        return action();
    }
    int channel[2];
    if (pipe(channel) != 0) {
        return "pipe failed";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string result = "could not drop privileges";
        if (setgroups(0, nullptr) == 0 && setgid(kUnprivilegedId) == 0 &&
            setuid(kUnprivilegedId) == 0) {
            result = action();
        }
        [[maybe_unused]] const ssize_t ignored = write(channel[1], result.data(), result.size());
        _exit(0);
    }
    close(channel[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}
#endif
