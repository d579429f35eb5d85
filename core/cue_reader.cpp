#include "core/cue_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/byte_words.h"
#include "core/cue_scanner.h"
#include "core/text_encoding.h"

namespace cue {

namespace {

// The root a FILE value beginning with one backslash is taken from: the drive of the
// sheet's folder (C:), or for a sheet on a network path its \\server\share.
std::string_view root_of(std::string_view sheet_directory) {
    if (sheet_directory.compare(0, 2, "\\\\") == 0) {
        const std::size_t share = sheet_directory.find('\\', 2);
        const std::size_t end =
            share == std::string_view::npos ? share : sheet_directory.find('\\', share + 1);
        std::string_view root = sheet_directory.substr(0, end);
        if (!root.empty() && root.back() == '\\') root.remove_suffix(1);
        return root;
    }
    return sheet_directory.substr(0, 2);
}

std::string_view directory_of(std::string_view path) {
    return path.substr(0, path.rfind('\\') + 1);
}

// Where a FILE value's audio lies, in pieces of the sheet's folder and the value: its
// directory is root followed by folder. Worked out without a copy, so that the parse can
// tell two FILE lines of one audio file apart from two files.
struct location_pieces {
    std::string_view root;
    std::string_view folder;
    std::string_view file_name;
};

location_pieces pieces_of(std::string_view sheet_directory, std::string_view value) {
    const std::size_t slash = value.rfind('\\');
    if (slash == std::string_view::npos) return {sheet_directory, {}, value};
    const std::string_view d = value.substr(0, slash + 1);
    const std::string_view file_name = value.substr(slash + 1);
    if (d.compare(0, 2, "\\\\") == 0 || (d.size() > 1 && d[1] == ':')) return {{}, d, file_name};
    return {d[0] == '\\' ? root_of(sheet_directory) : sheet_directory, d, file_name};
}

// The file names of two FILE values, past their last '\', are equal: compared from their
// ends, where the files of a sheet of one file a track differ soonest.
bool same_file_name(std::string_view a, std::string_view b) {
    std::size_t i = a.size();
    std::size_t j = b.size();
    for (; i != 0 && j != 0; --i, --j) {
        if (a[i - 1] != b[j - 1]) return false;
        if (a[i - 1] == '\\') return true;
    }
    return (i == 0 || a[i - 1] == '\\') && (j == 0 || b[j - 1] == '\\');
}

bool same_place(std::string_view sheet_directory, std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (!same_file_name(a, b)) return false;
    const location_pieces x = pieces_of(sheet_directory, a);
    const location_pieces y = pieces_of(sheet_directory, b);
    if (x.root.size() + x.folder.size() != y.root.size() + y.folder.size()) return false;
    // The directories, joined, compared without joining them.
    const location_pieces& shorter = x.root.size() <= y.root.size() ? x : y;
    const location_pieces& longer = &shorter == &x ? y : x;
    const std::size_t split = shorter.root.size();
    return longer.root.substr(0, split) == shorter.root &&
           longer.root.substr(split) == shorter.folder.substr(0, longer.root.size() - split) &&
           shorter.folder.substr(longer.root.size() - split) == longer.folder;
}

enum class keyword { file, track, performer, title, index, rem, other };

// A keyword's letters as words::load gives them, and the bits they take.
constexpr words::word letters_of(std::string_view upper) {
    words::word bits = 0;
    for (std::size_t i = 0; i < upper.size() && i < 8; ++i) {
        bits |= static_cast<words::word>(static_cast<unsigned char>(upper[i])) << (8 * i);
    }
    return bits;
}

constexpr words::word bits_of(std::size_t letters) {
    return letters >= 8 ? ~words::word{0} : (words::word{1} << (8 * letters)) - 1;
}

// The word at the scanner's position, told apart from keywords as is_keyword tells them, by
// whole words of bytes: clearing the case bit of every byte at once, one comparison a
// keyword.
class keyword_matcher {
public:
    explicit keyword_matcher(cue_scanner& scanner)
        : scanner_(scanner), left_(scanner.left()), p_(scanner.position()) {
        // Near the end, the bytes left are read from a copy with room to spare.
        if (left_ < sizeof padded_) p_ = static_cast<const char*>(std::memcpy(padded_, p_, left_));
        folded_ = words::load(p_) & (words::ones * 0xDF);
    }

    char first() const { return static_cast<char>(folded_ & 0xFF); }

