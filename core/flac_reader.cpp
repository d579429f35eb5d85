#include "core/flac_reader.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <unordered_set>

#include "core/cue_reader.h"
#include "core/track_assembly.h"
#include "core/utf8.h"

namespace cue {

// Through the C library rather than a stream: opening a stream costs more than reading
// the few hundred bytes a sheet takes. Past 2 GB, where a long cannot hold the position,
// a stream tells the size.
file_source::file_source(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return;
    std::setvbuf(file_, nullptr, _IONBF, 0);
    long end = -1;
    if (std::fseek(file_, 0, SEEK_END) == 0) end = std::ftell(file_);
    std::uint64_t size = 0;
    if (end >= 0) {
        size = static_cast<std::uint64_t>(end);
    } else {
        std::ifstream whole(path, std::ios::binary | std::ios::ate);
        const std::streamoff at = whole ? static_cast<std::streamoff>(whole.tellg()) : -1;
        if (at < 0) return;
        size = static_cast<std::uint64_t>(at);
    }
    if (std::fseek(file_, 0, SEEK_SET) != 0) return;
    size_ = size;
    open_ = true;
}

file_source::~file_source() {
    if (file_) std::fclose(file_);
}

bool file_source::read(char* out, std::size_t n) {
    if (!open_) return false;
    const std::size_t got = std::fread(out, 1, n, file_);
    bytes_read_ += got;
    return got == n;
}

// Metadata blocks are at most 16 MB long; a longer skip goes in steps a long can hold.
bool file_source::skip(std::uint64_t n) {
    if (!open_ || n > size_) return false;
    constexpr std::uint64_t step = 1u << 30;
    for (; n > 0; n -= std::min(n, step)) {
        if (std::fseek(file_, static_cast<long>(std::min(n, step)), SEEK_CUR) != 0) return false;
    }
    return true;
}

namespace {

constexpr unsigned streaminfo_block = 0;
constexpr unsigned vorbis_comment_block = 4;
constexpr unsigned cuesheet_block = 5;
constexpr std::uint64_t streaminfo_length = 34;
constexpr std::uint64_t cuesheet_head_skipped = 395;  // catalog number, lead-in, flags
constexpr unsigned max_tracks = 100;
constexpr unsigned lead_out = 170;
constexpr int max_track_number = 255;  // the CUESHEET holds numbers in one byte

std::uint64_t big_endian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Reads inside one metadata block: small fields come through a buffer filled from the
// block, long runs are passed over by seeking. When the rest of the block fits in the
// buffer, the next block's header is read with it, one system call fewer for each block;
// `next_header` then holds it.
class block_reader {
public:
    // `header_follows`: another block's header comes after this block.
    block_reader(byte_source& source, std::uint32_t length, bool header_follows)
        : source_(source), unbuffered_(length), header_follows_(header_follows) {}

    bool header_read() const { return header_read_; }
    const unsigned char* next_header() const { return next_header_; }

    std::uint64_t left() const { return unbuffered_ + (end_ - next_); }

    bool read(char* out, std::size_t n) {
        if (n > left()) return false;
        const std::size_t buffered = std::min(n, end_ - next_);
        std::memcpy(out, buffer_ + next_, buffered);
        next_ += buffered;
        out += buffered;
        n -= buffered;
        if (n == 0) return true;
        if (n >= buffered_size) {
            unbuffered_ -= n;
            return source_.read(out, n);
        }
        if (!fill()) return false;
        std::memcpy(out, buffer_, n);
        next_ = n;
        return true;
    }

    bool read_byte(unsigned char& value) { return read(reinterpret_cast<char*>(&value), 1); }

    bool read_le32(std::uint32_t& value) {
        unsigned char bytes[4];
        if (!read(reinterpret_cast<char*>(bytes), 4)) return false;
        value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
        return true;
    }

    bool skip(std::uint64_t n) {
        if (n > left()) return false;
        const auto buffered = static_cast<std::size_t>(std::min<std::uint64_t>(n, end_ - next_));
        next_ += buffered;
        n -= buffered;
        if (n == 0) return true;
        // The few bytes of a short block's end cost less to read than a seek.
        if (n == unbuffered_ && n <= read_through_size) {
            if (!fill()) return false;
            next_ = end_;
            return true;
        }
        unbuffered_ -= n;
        return source_.skip(n);
    }

