// The sheet a FLAC file carries: the tracks and index points of its CUESHEET block and
// the album, artist and per-track tags of its VORBIS_COMMENT block, read straight from
// the metadata blocks without a decoder. Every other block, and the audio after the last
// block, is passed over by seeking; nothing is read into memory block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/track_time.h"

namespace cue {

// Where the metadata comes from: a file, or whatever stands in for one.
class byte_source {
public:
    virtual ~byte_source() = default;
    virtual std::uint64_t size() const = 0;
    // Reads exactly n bytes at the current position; false when fewer are there.
    virtual bool read(char* out, std::size_t n) = 0;
    // Moves the position forward by n bytes without reading them.
    virtual bool skip(std::uint64_t n) = 0;
};

// A file opened for raw reading without a buffer of its own, so that every byte it
// counts as read is one the system handed over.
class file_source : public byte_source {
public:
    explicit file_source(const std::string& path);
    ~file_source() override;
    file_source(const file_source&) = delete;
    file_source& operator=(const file_source&) = delete;
    bool is_open() const { return open_; }
    std::uint64_t size() const override { return size_; }
    bool read(char* out, std::size_t n) override;
    bool skip(std::uint64_t n) override;
    std::uint64_t bytes_read() const { return bytes_read_; }

private:
    std::FILE* file_ = nullptr;
    bool open_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t bytes_read_ = 0;
};

// One track of a FLAC file's sheet, its texts UTF-16 as the tags carry them. Positions
// are samples at the stream's rate, or CD frames for a track of a text sheet in the tags.
struct flac_track {
    std::u16string performer;  // empty: the album artist's
    std::u16string title;
    int number = 0;
    std::vector<track_time> indexes;  // the numbered index points, the first the start
    std::optional<track_time> end;
};

struct flac_sheet {
    bool album_set = false;
    std::u16string album;
    bool artist_set = false;
    std::u16string artist;  // the album artist
    std::map<int, flac_track> tracks;  // every one with an index point
};

// The file's sheet, when its metadata was read up to its last block and every track could
// be placed.
std::optional<flac_sheet> read_flac_sheet(const std::string& path);
std::optional<flac_sheet> read_flac_sheet(byte_source& source);

// Appends the numbers of the CUESHEET's audio tracks that have a numbered index point,
// in block order. True for the same files as read_flac_sheet; on false `numbers` is left
// as it was.
bool list_flac_tracks(const std::string& path, std::vector<int>& numbers);
bool list_flac_tracks(byte_source& source, std::vector<int>& numbers);

}  // namespace cue
