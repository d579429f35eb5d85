// What of a delegate's PCM stream reaches the player's output while a track plays, and
// where the listener stands in the track. The delegate decodes its whole audio file; this
// keeps the frames from the track's first sample (or a seek's exact frame) on, cuts them
// at its last sample unless the next entry is the following track of the same file, and
// turns what the player's output has played into the track's position and its end.
//
// The delegate's stream is placed by what it tells its output: it writes from sample 0
// after it opens the output (or from the time asked, when it opens only after a seek it
// was asked for), and from the time it flushes the output with after a seek. That time is
// in whole ms: a delegate whose seek lands between two ms is placed up to 1 ms off.
// A delegate that seeks without flushing its output is not followed through the seek.
// A block the delegate hands to the DSP is cut before the DSP sees it, and what the DSP
// gives back is written whole, however many frames it made.
//
// Pure state: the output module calls it under its own lock and calls the player's output
// itself, with the answers of these functions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/output_map.h"
#include "core/track_time.h"

namespace cue {

struct pcm_format {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::uint32_t bits = 0;

    // 8, 16, 24 or 32 bits, 1 to 64 channels, a rate up to max_sample_rate.
    bool valid() const;
    std::uint32_t frame_bytes() const { return channels * (bits / 8); }
};

// A track as the stream needs it.
struct track_span {
    track_time start;
    std::optional<track_time> end;  // none: it ends with its file
    // It lasts to its audio file's end: the delegate's own end of file ends it, not a cut.
    bool ends_with_file = false;
};

// The part of a block that goes on: `keep` bytes (or frames) after the first `skip`.
struct kept_part {
    std::int64_t skip = 0;
    std::int64_t keep = 0;
};

// A flush of the delegate's: whether the player's output is flushed, and to what time.
struct output_flush {
    bool needed = false;
    int ms = 0;
};

class track_stream {
public:
    // The engine.

    // A delegate starts on the track's audio file: it has not opened its output yet.
    void begin(const track_span& track);
    // The next track of the same file follows in the running stream.
    void follow(const track_span& track);
    // A seek to `ms` into the track: it lands on the nearest frame, however coarse the
    // delegate's own seek. Returns the time in the file to ask the delegate for: at or
    // before that frame.
    int seek(int ms);
    // The next entry is the following track of the same file: the stream runs on past the
    // track's end instead of stopping there.
    void set_run_on(bool run_on);
    // While closed, nothing may be written (the delegate is being started).
    void set_gate(bool open) { gate_ = open; }

    // The delegate, through the output module.

    // The output opened with this format (the player's output accepted it). Opened again
    // after a Close, the stream goes on where it was.
    void open(const pcm_format& format);
    output_flush flush(int file_ms);
    // Bytes the delegate may write, given the player's output's room.
    int can_write(int room) const;
    // The delegate writes `bytes`: the part that goes to the player's output. Until
    // write_done, the stream counts it as not yet written to the player's output;
    // write_done touches one atomic flag, so it needs no lock.
    kept_part write(std::int64_t bytes);
    void write_done() { in_flight_.store(false, std::memory_order_release); }
    // The delegate hands `frames` frames at its position to the DSP: the part the DSP gets.
    kept_part dsp_block(std::int64_t frames);
    // The DSP gave back `frames` frames for the part dsp_block kept.
    void dsp_result(std::int64_t frames);
    // A visualisation block of `frames` frames at the delegate's position: the part shown.
    kept_part visual_block(std::int64_t frames) const;

    // Where things stand, from the player's output's clock (`output_ms`, as its
    // GetOutputTime answers) and whether it still plays.

    // The delegate has opened the output since it started, with a format this can follow.
    bool following() const { return following_; }
    const pcm_format& format() const { return format_; }
    // The track's frames played, in ms.
    int position_ms(int output_ms) const;
    // The length the player is told: -1 when the track has no end.
    int length_ms() const { return cue::length_ms(track_.start, track_.end); }
    // The track's last frame has been played.
    bool ended(int output_ms, bool output_playing) const;
    // Frames past the end were dropped: the next track cannot follow in this stream.
    bool cut_past_end() const { return cut_past_end_; }
    // Times in the file, for the delegate: the frame being heard, and the end of what it
    // has written.
    int delegate_output_ms(int output_ms) const;
    int delegate_written_ms() const;

private:
    // The track's bounds at the output's rate, worked out once for every change, so that
    // a write costs no division.
    void update_bounds();
    std::int64_t first_sample() const { return first_; }
    std::optional<std::int64_t> end_sample() const { return end_; }
    std::int64_t keep_from() const { return keep_from_; }                 // in samples
    std::optional<std::int64_t> keep_until() const { return keep_until_; }  // none: no cut
    kept_part kept_frames(std::int64_t from, std::int64_t frames) const;
    // Where a delegate that says it is at `ms` stands: a delegate seeks to the frame
    // ms * rate / 1000, rounded down, and flushes with the ms.
    std::int64_t floor_samples(int ms) const;
    std::int64_t played_source(int output_ms) const;  // in bytes

    track_span track_;
    std::optional<int> seek_ms_;  // into the track; none: from its start
    bool run_on_ = false;
    bool gate_ = true;
    bool following_ = false;  // opened with a format the stream can follow
    bool opened_ = false;  // the output was opened since the delegate started
    bool cut_past_end_ = false;
    std::atomic<bool> in_flight_{false};  // kept frames on their way to the output or the DSP
    bool seek_unflushed_ = false;  // a seek was asked and the delegate has not flushed since
    int asked_ms_ = 0;             // the time in the file that seek asked for
    pcm_format format_;
    std::int64_t first_ = 0;
    std::optional<std::int64_t> end_;
    std::int64_t keep_from_ = 0;
    std::optional<std::int64_t> keep_until_;
    std::int64_t source_ = 0;  // bytes of the delegate's stream, from its file's start
    // What the DSP gave back for the last block, not yet written.
    std::int64_t dsp_source_start_ = 0;
    std::int64_t dsp_source_left_ = 0;
    std::int64_t dsp_output_left_ = 0;
    int output_base_ms_ = 0;  // the output's clock at the start of the map
    output_map map_;
};

}  // namespace cue
