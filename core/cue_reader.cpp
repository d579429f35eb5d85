#include "core/cue_reader.h"

#include <utility>

#include "core/cue_scanner.h"
#include "core/text_encoding.h"

namespace cue {

namespace {

std::string upper_ascii(std::string word) {
    for (char& c : word) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return word;
}

// The root a FILE value beginning with one backslash is taken from: the drive of the
// sheet's folder (C:), or for a sheet on a network path its \\server\share.
std::string root_of(const std::string& sheet_directory) {
    if (sheet_directory.compare(0, 2, "\\\\") == 0) {
        const std::size_t share = sheet_directory.find('\\', 2);
        const std::size_t end =
            share == std::string::npos ? std::string::npos : sheet_directory.find('\\', share + 1);
        std::string root = sheet_directory.substr(0, end);
        if (!root.empty() && root.back() == '\\') root.pop_back();
        return root;
    }
    return sheet_directory.substr(0, 2);
}

// A track being read, with the FILE value its audio came from and where its statements lie.
struct reading {
    track record;
    std::string file_value;
    std::size_t track_statement_end = 0;
    std::optional<sheet_span> title_statement;
    std::optional<sheet_span> performer_statement;
};

class sheet_reader {
public:
    sheet_reader(const std::string& sheet_path, parsed_sheet& out)
        : sheet_path_(sheet_path), out_(out) {}

    // Offsets are counted from origin.
    void read(const char* origin, const char* begin, const char* end);

private:
    void on_file(const std::string& value);
    void on_track(int number);
    // True when the value went to the current track.
    bool on_performer(const std::string& value);
    bool on_title(const std::string& value);
    void on_remark(const std::string& key, const std::string& value);
    // False when the index number cannot be read: the input ends there.
    bool on_index(cue_scanner& scanner);
    void on_end();

    // Whether the audio exists is a matter of the audio file alone, and a track whose
    // audio is missing was never stored at any later attempt either: so each track is
    // given at its first attempt, and the resolver drops it when its audio is missing.
    // A stored track is not read again: it is moved out.
    void store(reading& t, bool to_audio_end) {
        out_.tracks.push_back({std::move(t.record), std::move(t.file_value), to_audio_end,
                               t.track_statement_end, t.title_statement,
                               t.performer_statement});
    }
    void make_pending() {
        pending_ = current_;
        has_pending_ = true;
        pending_length_set_ = false;
    }