    bool skip_rest() { return skip(left()); }

private:
    static constexpr std::size_t buffered_size = 4096;
    static constexpr std::size_t read_through_size = 128;

    // The buffer takes the next bytes of the block, with the next header if they end it.
    bool fill() {
        const auto chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffered_size, unbuffered_));
        unbuffered_ -= chunk;
        const bool with_header = unbuffered_ == 0 && header_follows_;
        if (!source_.read(buffer_, chunk + (with_header ? sizeof next_header_ : 0))) return false;
        if (with_header) {
            std::memcpy(next_header_, buffer_ + chunk, sizeof next_header_);
            header_read_ = true;
        }
        next_ = 0;
        end_ = chunk;
        return true;
    }

    byte_source& source_;
    std::uint64_t unbuffered_;  // bytes of the block not yet taken from the source
    bool header_follows_;
    bool header_read_ = false;
    unsigned char next_header_[4] = {};
    char buffer_[buffered_size + sizeof next_header_];
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

// A track of the CUESHEET that counts, with the sample offsets of its numbered index
// points. They become milliseconds only once the sample rate is known, which may be
// after the CUESHEET block.
struct raw_track {
    int number;
    std::vector<std::uint64_t> offsets;
};

struct stream_facts {
    bool streaminfo = false;
    std::uint32_t sample_rate = 0;
    std::uint64_t total_samples = 0;
    bool cuesheet = false;
    std::vector<raw_track> tracks;  // in block order
    // The first CUESHEET comment: a whole CUE sheet, as rippers keep it in the tags.
    bool text_sheet_found = false;
    std::string text_sheet;
};

bool read_streaminfo(block_reader& block, stream_facts& facts) {
    unsigned char bytes[18];
    if (block.left() < streaminfo_length || !block.read(reinterpret_cast<char*>(bytes), 18)) {
        return false;
    }
    facts.streaminfo = true;
    facts.sample_rate = static_cast<std::uint32_t>(big_endian(bytes + 10, 3) >> 4);
    facts.total_samples = big_endian(bytes + 13, 5) & 0xFFFFFFFFFull;
    return true;
}

std::uint64_t add_saturated(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    return a > most - b ? most : a + b;
}

bool read_cuesheet(block_reader& block, stream_facts& facts) {
    unsigned char count = 0;
    if (!block.skip(cuesheet_head_skipped) || !block.read_byte(count) || count > max_tracks) {
        return false;
    }
    facts.cuesheet = true;
    // A number that comes back later in the block is ignored: its first track stands.
    std::bitset<max_track_number + 1> seen;
    for (unsigned t = 0; t < count; ++t) {
        unsigned char head[36];
        if (!block.read(reinterpret_cast<char*>(head), sizeof head)) return false;
        const std::uint64_t offset = big_endian(head, 8);
        const unsigned number = head[8];
        const bool audio = (head[21] & 0x80) == 0;
        const unsigned points = head[35];
        const bool taken = number != 0 && number != lead_out && audio && !seen[number];
        seen.set(number);
        raw_track track{static_cast<int>(number), {}};
        for (unsigned p = 0; p < points; ++p) {
            unsigned char point[12];
            if (!block.read(reinterpret_cast<char*>(point), sizeof point)) return false;
            // Index 0, the pregap, is no position of the track.
            if (taken && point[8] != 0) {
                track.offsets.push_back(add_saturated(offset, big_endian(point, 8)));
            }
        }
        if (!track.offsets.empty()) facts.tracks.push_back(std::move(track));
    }
    return true;
}

enum class key_kind { none, album, artist, performer, title, text_sheet };

struct comment_key {
    key_kind kind = key_kind::none;
    int track = 0;
};

struct key_word {
    const char* text;
    std::size_t length;
    bool numbered;   // followed by a track number
    key_kind exact;  // what the word alone names
};

const key_word key_words[] = {
    {"ARTIST", 6, true, key_kind::artist},
    {"ALBUM", 5, false, key_kind::album},
    {"TITLE", 5, true, key_kind::none},
    {"SUBTITLE", 8, true, key_kind::none},
    {"CUESHEET", 8, false, key_kind::text_sheet},
};

// Follows a comment's key byte by byte and tells which field of the sheet its value
// fills, without keeping the key. No word is the beginning of another, so once one is
// complete it is the only candidate.
class key_scanner {
public:
    // False once the key can no longer name a field.
    bool feed(char c) {
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        const bool digit = c >= '0' && c <= '9';
        switch (state_) {
        case state::prefix:
            for (unsigned w = 0; w < std::size(key_words); ++w) {
                const key_word& word = key_words[w];
                if ((candidates_ & (1u << w)) && word.text[length_] != upper) {
                    candidates_ &= ~(1u << w);
                } else if ((candidates_ & (1u << w)) && length_ + 1 == word.length) {
                    word_ = &word;
                    state_ = state::complete;
                }
            }
            ++length_;
            if (candidates_ == 0) state_ = state::none;
            break;
        case state::complete:
            if (!word_->numbered) {
                state_ = state::none;
            } else if (digit) {
                begin_number(c);
            } else {
                state_ = state::search;
            }
            break;
        case state::search:
            if (digit) begin_number(c);
            break;
        case state::number:
            if (digit) {
                track_ = std::min(track_ * 10 + (c - '0'), max_track_number + 1);
            } else {
                state_ = state::tail;
            }
            break;
        case state::tail:
        case state::none:
            break;
        }
        return state_ != state::none;
    }

