#include "core/track_assembly.h"

#include <utility>

namespace cue {

namespace {

// A copy as large as the text, as the cache counts what it holds: an assignment could
// keep room to spare.
void put(std::string& text, const std::string& value) { text = std::string(value); }

}  // namespace

std::vector<track> assemble_tracks(const parsed_sheet& sheet, const audio_lookup& audio) {
    std::vector<track> tracks;
    for (const parsed_track& item : sheet.tracks) {
        const audio_location& named = sheet.location(item);
        const auto facts = audio.find(named.directory + named.file_name);
        if (facts == audio.end() || !facts->second.found) continue;
        track t = item.record;
        put(t.album, sheet.album);
        put(t.album_performer, sheet.album_performer);
        if (!item.own_genre) put(t.genre, sheet.genre);
        if (!item.own_date) put(t.date, sheet.date);
        if (!item.own_comment) put(t.comment, sheet.comment);
        put(t.directory, facts->second.found->directory);
        put(t.file_name, facts->second.found->file_name);
        if (item.to_audio_end) {
            const std::optional<track_time>& length = facts->second.length;
            const bool usable = length && position_ms(*length) >= start_ms(t);
            t.end = usable ? length : std::nullopt;
            t.ends_with_file = true;
        }
        tracks.push_back(std::move(t));
    }
    return tracks;
}

std::map<int, track> stored_tracks(std::vector<track> tracks) {
    std::map<int, track> numbered;
    for (track& t : tracks) {
        if (t.performer.empty()) t.performer = t.album_performer;
        numbered.emplace(t.number, std::move(t));
    }
    return numbered;
}

}  // namespace cue
