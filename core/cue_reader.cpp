#include "core/cue_reader.h"

#include <climits>
#include <iterator>

#include "core/cue_scanner.h"
#include "core/text_encoding.h"

namespace cue {

int cue_time_ms(long long minutes, long long seconds, long long frames) {
    const long long ms = minutes * 60000 + seconds * 1000 + frames * 1000 / 75;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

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

class sheet_reader {
public:
    sheet_reader(const std::string& sheet_path, const sheet_reader_hooks& hooks, bool utf8)
        : sheet_path_(sheet_path), hooks_(hooks), utf8_(utf8) {}

    void read(const char* begin, const char* end);

private:
    std::string text(const std::string& value) const {
        return utf8_ && hooks_.to_ansi ? hooks_.to_ansi(value) : value;
    }
    bool audio_exists(data& record) const {
        if (hooks_.check_audio_file(record)) return true;
        return single_audio_file_ && hooks_.find_sheet_named_audio &&
               hooks_.find_sheet_named_audio(record);
    }

    void on_file(const std::string& value);
    void on_track(int number);
    void on_performer(const std::string& value);
    void on_title(const std::string& value);
    void on_remark(const std::string& key, const std::string& value);
    // False when the index number cannot be read: the input ends there.
    bool on_index(cue_scanner& scanner);
    void on_end();

    void check_and_store(data& record) {
        if (audio_exists(record)) hooks_.store(record);
    }
    // The last track of its audio file lasts to the end of that file.
    void close_and_store(data& record) {
        if (!audio_exists(record)) return;
        // An audio length that cannot be told leaves the track's undetermined (-1), not
        // a negative count of milliseconds.
        const int audio = hooks_.audio_length(record.directory + record.file_name);
        record.length = audio < 0 || audio < record.start ? -1 : audio - record.start;
        hooks_.store(record);
    }
    void make_pending() {
        pending_ = current_;
        has_pending_ = true;
        pending_length_set_ = false;
    }

    const std::string& sheet_path_;
    const sheet_reader_hooks& hooks_;
    const bool utf8_;
    bool single_audio_file_ = false;
    data sheet_defaults_;
    data current_;
    data pending_;
    bool in_header_ = true;
    bool has_current_ = false;
    bool has_pending_ = false;
    bool start_fixed_ = false;
    // The pending track's length was set by an INDEX of the track after it.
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

void sheet_reader::read(const char* begin, const char* end) {
    single_audio_file_ = hooks_.find_sheet_named_audio && names_a_single_audio_file(begin, end);
    cue_scanner scanner(begin, end);
    for (;;) {
        scanner.skip_space();
        if (scanner.at_end()) break;
        const std::string keyword = upper_ascii(scanner.read_word());
        if (keyword == "FILE") {
            on_file(text(scanner.read_quoted_value()));
        } else if (keyword == "TRACK") {
            on_track(scanner.read_track_number());
        } else if (keyword == "PERFORMER") {
            on_performer(text(scanner.read_quoted_value()));
        } else if (keyword == "TITLE") {
            on_title(text(scanner.read_quoted_value()));
        } else if (keyword == "INDEX") {
            if (!on_index(scanner)) break;
        } else if (keyword == "REM") {
            const std::string key = upper_ascii(scanner.read_word_in_line());
            if (key == "GENRE" || key == "DATE" || key == "COMMENT") {
                on_remark(key, text(scanner.read_remark_value()));
            }
        }
        scanner.discard_line();
    }
    on_end();
}

void sheet_reader::on_file(const std::string& value) {
    const audio_location audio = resolve_file_path(sheet_path_, value);
    sheet_defaults_.directory = audio.directory;
    sheet_defaults_.file_name = audio.file_name;
    if (!has_current_) return;
    if (audio.directory != current_.directory || audio.file_name != current_.file_name) {
        if (has_pending_) {
            pending_.seamless_next = false;
            // A sheet that puts TRACK before FILE gives the pending track no end here:
            // it is the last track of its own file, so it lasts to that file's end.
            if (pending_length_set_) {
                check_and_store(pending_);
            } else {
                close_and_store(pending_);
            }
            has_pending_ = false;
        }
        if (start_fixed_) {
            close_and_store(current_);
        } else {
            current_.directory = audio.directory;
            current_.file_name = audio.file_name;
        }
    } else {
        make_pending();
    }
    if (start_fixed_) has_current_ = false;
}

void sheet_reader::on_track(int number) {
    in_header_ = false;
    start_fixed_ = false;
    if (has_current_) make_pending();
    has_current_ = true;
    current_ = sheet_defaults_;
    current_.number = number;
}

void sheet_reader::on_performer(const std::string& value) {
    if (in_header_) {
        sheet_defaults_.album_performer = value;
    } else if (has_current_) {
        current_.performer = value;
    }
}

void sheet_reader::on_title(const std::string& value) {
    if (in_header_) {
        sheet_defaults_.album = value;
    } else if (has_current_) {
        current_.title = value;
    }
}

void sheet_reader::on_remark(const std::string& key, const std::string& value) {
    data* target = in_header_ ? &sheet_defaults_ : has_current_ ? &current_ : nullptr;
    if (!target) return;
    if (key == "GENRE") target->genre = value;
    if (key == "DATE") target->date = value;
    if (key == "COMMENT") target->comment = value;
}

bool sheet_reader::on_index(cue_scanner& scanner) {
    if (!has_current_) return true;
    int k = 0;
    if (!scanner.read_integer(k)) return false;
    if (!start_fixed_) current_.start = scanner.read_cue_time();
    if (has_pending_) {
        pending_.length = current_.start - pending_.start;
        pending_length_set_ = true;
        if (k != 0 && audio_exists(pending_)) {
            has_pending_ = false;
            hooks_.store(pending_);
        }
    }
    if (k != 0) start_fixed_ = true;
    return true;
}

void sheet_reader::on_end() {
    if (has_current_) {
        close_and_store(current_);
    } else if (has_pending_) {
        close_and_store(pending_);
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

void read_sheet_text(const std::string& text, const std::string& sheet_path,
                     const sheet_reader_hooks& hooks) {
    const sheet_encoding encoding = detect_sheet_encoding(text);
    const std::size_t skipped = encoding.byte_order_mark ? 3 : 0;
    sheet_reader reader(sheet_path, hooks, encoding.utf8);
    reader.read(text.data() + skipped, text.data() + text.size());
}

void read_sheet(std::istream& in, const std::string& sheet_path, const sheet_reader_hooks& hooks) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    read_sheet_text(text, sheet_path, hooks);
}

std::vector<int> list_track_numbers(std::istream& in) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t skipped = detect_sheet_encoding(text).byte_order_mark ? 3 : 0;
    cue_scanner scanner(text.data() + skipped, text.data() + text.size());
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