    // The word is the keyword, which is then passed.
    bool is(std::string_view upper) {
        const std::size_t n = upper.size();
        if ((folded_ & bits_of(n)) != letters_of(upper)) return false;
        if (n > 8 && (p_[8] & ~0x20) != upper[8]) return false;
        if (n != left_ && !is_cue_space(p_[n])) return false;
        scanner_.skip(n);
        return true;
    }

private:
    cue_scanner& scanner_;
    const std::size_t left_;
    const char* p_;
    char padded_[16] = {};
    words::word folded_;
};

// The keyword the statement at the scanner's position begins with, which is then passed;
// other: nothing is passed.
keyword read_keyword(cue_scanner& scanner) {
    keyword_matcher word(scanner);
    // Tests in the order of how often the keywords come; plain branches, which predict
    // better than a jump table.
    const char first = word.first();
    if (first == 'I') return word.is("INDEX") ? keyword::index : keyword::other;
    if (first == 'T') {
        if (word.is("TITLE")) return keyword::title;
        return word.is("TRACK") ? keyword::track : keyword::other;
    }
    if (first == 'P') return word.is("PERFORMER") ? keyword::performer : keyword::other;
    if (first == 'F') return word.is("FILE") ? keyword::file : keyword::other;
    if (first == 'R') return word.is("REM") ? keyword::rem : keyword::other;
    return keyword::other;
}

enum class remark { genre, date, comment, other };

// The remark the REM line's next word names, which is then passed; other: nothing is.
remark read_remark(cue_scanner& scanner) {
    scanner.skip_blanks();
    keyword_matcher word(scanner);
    const char first = word.first();
    if (first == 'G') return word.is("GENRE") ? remark::genre : remark::other;
    if (first == 'D') return word.is("DATE") ? remark::date : remark::other;
    if (first == 'C') return word.is("COMMENT") ? remark::comment : remark::other;
    return remark::other;
}

constexpr std::size_t no_file = no_file_value;

// Tracks are built where they are kept, at the end of the sheet's tracks: the track being
// read is the last one, and a track waiting for the next one's start comes just before it
// (or is the last one when no track is being read). Storing a track leaves it there; a
// track that is not stored is taken away.
class sheet_reader {
public:
    sheet_reader(const std::string& sheet_path, parsed_sheet& out)
        : sheet_directory_(directory_of(sheet_path)), out_(out) {}

    // Offsets are counted from origin.
    void read(const char* origin, const char* begin, const char* end);

private:
    void on_file(std::string_view value);
    void on_track(int number);
    // True when the value went to the current track.
    bool on_performer(std::string_view value);
    bool on_title(std::string_view value);
    void on_remark(remark key, std::string_view value);
    // False when the index number cannot be read: the input ends there.
    bool on_index(cue_scanner& scanner);
    void on_end();

    parsed_track& current() { return out_.tracks.back(); }
    parsed_track& pending() { return out_.tracks.end()[has_current_ ? -2 : -1]; }

    // A track without a FILE line has an audio file of no name in no directory.
    bool same_audio(std::size_t a, std::size_t b) const {
        if (a == no_file || b == no_file) {
            const std::size_t file = a == no_file ? b : a;
            return file == no_file || names_nothing(out_.files[file]);
        }
        return same_place(sheet_directory_, out_.files[a], out_.files[b]);
    }
    bool names_nothing(std::string_view value) const {
        const location_pieces named = pieces_of(sheet_directory_, value);
        return named.root.empty() && named.folder.empty() && named.file_name.empty();
    }

    // The current track waits for the next one's start; it is not read again as the
    // current track, which the next TRACK line makes anew.
    void make_pending() {
        has_current_ = false;
        has_pending_ = true;
        pending_length_set_ = false;
    }

