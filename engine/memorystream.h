// A Stream over bytes held in memory (the stream keeps its own copy).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/stream.h"

class MemoryStream final : public Stream {
public:
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit MemoryStream(std::string_view bytes) : bytes_(bytes) {}
    explicit MemoryStream(const char* bytes) : bytes_(bytes) {}

    std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t position() override { return position_; }
    // Positions outside 0..size() are clamped.
    void seek(std::int64_t position) override;
    std::size_t read(void* buffer, std::size_t count) override;

private:
    std::string bytes_;
    std::int64_t position_ = 0;
};