    comment_key result() const {
        if (state_ == state::complete) return {word_->exact, 0};
        if ((state_ == state::number || state_ == state::tail) && track_ <= max_track_number) {
            return {word_->exact == key_kind::artist ? key_kind::performer : key_kind::title,
                    track_};
        }
        return {};
    }

private:
    enum class state { prefix, complete, search, number, tail, none };

    void begin_number(char c) {
        track_ = c - '0';
        state_ = state::number;
    }

    state state_ = state::prefix;
    unsigned candidates_ = (1u << std::size(key_words)) - 1;
    std::size_t length_ = 0;
    const key_word* word_ = nullptr;
    int track_ = 0;
};

// The text a comment's value goes into; null when the value is not wanted.
std::u16string* comment_target(flac_sheet& s, const comment_key& key) {
    switch (key.kind) {
    case key_kind::album:
        if (s.album_set) return nullptr;
        s.album_set = true;
        return &s.album;
    case key_kind::artist:
        if (s.artist_set) return nullptr;
        s.artist_set = true;
        return &s.artist;
    case key_kind::performer:
        return &s.tracks[key.track].performer;
    case key_kind::title:
        return &s.tracks[key.track].title;
    case key_kind::text_sheet:
    case key_kind::none:
        break;
    }
    return nullptr;
}

// Reads the key up to the first "="; a value that no field wants is passed over.
// Without a sheet only the text sheet is kept, for the list of tracks.
bool read_comment(block_reader& block, std::uint32_t length, flac_sheet* s, stream_facts& facts) {
    key_scanner key;
    bool equals = false;
    while (length > 0 && !equals) {
        char c = 0;
        if (!block.read(&c, 1)) return false;
        --length;
        equals = c == '=';
        if (!equals && !key.feed(c)) break;
    }
    const comment_key found = equals ? key.result() : comment_key{};
    std::string* text = nullptr;
    // A text sheet too large to be one is passed over as if it were not there.
    if (found.kind == key_kind::text_sheet && !facts.text_sheet_found &&
        length <= max_sheet_bytes) {
        facts.text_sheet_found = true;
        text = &facts.text_sheet;
    }
    std::u16string* target = s && found.kind != key_kind::text_sheet ? comment_target(*s, found)
                                                                      : nullptr;
    if (target == nullptr && text == nullptr) return block.skip(length);
    std::string value(length, '\0');
    if (!block.read(value.data(), value.size())) return false;
    if (text) {
        *text = std::move(value);
    } else {
        *target = utf8_to_utf16(value);
    }
    return true;
}

bool read_comments(block_reader& block, flac_sheet* s, stream_facts& facts) {
    std::uint32_t vendor = 0;
    std::uint32_t count = 0;
    if (!block.read_le32(vendor) || !block.skip(vendor) || !block.read_le32(count)) return false;
    for (; count > 0; --count) {
        std::uint32_t length = 0;
        if (!block.read_le32(length) || length > block.left()) return false;
        if (!read_comment(block, length, s, facts)) return false;
    }
    return true;
}

// The first bytes of a source read ahead in one call, then the rest of the source: a
// FLAC file begins with its mark, a STREAMINFO block of a fixed size and the next block's
// header, which are all read anyway.
class read_ahead_source : public byte_source {
public:
    static constexpr std::size_t ahead_size = 4 + 4 + streaminfo_length + 4;