    const std::string& sheet_path_;
    parsed_sheet& out_;
    reading sheet_defaults_;
    reading current_;
    reading pending_;
    bool in_header_ = true;
    bool has_current_ = false;
    bool has_pending_ = false;
    bool start_fixed_ = false;
    // The current track has an INDEX line; one without any is skipped.
    bool indexed_ = false;
    // The pending track's end was set by an INDEX of the track after it.
    bool pending_length_set_ = false;
};

// The distinct FILE values of a sheet, as far as it takes to tell one from several.
bool names_a_single_audio_file(const char* begin, const char* end) {
    cue_scanner scanner(begin, end);
    std::string first;
    bool seen = false;
    for (;;) {
        scanner.skip_space();
        if (scanner.at_end()) break;
        if (upper_ascii(scanner.read_word()) == "FILE") {
            const std::string value = scanner.read_quoted_value();
            if (seen && value != first) return false;
            first = value;
            seen = true;
        }
        scanner.discard_line();
    }
    return seen;
}

void sheet_reader::read(const char* origin, const char* begin, const char* end) {
    cue_scanner scanner(begin, end);
    const auto offset = [&] { return static_cast<std::size_t>(scanner.position() - origin); };
    for (;;) {
        scanner.skip_space();
        if (scanner.at_end()) break;
        const std::size_t statement = offset();
        const std::string keyword = upper_ascii(scanner.read_word());
        if (keyword == "FILE") {
            on_file(scanner.read_quoted_value());
        } else if (keyword == "TRACK") {
            on_track(scanner.read_track_number());
            scanner.discard_line();
            current_.record.sheet_offset = statement;
            current_.track_statement_end = offset();
            continue;
        } else if (keyword == "PERFORMER") {
            const bool to_track = on_performer(scanner.read_quoted_value());
            scanner.discard_line();
            if (to_track) current_.performer_statement = sheet_span{statement, offset()};
            continue;
        } else if (keyword == "TITLE") {
            const bool to_track = on_title(scanner.read_quoted_value());
            scanner.discard_line();
            if (to_track) current_.title_statement = sheet_span{statement, offset()};
            continue;
        } else if (keyword == "INDEX") {
            if (!on_index(scanner)) break;
        } else if (keyword == "REM") {
            const std::string key = upper_ascii(scanner.read_word_in_line());
            if (key == "GENRE" || key == "DATE" || key == "COMMENT") {
                on_remark(key, scanner.read_remark_value());
            }
        }
        scanner.discard_line();
    }
    on_end();
}

void sheet_reader::on_file(const std::string& value) {
    const audio_location audio = resolve_file_path(sheet_path_, value);
    sheet_defaults_.record.directory = audio.directory;
    sheet_defaults_.record.file_name = audio.file_name;
    sheet_defaults_.file_value = value;
    if (!has_current_) return;
    track& current = current_.record;
    if (audio.directory != current.directory || audio.file_name != current.file_name) {
        if (has_pending_) {
            pending_.record.seamless_next = false;
            // A sheet that puts TRACK before FILE gives the pending track no end here:
            // it is the last track of its own file, so it lasts to that file's end.
            store(pending_, !pending_length_set_);
            has_pending_ = false;
        }
        if (start_fixed_) {
            store(current_, true);
        } else {
            current.directory = audio.directory;
            current.file_name = audio.file_name;
            current_.file_value = value;
        }
    } else if (start_fixed_) {
        // The same file again: a started track waits for the next one's start; one not
        // started yet simply goes on.
        make_pending();
    }
    if (start_fixed_) has_current_ = false;
}

void sheet_reader::on_track(int number) {
    in_header_ = false;
    // A track without an INDEX line has no place: it is skipped, and the pending track
    // waits for the next one. A track with only INDEX 00 has ended the pending one there.
    if (has_current_ && indexed_) {
        if (has_pending_) store(pending_, false);
        make_pending();
    }
    start_fixed_ = false;
    indexed_ = false;
    has_current_ = true;
    current_ = sheet_defaults_;
    current_.record.number = number;
}

bool sheet_reader::on_performer(const std::string& value) {
    if (in_header_) {
        sheet_defaults_.record.album_performer = value;
    } else if (has_current_) {
        current_.record.performer = value;
        return true;
    }
    return false;
}

bool sheet_reader::on_title(const std::string& value) {
    if (in_header_) {
        sheet_defaults_.record.album = value;
    } else if (has_current_) {
        current_.record.title = value;
        return true;
    }
    return false;
}

void sheet_reader::on_remark(const std::string& key, const std::string& value) {
    track* target = in_header_     ? &sheet_defaults_.record
                    : has_current_ ? &current_.record
                                   : nullptr;
    if (!target) return;
    if (key == "GENRE") target->genre = value;
    if (key == "DATE") target->date = value;
    if (key == "COMMENT") target->comment = value;
}

bool sheet_reader::on_index(cue_scanner& scanner) {
    if (!has_current_) return true;
    indexed_ = true;
    int k = 0;
    if (!scanner.read_integer(k)) return false;
    if (!start_fixed_) current_.record.start = track_time{scanner.read_cue_time()};
    if (has_pending_) {
        pending_.record.end = current_.record.start;
        pending_length_set_ = true;
        if (k != 0) {
            has_pending_ = false;
            store(pending_, false);
        }
    }
    if (k != 0) start_fixed_ = true;
    return true;
}

void sheet_reader::on_end() {
    if (has_current_ && indexed_) {
        if (has_pending_ && pending_length_set_) store(pending_, false);
        store(current_, true);
    } else if (has_pending_) {
        store(pending_, true);
    }
}

}  // namespace

audio_location resolve_file_path(const std::string& sheet_path, const std::string& value) {
    const std::string sheet_directory = sheet_path.substr(0, sheet_path.rfind('\\') + 1);
    const std::size_t slash = value.rfind('\\');
    const std::string d = slash == std::string::npos ? std::string() : value.substr(0, slash + 1);
    audio_location audio;
    audio.file_name = slash == std::string::npos ? value : value.substr(slash + 1);
    if (d.empty()) {
        audio.directory = sheet_directory;
    } else if (d.compare(0, 2, "\\\\") == 0 || (d.size() > 1 && d[1] == ':')) {
        audio.directory = d;
    } else if (d[0] == '\\') {
        audio.directory = root_of(sheet_directory) + d;
    } else {
        audio.directory = sheet_directory + d;
    }
    return audio;
}

parsed_sheet parse_sheet(std::string_view bytes, const std::string& sheet_path) {
    const sheet_encoding encoding = detect_sheet_encoding(bytes);
    const char* begin = bytes.data() + (encoding.byte_order_mark ? 3 : 0);
    const char* end = bytes.data() + bytes.size();
    parsed_sheet sheet;
    sheet.utf8 = encoding.utf8;
    sheet_reader reader(sheet_path, sheet);
    reader.read(bytes.data(), begin, end);
    return sheet;
}

bool names_one_audio_file(std::string_view bytes) {
    const std::size_t skipped = detect_sheet_encoding(bytes).byte_order_mark ? 3 : 0;
    return names_a_single_audio_file(bytes.data() + skipped, bytes.data() + bytes.size());
}

std::vector<int> list_track_numbers(std::string_view bytes) {
    const std::size_t skipped = detect_sheet_encoding(bytes).byte_order_mark ? 3 : 0;
    cue_scanner scanner(bytes.data() + skipped, bytes.data() + bytes.size());
    std::vector<int> numbers;
    for (;;) {
        scanner.skip_space();
        if (scanner.at_end()) break;
        if (scanner.read_word() == "TRACK") {
            const int number = scanner.read_track_number();
            if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
        }
        scanner.discard_line();
    }
    return numbers;
}

}  // namespace cue
