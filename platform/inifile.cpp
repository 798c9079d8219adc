/*
 * Turns INI text into an ordered list of sections and entries, and back. load() hands the file's
 * bytes to parse(), which fills sections_ and, through addSection, the name index; value() and
 * writeString() find the section by that index, then scan its entries in order. The index holds
 * positions in sections_, so the two must change together. Comments and empty lines are dropped in
 * parsing, so saving a loaded file removes them.
 */
#include "platform/inifile.h"

#include <utility>

#include "platform/atomicfile.h"
#include "platform/smallfile.h"

namespace platform {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Blanks and control characters, as the dialect trims them.
bool isBlank(char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
    // count as blanks and be trimmed off names and values.
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view trimLeft(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view trimRight(std::string_view text) {
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view trim(std::string_view text) {
    return trimRight(trimLeft(text));
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Must fold case just as SameName does: equal names have to hash equally, or "[Main]" and "[MAIN]"
// could become two sections.
std::size_t IniFile::NameHash::operator()(std::string_view name) const {
    // FNV-1a over the lower-cased bytes.
    std::size_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(lowerAscii(c))) * 1099511628211ull;
    }
    return hash;
}

bool IniFile::SameName::operator()(std::string_view a, std::string_view b) const {
    return sameName(a, b);
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

void IniFile::load() {
    // A file that can't be read becomes empty text, so parse() still clears what an earlier load
    // left.
    parse(platform::readSmallRegularFile(path_, kMaxIniFileBytes).value_or(std::string()));
}

void IniFile::parse(std::string_view text) {
    sections_.clear();
    sectionIndex_.clear();
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark) {
        text.remove_prefix(byteOrderMark.size());
    }
    Section* current = nullptr;
    while (!text.empty()) {
        // Lines end in CR LF, LF or CR.
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
            text.remove_prefix(next);
        }

        line = trim(line);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            const std::string_view name = trim(line.substr(1, line.size() - 2));
            // addSection may move the vector's elements, but `current` is replaced by its result
            // at once, so no old pointer is used.
            current = findSection(name);
            if (!current) {
                current = &addSection(name);
            }
            continue;
        }
        if (!current) {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            current->entries.push_back(Entry{std::string(line), {}, false});
        } else {
            // "a = b=c" gives key "a" and value "b=c"; the line's outer ends are already trimmed.
            // Repeated keys are all kept, in order.
            current->entries.push_back(Entry{std::string(trimRight(line.substr(0, equals))),
                                             std::string(trimLeft(line.substr(equals + 1))), true});
        }
    }
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    const auto found = sectionIndex_.find(name);
    return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

// Call only after findSection found nothing: for a known name emplace would keep the old index
// while the vector still grew. The returned reference holds until the next section is added.
IniFile::Section& IniFile::addSection(std::string_view name) {
    sectionIndex_.emplace(name, sections_.size());
    return sections_.emplace_back(Section{std::string(name), {}});
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    return const_cast<IniFile*>(this)->findSection(name);
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    if (const Section* found = findSection(section)) {
        for (const Entry& entry : found->entries) {
            if (sameName(entry.key, key)) {
                return entry.value;
            }
        }
    }
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                const std::string& fallback) const {
    return value(section, key).value_or(fallback);
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string value) {
    Section* found = findSection(section);
    if (!found) {
        found = &addSection(section);
    }
    for (Entry& entry : found->entries) {
        if (sameName(entry.key, key)) {
            entry.value = std::move(value);
            // A key read from a line without "=" gains one here; otherwise serialize() would leave
            // the new value out.
            entry.hasValue = true;
            return;
        }
    }
    found->entries.push_back(Entry{std::string(key), std::move(value), true});
}

std::string IniFile::serialize() const {
    std::string out(byteOrderMark);
    for (const Section& section : sections_) {
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const Entry& entry : section.entries) {
            out += entry.key;
            // Keeps "key" and "key=" apart, though value() gives empty text for both.
            if (entry.hasValue) {
                out += '=';
                out += entry.value;
            }
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

void IniFile::save() const {
    writeFileAtomically(path_, serialize());
}

}  // namespace platform
