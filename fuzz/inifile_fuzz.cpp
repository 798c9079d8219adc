// The settings file's reader and writer: whatever a file holds, reading it,
// saving it and reading the saved file gives the same store; and a value set
// through writeString reads back, before and after a save, whenever the
// dialect can hold it (one line, nothing the trimming takes off).
//
// Input: the file's bytes, optionally followed by NUL, section, NUL, key,
// NUL, value (the one value to set).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/fuzzcheck.h"
#include "platform/inifile.h"

namespace {

namespace fs = std::filesystem;

// In memory where the system offers it: on a disk, truncating and rewriting
// the file each run would cost more than everything else the run does.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code error;
        const fs::path base =
            fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder_ = base / ("pendrel-fuzz-ini-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    ~ScratchFolder() {
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    fs::path file() const { return folder_ / "settings.ini"; }

private:
    fs::path folder_;
};

void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Splits off the next NUL-terminated piece (the rest when there is no NUL).
std::string_view takePiece(std::string_view& rest) {
    const std::size_t end = rest.find('\0');
    const std::string_view piece = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return piece;
}

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Text that fits on one line and that the reader's trimming leaves alone.
bool survivesOneLine(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos &&
           (text.empty() || (!isBlank(text.front()) && !isBlank(text.back())));
}

// Whether the dialect can carry this section, key and value through a file
// unchanged: otherwise the saved file reads back differently by design.
bool representable(std::string_view section, std::string_view key, std::string_view value) {
    // The entry's line, "key=value", must not read as a section or a comment.
    const bool lineLooksLikeSection =
        !key.empty() && key.front() == '[' && (value.empty() ? '=' : value.back()) == ']';
    return survivesOneLine(section) && survivesOneLine(key) && survivesOneLine(value) &&
           key.find('=') == std::string_view::npos && !lineLooksLikeSection &&
           (key.empty() || key.front() != ';');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view fileBytes = takePiece(rest);
    const bool setsValue = !rest.empty();
    const std::string section(takePiece(rest));
    const std::string key(takePiece(rest));
    const std::string value(rest);

    static const ScratchFolder scratch;
    const fs::path file = scratch.file();
    writeBytes(file, fileBytes);

    platform::IniFile first(file);
    first.load();
    if (setsValue) {
        first.writeString(section, key, value);
        FUZZ_CHECK(first.value(section, key) == value);
    }
    // save() writes exactly serialize(); writing it plainly here skips the
    // flush to disk that would hold the fuzzer to a few runs a second.
    const std::string written = first.serialize();
    writeBytes(file, written);

    platform::IniFile second(file);
    second.load();
    if (!setsValue || representable(section, key, value)) {
        FUZZ_CHECK(second.serialize() == written);
    }
    if (setsValue && representable(section, key, value)) {
        FUZZ_CHECK(second.value(section, key) == value);
    }

    // A name the dialect cannot carry changes once, on its first save; from
    // then on the file stays as it is.
    writeBytes(file, second.serialize());
    platform::IniFile third(file);
    third.load();
    FUZZ_CHECK(third.serialize() == second.serialize());
    return 0;
}
