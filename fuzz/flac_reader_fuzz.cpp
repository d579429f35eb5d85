// The FLAC metadata reader over any bytes, held in memory: it must neither read outside
// them nor take a damaged file for a good sheet without tracks in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/flac_reader.h"

namespace {

class memory_source : public cue::byte_source {
public:
    memory_source(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool read(char* out, std::size_t n) override {
        if (n > size_ - at_) return false;
        std::memcpy(out, bytes_ + at_, n);
        at_ += n;
        return true;
    }
    bool skip(std::uint64_t n) override {
        if (n > size_ - at_) return false;
        at_ += static_cast<std::size_t>(n);
        return true;
    }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    memory_source for_sheet(bytes, size);
    const std::optional<cue::flac_sheet> sheet = cue::read_flac_sheet(for_sheet);
    const bool read = sheet.has_value();
    std::vector<int> numbers;
    memory_source for_list(bytes, size);
    const bool listed = cue::list_flac_tracks(for_list, numbers);
    if (read != listed) std::abort();
    if (read) {
        for (const auto& [number, entry] : sheet->tracks) {
            if (entry.indexes.empty() || entry.number != number) std::abort();
        }
        if (numbers.size() != sheet->tracks.size()) std::abort();
    }
    return 0;
}
