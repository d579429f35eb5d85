// The CUE reader and the track-number scan over any bytes. Audio files "exist" by a rule
// of their name, so that every branch of the reader is reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cue_reader.h"
#include "core/track_assembly.h"

namespace {

// The parse's views lie inside the text it read.
bool inside(const std::string& text, std::string_view view) {
    return view.empty() ||
           (view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size());
}

bool views_inside(const std::string& text, const cue::parsed_sheet& parsed) {
    for (const std::string_view view : {parsed.album, parsed.album_performer, parsed.genre,
                                        parsed.date, parsed.comment}) {
        if (!inside(text, view)) return false;
    }
    for (const std::string_view value : parsed.files) {
        if (!inside(text, value)) return false;
    }
    for (const cue::parsed_track& t : parsed.tracks) {
        for (const auto& view : {std::optional<std::string_view>(t.title),
                                 std::optional<std::string_view>(t.performer), t.genre, t.date,
                                 t.comment}) {
            if (view && !inside(text, *view)) return false;
        }
    }
    return true;
}

void parse_and_assemble(const std::string& text, const std::string& sheet_path) {
    const cue::parsed_sheet parsed = cue::parse_sheet(text, sheet_path);
    if (!views_inside(text, parsed)) std::abort();
    const std::vector<cue::audio_location> files = cue::file_locations(parsed, sheet_path, nullptr);
    cue::audio_lookup audio;
    for (const cue::parsed_track& t : parsed.tracks) {
        const cue::audio_location& named = cue::named_location(files, t);
        const std::string path = named.directory + named.file_name;
        if (named.file_name.size() % 4 == 1) continue;
        audio[path].found = named;
        if (path.size() % 3 != 0) audio[path].length = cue::track_time{path.size() * 60000, 1000};
    }
    for (const cue::track& record : cue::assemble_tracks(parsed, files, audio, nullptr)) {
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
    // Telling two FILE values of one audio file apart without copies agrees with comparing
    // the paths they resolve to.
    const std::size_t cut = size / 3;
    const std::string sheet_path = text.substr(0, cut);
    const std::string a = text.substr(cut, cut);
    const std::string b = text.substr(2 * cut);
    const cue::audio_location x = cue::resolve_file_path(sheet_path, a);
    const cue::audio_location y = cue::resolve_file_path(sheet_path, b);
    const bool same = x.directory == y.directory && x.file_name == y.file_name;
    if (cue::same_audio_file(sheet_path, a, b) != same) std::abort();
    return 0;
}
