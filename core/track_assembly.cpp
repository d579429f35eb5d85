#include "core/track_assembly.h"

#include <utility>

namespace cue {

namespace {

// A copy as large as the text, as the cache counts what it holds: an assignment could
// keep room to spare.
void put(std::string& text, const std::string& value) { text = std::string(value); }

// A text of the sheet as a record keeps it.
struct text_maker {
    bool convert_utf8;
    text_conversion convert;

    std::string operator()(std::string_view text) const {
        if (text.empty()) return {};
        return convert_utf8 ? convert(text) : std::string(text);
    }
};

text_maker text_maker_for(const parsed_sheet& sheet, text_conversion convert) {
    return {sheet.utf8 && convert != nullptr, convert};
}

}  // namespace

std::vector<audio_location> file_locations(const parsed_sheet& sheet, const std::string& sheet_path,
                                           text_conversion convert) {
    const text_maker text = text_maker_for(sheet, convert);
    std::vector<audio_location> files;
    files.reserve(sheet.files.size());
    for (const std::string_view value : sheet.files) {
        files.push_back(resolve_file_path(sheet_path, text(value)));
    }
    return files;
}

const audio_location& named_location(const std::vector<audio_location>& files,
                                     const parsed_track& t) {
    static const audio_location none;
    return t.file == no_file_value ? none : files[t.file];
}

std::vector<track> assemble_tracks(const parsed_sheet& sheet,
                                   const std::vector<audio_location>& files,
                                   const audio_lookup& audio, text_conversion convert) {
    const text_maker text = text_maker_for(sheet, convert);
    // Each FILE line's audio looked up once, and the sheet's own texts made once.
    const auto facts_at = [&audio](const audio_location& named) -> const audio_facts* {
        const auto facts = audio.find(named.directory + named.file_name);
        return facts == audio.end() ? nullptr : &facts->second;
    };
    std::vector<const audio_facts*> facts_of_file;
    facts_of_file.reserve(files.size());
    for (const audio_location& named : files) facts_of_file.push_back(facts_at(named));
    const audio_facts* facts_without_file = facts_at(audio_location());
    const std::string album = text(sheet.album);
    const std::string album_performer = text(sheet.album_performer);
    const std::string genre = text(sheet.genre);
    const std::string date = text(sheet.date);
    const std::string comment = text(sheet.comment);

    // A track's own REM value, else the sheet's.
    const auto own_or_sheet = [&text](std::string& value, const std::optional<std::string_view>& own,
                                      const std::string& of_sheet) {
        if (own) {
            value = text(*own);
        } else {
            put(value, of_sheet);
        }
    };

    std::vector<track> tracks;
    tracks.reserve(sheet.tracks.size());
    for (const parsed_track& item : sheet.tracks) {
        const audio_facts* facts =
            item.file == no_file_value ? facts_without_file : facts_of_file[item.file];
        if (!facts || !facts->found) continue;
        track& t = tracks.emplace_back();
        t.title = text(item.title);
        t.performer = text(item.performer);
        put(t.album, album);
        put(t.album_performer, album_performer);
        own_or_sheet(t.genre, item.genre, genre);
        own_or_sheet(t.date, item.date, date);
        own_or_sheet(t.comment, item.comment, comment);
        t.number = item.number;
        t.start = item.start;
        t.end = item.end;
        t.seamless_next = item.seamless_next;
        t.sheet_offset = item.sheet_offset;
        put(t.directory, facts->found->directory);
        put(t.file_name, facts->found->file_name);
        if (item.to_audio_end) {
            const std::optional<track_time>& length = facts->length;
            const bool usable = length && position_ms(*length) >= start_ms(t);
            t.end = usable ? length : std::nullopt;
            t.ends_with_file = true;
        }
    }
    return tracks;
}

std::map<int, track> stored_tracks(std::vector<track> tracks) {
    std::map<int, track> numbered;
    for (track& t : tracks) {
        if (t.performer.empty()) put(t.performer, t.album_performer);
        numbered.emplace(t.number, std::move(t));
    }
    return numbered;
}

}  // namespace cue