    const std::string_view sheet_directory_;
    parsed_sheet& out_;
    // The FILE line a track read now takes.
    std::size_t file_ = no_file;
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
    std::string_view first;
    bool seen = false;
    for (;;) {
        scanner.skip_space();
        if (scanner.at_end()) break;
        if (is_keyword(scanner.read_word(), "FILE")) {
            const std::string_view value = scanner.read_quoted_value();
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
        const keyword word = read_keyword(scanner);
        if (word == keyword::file) {
            on_file(scanner.read_quoted_value());
        } else if (word == keyword::track) {
            on_track(scanner.read_track_number());
            scanner.discard_line();
            current().sheet_offset = statement;
            current().track_statement_end = offset();
            continue;
        } else if (word == keyword::performer) {
            const bool to_track = on_performer(scanner.read_quoted_value());
            scanner.discard_line();
            if (to_track) current().performer_statement = sheet_span{statement, offset()};
            continue;
        } else if (word == keyword::title) {
            const bool to_track = on_title(scanner.read_quoted_value());
            scanner.discard_line();
            if (to_track) current().title_statement = sheet_span{statement, offset()};
            continue;
        } else if (word == keyword::index) {
            if (!on_index(scanner)) break;
        } else if (word == keyword::rem) {
            const remark key = read_remark(scanner);
            if (key != remark::other) on_remark(key, scanner.read_remark_value());
        }
        scanner.discard_line();
    }
    on_end();
}

void sheet_reader::on_file(std::string_view value) {
    // Most sheets name one file, or one a track: room for a few at once.
    if (out_.files.empty()) out_.files.reserve(8);
    out_.files.push_back(value);
    const std::size_t file = out_.files.size() - 1;
    file_ = file;
    if (!has_current_) return;
    if (!same_audio(file, current().file)) {
        if (has_pending_) {
            parsed_track& waiting = pending();
            waiting.seamless_next = false;
            // A sheet that puts TRACK before FILE gives the pending track no end here:
            // it is the last track of its own file, so it lasts to that file's end.
            waiting.to_audio_end = !pending_length_set_;
            has_pending_ = false;
        }
        if (start_fixed_) {
            current().to_audio_end = true;
        } else {
            current().file = file;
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
    // The pending one, if any, is stored where it is.
    if (has_current_ && indexed_) make_pending();
    start_fixed_ = false;
    indexed_ = false;
    parsed_track& t = has_current_ ? (current() = parsed_track()) : out_.tracks.emplace_back();
    has_current_ = true;
    t.file = file_;
    t.number = number;
}

bool sheet_reader::on_performer(std::string_view value) {
    if (in_header_) {
        out_.album_performer = value;
    } else if (has_current_) {
        current().performer = value;
        return true;
    }
    return false;
}

bool sheet_reader::on_title(std::string_view value) {
    if (in_header_) {
        out_.album = value;
    } else if (has_current_) {
        current().title = value;
        return true;
    }
    return false;
}

void sheet_reader::on_remark(remark key, std::string_view value) {
    if (in_header_) {
        (key == remark::genre ? out_.genre : key == remark::date ? out_.date : out_.comment) = value;
    } else if (has_current_) {
        parsed_track& t = current();
        (key == remark::genre ? t.genre : key == remark::date ? t.date : t.comment) = value;
    }
}

bool sheet_reader::on_index(cue_scanner& scanner) {
    if (!has_current_) return true;
    indexed_ = true;
    int k = 0;
    if (!scanner.read_integer(k)) return false;
    parsed_track& t = current();
    if (!start_fixed_) t.start = track_time{scanner.read_cue_time()};
    if (has_pending_) {
        pending().end = t.start;
        pending_length_set_ = true;
        if (k != 0) has_pending_ = false;  // stored where it is
    }
    if (k != 0) start_fixed_ = true;
    return true;
}

void sheet_reader::on_end() {
    std::vector<parsed_track>& tracks = out_.tracks;
    if (has_current_ && indexed_) {
        // A pending track whose end the current one's INDEX line did not give is dropped.
        if (has_pending_ && !pending_length_set_) tracks.erase(tracks.end() - 2);
        tracks.back().to_audio_end = true;
        return;
    }
    if (has_current_) tracks.pop_back();
    if (has_pending_) tracks.back().to_audio_end = true;
}

}  // namespace

audio_location resolve_file_path(const std::string& sheet_path, std::string_view value) {
    const location_pieces pieces = pieces_of(directory_of(sheet_path), value);
    audio_location audio;
    audio.directory.reserve(pieces.root.size() + pieces.folder.size());
    audio.directory.append(pieces.root).append(pieces.folder);
    audio.file_name = std::string(pieces.file_name);
    return audio;
}

bool same_audio_file(const std::string& sheet_path, std::string_view a, std::string_view b) {
    return same_place(directory_of(sheet_path), a, b);
}

parsed_sheet parse_sheet(std::string_view bytes, const std::string& sheet_path) {
    const sheet_encoding encoding = detect_sheet_encoding(bytes);
    const char* begin = bytes.data() + (encoding.byte_order_mark ? 3 : 0);
    const char* end = bytes.data() + bytes.size();
    parsed_sheet sheet;
    sheet.utf8 = encoding.utf8;
    // Room for the tracks at once, as a track takes some sixty bytes or more: growing by
    // steps would copy them and, past the sizes a heap keeps at hand, ask the system for
    // fresh pages at every step (a sheet of thousands of tracks read three times slower).
    constexpr std::size_t most_tracks_reserved = 16384;
    sheet.tracks.reserve(std::min(bytes.size() / 64 + 1, most_tracks_reserved));
    sheet_reader reader(sheet_path, sheet);
    reader.read(bytes.data(), begin, end);
    return sheet;
}

bool names_one_audio_file(std::string_view bytes) {
    const std::size_t skipped = byte_order_mark_size(bytes);
    return names_a_single_audio_file(bytes.data() + skipped, bytes.data() + bytes.size());
}

std::vector<int> list_track_numbers(std::string_view bytes) {
    const std::size_t skipped = byte_order_mark_size(bytes);
    cue_scanner scanner(bytes.data() + skipped, bytes.data() + bytes.size());
    std::vector<int> numbers;
    for (;;) {
        scanner.skip_space();
        if (scanner.at_end()) break;
        if (scanner.read_word() == std::string_view("TRACK")) {
            const int number = scanner.read_track_number();
            if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
        }
        scanner.discard_line();
    }
    return numbers;
}

}  // namespace cue
