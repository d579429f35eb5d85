// A file the DLL reads, a sheet whole or a FLAC file's metadata block by block: opened
// straight through the system, each read one call, and the stamp the cache keeps taken
// from the open file, before anything is read, rather than by a look of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/flac_reader.h"
#include "core/held_sheets.h"

namespace cue {

class handle_source : public byte_source {
public:
    explicit handle_source(const std::string& path);
    ~handle_source() override;
    handle_source(const handle_source&) = delete;
    handle_source& operator=(const handle_source&) = delete;

    bool is_open() const { return open_; }
    // Size and last-write time when the file was opened; none when they could not be asked.
    const std::optional<file_stamp>& stamp() const { return stamp_; }
    std::uint64_t size() const override { return size_; }
    bool read(char* out, std::size_t n) override;
    bool skip(std::uint64_t n) override;
    std::uint64_t bytes_read() const { return bytes_read_; }

private:
    void* handle_;
    bool open_ = false;
    std::optional<file_stamp> stamp_;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t bytes_read_ = 0;
};

}  // namespace cue
