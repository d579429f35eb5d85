// The CUE reader and the track-number scan over any bytes. Audio files "exist" by a rule
// of their name, so that every branch of the reader is reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/cue_reader.h"
#include "core/track_assembly.h"

namespace {

void parse_and_assemble(const std::string& text, const std::string& sheet_path) {
    const cue::parsed_sheet parsed = cue::parse_sheet(text, sheet_path);
    cue::audio_lookup audio;
    for (const cue::parsed_track& t : parsed.tracks) {
        const cue::audio_location& named = parsed.location(t);
        const std::string path = named.directory + named.file_name;
        if (named.file_name.size() % 4 == 1) continue;
        audio[path].found = named;
        if (path.size() % 3 != 0) audio[path].length = cue::track_time{path.size() * 60000, 1000};
    }
    for (const cue::track& record : cue::assemble_tracks(parsed, audio)) {
        // Nothing stored can be longer than the input it came from.
        if (record.title.size() > text.size() || record.performer.size() > text.size() ||
            record.album.size() > text.size() || cue::start_ms(record) < 0 ||
            (record.end && record.end->rate == 0)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    parse_and_assemble(text, "C:\\Music\\x.cue");
    parse_and_assemble(text, "\\\\server\\share\\x.cue");
    cue::list_track_numbers(text);
    const std::size_t cut = size / 2;
    cue::resolve_file_path(text.substr(0, cut), text.substr(cut));
    return 0;
}
