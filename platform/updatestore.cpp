#include "platform/updatestore.h"

#include <charconv>

namespace platform {

int UpdateStateStore::readInteger(const std::string& name, int fallback) {
    std::string text;
    if (!readString(name, text)) {
        return fallback;
    }
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;  // StrToInt accepts a leading plus sign
    }
    auto [end, ec] = std::from_chars(first, last, value);
    // Trailing text such as "12x" stops short of the end, and a number beyond int's range sets ec.
    if (ec != std::errc() || end != last || first == last) {
        return fallback;
    }
    return value;
}

void UpdateStateStore::writeInteger(const std::string& name, int value) {
    writeString(name, std::to_string(value));
}

}  // namespace platform
