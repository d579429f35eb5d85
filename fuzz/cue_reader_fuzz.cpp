// The CUE reader and the track-number scan over any bytes. Audio files "exist" by a rule
// of their name, so that every branch of the reader is reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/cue_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    cue::sheet_reader_hooks hooks;
    hooks.check_audio_file = [](cue::data& record) { return record.file_name.size() % 4 != 1; };
    hooks.audio_length = [](const std::string& path) {
        return path.size() % 3 == 0 ? -1 : static_cast<int>(path.size()) * 60000;
    };
    hooks.store = [size](const cue::data& record) {
        // Nothing stored can be longer than the input it came from.
        if (record.title.size() > size || record.performer.size() > size ||
            record.album.size() > size || record.start < 0) {
            std::abort();
        }
    };
    cue::read_sheet_text(text, "C:\\Music\\x.cue", hooks);
    cue::read_sheet_text(text, "\\\\server\\share\\x.cue", hooks);
    std::istringstream in(text);
    cue::list_track_numbers(in);
    const std::size_t cut = size / 2;
    cue::resolve_file_path(text.substr(0, cut), text.substr(cut));
    return 0;
}
