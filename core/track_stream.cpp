/*
 * Counts the bytes the delegate has produced in source_, cuts each block to the track's bounds,
 * and uses a map from output bytes back to source bytes to tell the position and the end. begin
 * resets the stream, open places it, and flush places it again after a seek. Each change of track,
 * seek, run-on or format works the bounds out anew. A block for the DSP passes through dsp_block,
 * dsp_result and then write, which charges the DSP's output to the source bytes it was made from.
 */
#include "core/track_stream.h"

#include <algorithm>
#include <climits>

#include "core/sample_time.h"

namespace cue {

namespace {

// Stands for no cut in kept_frames; half the range leaves room for the subtraction there.
constexpr std::int64_t unbounded = INT64_MAX / 2;

// high must not be negative, or std::clamp is undefined; callers turn away counts of 0 or less
// first.
std::int64_t clamp_to(std::int64_t value, std::int64_t high) {
    return std::clamp<std::int64_t>(value, 0, high);
}

}  // namespace

// following_ rests on this, so code behind following() can divide by the frame size, which is then
// at least 1.
bool pcm_format::valid() const {
    return rate > 0 && rate <= max_sample_rate && channels >= 1 && channels <= 64 &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

// The gate and the last format stay as they were, so the bounds worked out here are provisional
// until open brings the real rate.
void track_stream::begin(const track_span& track) {
    track_ = track;
    seek_ms_.reset();
    run_on_ = false;
    following_ = false;
    opened_ = false;
    cut_past_end_ = false;
    in_flight_ = false;
    seek_unflushed_ = false;
    source_ = 0;
    dsp_source_start_ = dsp_source_left_ = dsp_output_left_ = 0;
    output_base_ms_ = 0;
    map_.reset(0);
    update_bounds();
}

// source_, the map and the output's base time are kept: the stream runs on, and what was played is
// now measured from the new first sample.
void track_stream::follow(const track_span& track) {
    track_ = track;
    seek_ms_.reset();
    run_on_ = false;
    cut_past_end_ = false;
    update_bounds();
}

void track_stream::set_run_on(bool run_on) {
    if (run_on == run_on_) return;
    run_on_ = run_on;
    update_bounds();
}

int track_stream::seek(int ms) {
    seek_ms_ = std::max(ms, 0);
    cut_past_end_ = false;
    update_bounds();
    seek_unflushed_ = true;
    // Without a followed format there is no rate to find a frame with, so the time is summed in ms
    // and held at INT_MAX.
    if (!following()) {
        const long long asked = static_cast<long long>(cue::position_ms(track_.start)) + *seek_ms_;
        asked_ms_ = static_cast<int>(std::min<long long>(asked, INT_MAX));
    } else {
        asked_ms_ = ms_of_samples(keep_from(), format_.rate);
    }
    return asked_ms_;
}

void track_stream::open(const pcm_format& format) {
    const pcm_format before = format_;
    const bool reopened = opened_;
    format_ = format;
    following_ = format_.valid();
    opened_ = true;
    update_bounds();
    if (!following_) return;
    if (!reopened) {
        // A delegate that took the seek before it opened its output had nothing to flush.
        source_ = seek_unflushed_ ? floor_samples(asked_ms_) * format_.frame_bytes() : 0;
    } else if (before.valid()) {
        // A delegate that opens again mid-stream (a new format) goes on where it was.
        const std::int64_t frames = source_ / before.frame_bytes();
        // The place is carried over as a time: frame 44100 at 44100 Hz becomes frame 48000 at
        // 48000 Hz.
        source_ = samples_at({static_cast<std::uint64_t>(frames), before.rate}, format_.rate) *
                  format_.frame_bytes();
    }
    dsp_source_start_ = dsp_source_left_ = dsp_output_left_ = 0;
    output_base_ms_ = 0;
    // Bytes before keep_from never reach the output, so the map starts at the first one that will.
    map_.reset(std::max(source_, keep_from() * format_.frame_bytes()));
}

output_flush track_stream::flush(int file_ms) {
    if (!following()) return {true, file_ms};
    const std::int64_t frame = format_.frame_bytes();
    const std::int64_t landed = floor_samples(file_ms);
    seek_unflushed_ = false;
    source_ = landed * frame;
    dsp_source_start_ = dsp_source_left_ = dsp_output_left_ = 0;
    // At 44100 Hz a flush at 1001 ms lands on frame 44144. With keep_from at 44150 the map starts
    // there, and write skips the 6 frames between.
    const std::int64_t origin = std::max(landed, keep_from());
    const int ms = std::max(ms_of_samples(origin - first_sample(), format_.rate), 0);
    // A flush of an output that holds nothing and keeps its clock changes nothing: the
    // first seek after the output opens is not passed on.
    const output_flush result{map_.written() != 0 || ms != output_base_ms_, ms};
    output_base_ms_ = ms;
    map_.reset(origin * frame);
    return result;
}

int track_stream::can_write(int room) const {
    // Before it opens, a delegate writes nothing: the gate holds back a delegate that has
    // opened and waits for its first seek.
    if (!following()) return room;
    if (!gate_) return 0;
    // dsp_block has already moved source_ on, perhaps to the cut, but the DSP's output for that
    // block must still go out.
    if (dsp_output_left_ > 0) return room;
    const std::optional<std::int64_t> until = keep_until();
    return until && source_ >= *until * format_.frame_bytes() ? 0 : room;
}

kept_part track_stream::write(std::int64_t bytes) {
    if (bytes <= 0) return {0, 0};
    if (!following()) return {0, bytes};
    if (dsp_output_left_ > 0) {
        // The DSP's frames, written whole: they stand for the source the DSP was given.
        const std::int64_t share = bytes >= dsp_output_left_
                                       ? dsp_source_left_
                                       : dsp_source_left_ * bytes / dsp_output_left_;
        // If 4000 source bytes became 2000, a write of 500 takes a share of 1000. The last write
        // takes all that is left, so rounding loses nothing.
        map_.add(bytes, dsp_source_start_, share);
        dsp_source_start_ += share;
        dsp_source_left_ -= share;
        dsp_output_left_ = std::max<std::int64_t>(dsp_output_left_ - bytes, 0);
        if (dsp_output_left_ == 0) dsp_source_left_ = 0;
        in_flight_ = true;
        return {0, bytes};
    }
    const std::int64_t frame = format_.frame_bytes();
    const std::optional<std::int64_t> until = keep_until();
    // With 4-byte frames, source_ at 1000, bounds of 300 and 1000 frames and a block of 4096
    // bytes, skip is 200, stop 3000 and keep 2800.
    const std::int64_t skip = clamp_to(keep_from() * frame - source_, bytes);
    const std::int64_t stop = until ? clamp_to(*until * frame - source_, bytes) : bytes;
    const std::int64_t keep = std::max<std::int64_t>(stop - skip, 0);
    if (stop < bytes) cut_past_end_ = true;
    map_.add(keep, source_ + skip, keep);
    // Dropped bytes count too, since source_ is the delegate's place in its file, not the
    // output's.
    source_ += bytes;
    in_flight_ = keep > 0;
    return {skip, keep};
}

kept_part track_stream::dsp_block(std::int64_t frames) {
    if (frames <= 0) return {0, 0};
    if (!following()) return {0, frames};
    const std::int64_t frame = format_.frame_bytes();
    const std::int64_t at = source_ / frame;
    const kept_part part = kept_frames(at, frames);
    if (part.skip + part.keep < frames && keep_until() && at + frames > *keep_until()) {
        cut_past_end_ = true;
    }
    dsp_source_start_ = (at + part.skip) * frame;
    dsp_source_left_ = part.keep * frame;
    dsp_output_left_ = 0;
    // The source is counted here; write leaves source_ alone while DSP output is pending, or the
    // block would count twice.
    source_ += frames * frame;
    in_flight_ = part.keep > 0;
    return part;
}

void track_stream::dsp_result(std::int64_t frames) {
    if (!following()) return;
    dsp_output_left_ = std::max<std::int64_t>(frames, 0) * format_.frame_bytes();
    // With nothing to write, no write_done follows to clear the flag, and ended would wait on it.
    if (dsp_output_left_ == 0) {
        dsp_source_left_ = 0;
        in_flight_ = false;
    }
}

kept_part track_stream::visual_block(std::int64_t frames) const {
    if (frames <= 0) return {0, 0};
    if (!following()) return {0, frames};
    return kept_frames(source_ / format_.frame_bytes(), frames);
}

int track_stream::position_ms(int output_ms) const {
    if (!following()) return 0;
    const std::int64_t first = first_sample();
    const std::int64_t played = played_source(output_ms) / format_.frame_bytes();
    // After follow, the output may still be playing the track before; the position stays 0 until
    // the new first sample is reached.
    const int ms = ms_of_samples(std::max<std::int64_t>(played - first, 0), format_.rate);
    // Never past the length the player was told, and all of it once the last frame is heard.
    const int length = length_ms();
    if (length < 0 || !end_sample()) return ms;
    return played >= *end_sample() ? length : std::min(ms, length);
}

bool track_stream::ended(int output_ms, bool output_playing) const {
    if (!following() || track_.ends_with_file) return false;
    const std::optional<std::int64_t> end = end_sample();
    if (!end) return false;
    const std::int64_t frame = format_.frame_bytes();
    // Tested against the end itself, not the cut, so a track also ends in a stream that runs on.
    if (played_source(output_ms) >= *end * frame) return true;
    // Cut at the end: once the output has nothing left, all of the track was heard, even
    // when its clock, in whole ms, has not quite come round to the last frame.
    const std::optional<std::int64_t> until = keep_until();
    // The acquire pairs with the release in write_done: an output that looks idle while kept bytes
    // are on their way does not end the track.
    return until && source_ >= *until * frame && dsp_output_left_ == 0 &&
           !in_flight_.load(std::memory_order_acquire) && !output_playing;
}

int track_stream::delegate_output_ms(int output_ms) const {
    if (!following()) return output_ms;
    return ms_of_samples(played_source(output_ms) / format_.frame_bytes(), format_.rate);
}

int track_stream::delegate_written_ms() const {
    return following() ? ms_of_samples(source_ / format_.frame_bytes(), format_.rate) : 0;
}

void track_stream::update_bounds() {
    const std::uint32_t rate = format_.rate;
    first_ = samples_at(track_.start, rate);
    end_.reset();
    // An end before the start (a sheet whose next INDEX goes back) is no end.
    if (track_.end) {
        const std::int64_t end = samples_at(*track_.end, rate);
        if (end >= first_) end_ = end;
    }
    keep_from_ = first_;
    if (seek_ms_) {
        keep_from_ = first_ + samples_of_ms(*seek_ms_, rate);
        // A seek past the end is held at the end, where a cut stream keeps nothing more.
        if (end_) keep_from_ = std::min(keep_from_, *end_);
    }
    keep_until_.reset();
    // Only the cut is lifted for a run-on; end_ stays for position_ms and ended.
    if (!run_on_ && !track_.ends_with_file) keep_until_ = end_;
}

std::int64_t track_stream::floor_samples(int ms) const {
    return std::max<std::int64_t>(ms, 0) * format_.rate / 1000;
}

kept_part track_stream::kept_frames(std::int64_t from, std::int64_t frames) const {
    const std::optional<std::int64_t> until = keep_until();
    // From frame 100, 1000 frames with bounds 300 and 900 give skip 200, stop 800 and keep 600.
    const std::int64_t skip = clamp_to(keep_from() - from, frames);
    const std::int64_t stop = clamp_to((until ? *until : unbounded) - from, frames);
    return {skip, std::max<std::int64_t>(stop - skip, 0)};
}

std::int64_t track_stream::played_source(int output_ms) const {
    const std::int64_t since = std::max<std::int64_t>(
        static_cast<std::int64_t>(output_ms) - output_base_ms_, 0);
    // With a base of 10000 ms, a clock of 10500 at 44100 Hz means 22050 frames played since the
    // map began; a clock below the base counts as none.
    const std::int64_t frames = since * format_.rate / 1000;
    return map_.source_after(frames * format_.frame_bytes());
}

}  // namespace cue
