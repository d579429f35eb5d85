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
    // The same as a text records share, made without an interim copy where none is converted.
    shared_text shared(std::string_view text) const {
        if (convert_utf8 && !text.empty()) return convert(text);
        return text;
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
    // Each FILE line's audio looked up once, and the texts of the sheet and of each FILE
    // line's audio file made once, for all the tracks that share them; a folder that the
    // line before named too is that line's block.
    struct file_texts {
        const audio_facts* facts = nullptr;
        shared_text directory;
        shared_text file_name;
    };
    const auto texts_of = [&audio](const audio_location& named) {
        file_texts texts;
        const auto facts = audio.find(named.directory + named.file_name);
        if (facts == audio.end()) return texts;
        texts.facts = &facts->second;
        if (const std::optional<audio_location>& found = facts->second.found) {
            texts.directory = found->directory;
            texts.file_name = found->file_name;
        }
        return texts;
    };
    std::vector<file_texts> of_file;
    of_file.reserve(files.size());
    for (const audio_location& named : files) {
        file_texts texts = texts_of(named);
        if (!of_file.empty() && of_file.back().directory == texts.directory) {
            texts.directory = of_file.back().directory;
        }
        of_file.push_back(std::move(texts));
    }
    const file_texts without_file = texts_of(audio_location());
    const shared_text album = text.shared(sheet.album);
    const shared_text album_performer = text.shared(sheet.album_performer);
    const shared_text genre = text.shared(sheet.genre);
    const shared_text date = text.shared(sheet.date);
    const shared_text comment = text.shared(sheet.comment);

    // A track's own REM value, else the sheet's.
    const auto own_or_sheet = [&text](const std::optional<std::string_view>& own,
                                      const shared_text& of_sheet) {
        return own ? text.shared(*own) : of_sheet;
    };

    std::vector<track> tracks;
    tracks.reserve(sheet.tracks.size());
    for (const parsed_track& item : sheet.tracks) {
        const file_texts& file = item.file == no_file_value ? without_file : of_file[item.file];
        if (!file.facts || !file.facts->found) continue;
        track& t = tracks.emplace_back();
        t.title = text(item.title);
        t.performer = text(item.performer);
        t.album = album;
        t.album_performer = album_performer;
        t.genre = own_or_sheet(item.genre, genre);
        t.date = own_or_sheet(item.date, date);
        t.comment = own_or_sheet(item.comment, comment);
        t.number = item.number;
        t.start = item.start;
        t.end = item.end;
        t.seamless_next = item.seamless_next;
        t.sheet_offset = item.sheet_offset;
        t.directory = file.directory;
        t.file_name = file.file_name;
        if (item.to_audio_end) {
            const std::optional<track_time>& length = file.facts->length;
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