    explicit read_ahead_source(byte_source& rest) : rest_(rest) {
        const auto ahead = static_cast<std::size_t>(std::min<std::uint64_t>(rest.size(), ahead_size));
        failed_ = !rest_.read(ahead_, ahead);
        if (!failed_) end_ = ahead;
    }
    std::uint64_t size() const override { return rest_.size(); }
    bool read(char* out, std::size_t n) override {
        if (failed_) return false;
        const std::size_t ahead = std::min(n, end_ - next_);
        std::memcpy(out, ahead_ + next_, ahead);
        next_ += ahead;
        return ahead == n || rest_.read(out + ahead, n - ahead);
    }
    bool skip(std::uint64_t n) override {
        if (failed_) return false;
        const auto ahead = static_cast<std::size_t>(std::min<std::uint64_t>(n, end_ - next_));
        next_ += ahead;
        return ahead == n || rest_.skip(n - ahead);
    }

private:
    byte_source& rest_;
    char ahead_[ahead_size];
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    bool failed_ = false;  // the source's place is then unknown
};

// Reads the metadata blocks up to the one flagged last. Comments go into `comments`
// when it is given. Only the first STREAMINFO and the first CUESHEET count.
bool read_metadata(byte_source& file, flac_sheet* comments, stream_facts& facts) {
    read_ahead_source source(file);
    const std::uint64_t size = source.size();
    // The mark and the first block's header come in one read.
    char start[8];
    const std::size_t first = size >= 8 ? 8 : 4;
    if (size < 4 || !source.read(start, first) || std::memcmp(start, "fLaC", 4) != 0) return false;
    std::uint64_t position = 4;
    unsigned char header[4];
    bool header_read = first == 8;
    std::memcpy(header, start + 4, sizeof header);
    for (bool last = false; !last;) {
        if (size - position < 4) return false;
        if (!header_read && !source.read(reinterpret_cast<char*>(header), 4)) return false;
        position += 4;
        last = (header[0] & 0x80) != 0;
        const unsigned type = header[0] & 0x7F;
        const auto length = static_cast<std::uint32_t>(big_endian(header + 1, 3));
        if (length > size - position) return false;
        block_reader block(source, length, !last && size - position - length >= 4);
        bool ok = true;
        if (type == streaminfo_block && !facts.streaminfo) {
            ok = read_streaminfo(block, facts);
        } else if (type == cuesheet_block && !facts.cuesheet) {
            ok = read_cuesheet(block, facts);
        } else if (type == vorbis_comment_block) {
            ok = read_comments(block, comments, facts);
        }
        // Nothing is read after the last block: where it ends need not be reached.
        if (!ok || (!last && !block.skip_rest())) return false;
        header_read = block.header_read();
        if (header_read) std::memcpy(header, block.next_header(), sizeof header);
        position += length;
    }
    // Without a sample rate no track can be placed in time.
    return facts.tracks.empty() || (facts.streaminfo && facts.sample_rate != 0);
}

std::optional<track_time> stream_end(const stream_facts& facts) {
    if (!facts.streaminfo || facts.sample_rate == 0) return std::nullopt;
    return track_time{facts.total_samples, facts.sample_rate};
}

int first_ms(const flac_track* t) { return position_ms(t->indexes.front()); }

void place_tracks(const stream_facts& facts, flac_sheet& s) {
    std::vector<flac_track*> by_start;
    for (const raw_track& raw : facts.tracks) {
        flac_track& entry = s.tracks[raw.number];
        entry.number = raw.number;
        for (const std::uint64_t offset : raw.offsets) {
            entry.indexes.push_back({offset, facts.sample_rate});
        }
        by_start.push_back(&entry);
    }
    std::stable_sort(by_start.begin(), by_start.end(),
                     [](const flac_track* a, const flac_track* b) {
                         return first_ms(a) < first_ms(b);
                     });
    for (std::size_t i = 0; i < by_start.size(); ++i) {
        if (i + 1 < by_start.size()) {
            by_start[i]->end = by_start[i + 1]->indexes.front();
            continue;
        }
        // An unknown total, or a track that starts past it, leaves the length open.
        const std::optional<track_time> total = stream_end(facts);
        const int total_ms = total ? position_ms(*total) : 0;
        if (total_ms != 0 && first_ms(by_start[i]) <= total_ms) by_start[i]->end = total;
    }
    for (auto entry = s.tracks.begin(); entry != s.tracks.end();) {
        entry = entry->second.indexes.empty() ? s.tracks.erase(entry) : std::next(entry);
    }
}

// The tracks of the CUESHEET comment, in the order the text gives them, the first of
// each number; the FLAC file itself is the audio of every FILE line. Texts stay UTF-8.
std::vector<track> text_sheet_tracks(const stream_facts& facts) {
    if (facts.text_sheet.empty()) return {};
    const std::string sheet_path = "x.flac";
    const parsed_sheet parsed = parse_sheet(facts.text_sheet, sheet_path);
    const std::vector<audio_location> files = file_locations(parsed, sheet_path, nullptr);
    audio_lookup audio;
    audio_facts stream;
    stream.length = stream_end(facts);
    for (const parsed_track& t : parsed.tracks) {
        const audio_location& named = named_location(files, t);
        const auto entry = audio.try_emplace(named.directory + named.file_name, stream);
        if (entry.second) entry.first->second.found = named;
    }
    std::vector<track> tracks;
    std::unordered_set<int> numbers;
    for (track& t : assemble_tracks(parsed, files, audio, nullptr)) {
        if (numbers.insert(t.number).second) tracks.push_back(std::move(t));
    }
    return tracks;
}

// Without a CUESHEET block, a text sheet in the tags places the tracks; numbered tags
// read before it keep their titles.
void place_text_sheet(const stream_facts& facts, const std::vector<track>& tracks,
                      flac_sheet& s) {
    if (facts.cuesheet) return;
    for (const track& t : tracks) {
        if (t.number <= 0 || t.number > max_track_number) continue;
        flac_track& entry = s.tracks[t.number];
        entry.number = t.number;
        entry.indexes.push_back(t.start);
        entry.end = t.end;
    }
}

// What the CUESHEET block and the numbered tags leave unnamed, the text sheet names.
void name_from_text_sheet(const std::vector<track>& tracks, flac_sheet& s) {
    if (tracks.empty()) return;
    for (const track& t : tracks) {
        const auto entry = s.tracks.find(t.number);
        if (entry == s.tracks.end()) continue;
        if (entry->second.title.empty()) entry->second.title = utf8_to_utf16(t.title);
        if (entry->second.performer.empty()) {
            entry->second.performer = utf8_to_utf16(t.performer);
        }
    }
    if (s.album.empty()) s.album = utf8_to_utf16(tracks.front().album);
    if (s.artist.empty()) s.artist = utf8_to_utf16(tracks.front().album_performer);
}

}  // namespace

std::optional<flac_sheet> read_flac_sheet(byte_source& source) {
    flac_sheet s;
    stream_facts facts;
    if (!read_metadata(source, &s, facts)) return std::nullopt;
    const std::vector<track> text_tracks = text_sheet_tracks(facts);
    place_text_sheet(facts, text_tracks, s);
    place_tracks(facts, s);
    name_from_text_sheet(text_tracks, s);
    return s;
}

std::optional<flac_sheet> read_flac_sheet(const std::string& path) {
    file_source source(path);
    return read_flac_sheet(source);
}

bool list_flac_tracks(byte_source& source, std::vector<int>& numbers) {
    stream_facts facts;
    if (!read_metadata(source, nullptr, facts)) return false;
    for (const raw_track& track : facts.tracks) numbers.push_back(track.number);
    if (!facts.cuesheet) {
        for (const track& t : text_sheet_tracks(facts)) {
            if (t.number > 0 && t.number <= max_track_number) {
                numbers.push_back(t.number);
            }
        }
    }
    return true;
}

bool list_flac_tracks(const std::string& path, std::vector<int>& numbers) {
    file_source source(path);
    return list_flac_tracks(source, numbers);
}

}  // namespace cue
