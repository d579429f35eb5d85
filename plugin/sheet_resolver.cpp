#include "plugin/sheet_resolver.h"

#include <map>
#include <utility>
#include <vector>

#include "core/cue_reader.h"
#include "core/flac_reader.h"
#include "core/sheet_names.h"
#include "core/track_assembly.h"
#include "platform/delegate_modules.h"
#include "platform/file_bytes.h"
#include "platform/file_change.h"
#include "platform/handle_source.h"
#include "platform/missing_audio.h"
#include "platform/text_conversion.h"
#include "plugin/current_options.h"

namespace cue {

namespace {

// How a missing audio file is looked for; the searches run only while resolving dead files.
struct search {
    bool dead_files = false;
    bool sheet_named = false;  // the sheet names one audio file
};

// Where the audio is; named_stamp is the stamp of the file named, when it is there.
std::optional<audio_location> locate(const audio_location& named, const std::string& sheet_path,
                                     const search& how, std::optional<file_stamp>& named_stamp) {
    named_stamp = audio_stamp(named);
    if (named_stamp) return named;
    if (!how.dead_files) return std::nullopt;
    if (auto moved = find_moved_audio_file(named)) return moved;
    if (how.sheet_named) return find_sheet_named_audio(sheet_path);
    return std::nullopt;
}

// Each distinct audio file once: where it is, and its length (with its stamp, taken
// before) only when a track lasts to its end.
audio_lookup look_up_audio(const parsed_sheet& sheet, const std::vector<audio_location>& files,
                           const std::string& sheet_path, const search& how,
                           reading_basis& basis) {
    struct looked_up {
        audio_facts facts;
        std::optional<file_stamp> stamp;  // of the file found, when it was where named
        bool measured = false;
    };
    std::map<std::string, looked_up> seen;
    // By FILE line, the last slot for tracks before any: a path is made once a line, not
    // once a track.
    std::vector<looked_up*> of_line(files.size() + 1, nullptr);
    for (const parsed_track& parsed : sheet.tracks) {
        looked_up*& line = of_line[parsed.file == no_file_value ? files.size() : parsed.file];
        if (!line) {
            const audio_location& named = named_location(files, parsed);
            const auto [entry, first] = seen.try_emplace(named.directory + named.file_name);
            line = &entry->second;
            if (first) {
                line->facts.found = locate(named, sheet_path, how, line->stamp);
                if (!line->facts.found) basis.audio_missing = true;
            }
        }
        looked_up& file = *line;
        if (!parsed.to_audio_end || !file.facts.found || file.measured) continue;
        file.measured = true;
        const std::string found = file.facts.found->directory + file.facts.found->file_name;
        const std::optional<file_stamp> stamp = file.stamp ? file.stamp : file_stamp_of(found);
        if (stamp) basis.measured_audio.emplace_back(found, *stamp);
        const int length = audio_length(found);
        if (length >= 0) {
            file.facts.length =
                track_time{static_cast<std::uint64_t>(length), milliseconds_per_second};
        }
    }
    audio_lookup audio;
    for (auto& [path, file] : seen) audio.emplace(path, std::move(file.facts));
    return audio;
}

std::optional<std::map<int, track>> resolve_cue_sheet(const std::string& sheet_path,
                                                      std::optional<file_stamp>& stamp,
                                                      reading_basis& basis) {
    // Asked of the open file before its bytes are read: a change during the read is seen
    // at the next check.
    std::string bytes;
    switch (read_file_bytes(sheet_path, max_sheet_bytes, bytes, stamp)) {
    case file_read::cannot_open:
    case file_read::short_read:  // read again next time, whole
        return std::nullopt;
    case file_read::too_large:
        return std::map<int, track>{};
    case file_read::read:
        break;
    }
    const parsed_sheet sheet = parse_sheet(bytes, sheet_path);
    // The texts of a UTF-8 sheet become the code page the records keep, each FILE value
    // before its path is worked out, as the player will open it.
    const std::vector<audio_location> files = file_locations(sheet, sheet_path, utf8_to_ansi);
    search how;
    how.dead_files = current_options().resolve_dead_files;
    // Only then is the sheet looked over for its FILE lines.
    how.sheet_named = how.dead_files && names_one_audio_file(bytes);
    const audio_lookup audio = look_up_audio(sheet, files, sheet_path, how, basis);
    return stored_tracks(assemble_tracks(sheet, files, audio, utf8_to_ansi));
}

std::optional<std::map<int, track>> resolve_flac_sheet(const std::string& sheet_path,
                                                       std::optional<file_stamp>& stamp) {
    handle_source source(sheet_path);
    stamp = source.stamp();
    if (!source.is_open()) return std::nullopt;
    const std::optional<flac_sheet> sheet = read_flac_sheet(source);
    if (!sheet) return std::map<int, track>{};
    const std::size_t slash = sheet_path.rfind('\\');
    // Made once, for all the tracks that share them.
    const shared_text directory = std::string_view(sheet_path).substr(0, slash + 1);
    const shared_text file_name = std::string_view(sheet_path).substr(slash + 1);
    const shared_text album = to_narrow(sheet->album);
    const shared_text artist = to_narrow(sheet->artist);
    std::vector<track> tracks;
    for (const auto& entry : sheet->tracks) {
        const flac_track& flac = entry.second;
        track t;
        t.number = flac.number;
        t.title = to_narrow(flac.title);
        t.performer = to_narrow(flac.performer);
        t.album = album;
        t.album_performer = artist;
        t.directory = directory;
        t.file_name = file_name;
        t.start = flac.indexes.front();
        t.end = flac.end;
        tracks.push_back(std::move(t));
    }
    return stored_tracks(std::move(tracks));
}

}  // namespace

std::optional<std::map<int, track>> resolve_sheet(const std::string& sheet_path,
                                                  std::optional<file_stamp>& stamp,
                                                  reading_basis& basis) {
    return is_flac_sheet_path(sheet_path) ? resolve_flac_sheet(sheet_path, stamp)
                                          : resolve_cue_sheet(sheet_path, stamp, basis);
}

}  // namespace cue
