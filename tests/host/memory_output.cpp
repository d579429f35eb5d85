/*
 * Fills an output module record with functions that all work on one shared state. Writing appends
 * bytes to the waiting buffer, and nothing leaves it for the played bytes until advance_output is
 * called, so time passes only as the caller decides. The reported times come from byte counts
 * since the last flush, not from a real clock. Each entry point locks the mutex; frame_bytes,
 * to_ms and decode read the state without locking and must be called with it held, since the mutex
 * cannot be locked twice by one thread.
 */
#include "memory_output.h"

#include <algorithm>

#include "fixture_audio.h"

namespace host {

namespace {

output_state state;
std::string description_text;

long long frame_bytes() {
    return static_cast<long long>(state.channels) * (state.bits_per_sample / 8);
}

// Counts whole frames first, then multiplies before dividing to keep precision: 8192 bytes of
// 16-bit stereo are 2048 frames, 46 ms at 44100 Hz. Before the first Open the format is zero, and
// the check avoids dividing by it.
int to_ms(long long bytes) {
    const long long frame = frame_bytes();
    if (frame <= 0 || state.sample_rate <= 0) return 0;
    return static_cast<int>(bytes / frame * 1000 / state.sample_rate);
}

// A partial frame at the end of the bytes is left out.
std::vector<std::uint32_t> decode(const std::vector<char>& bytes) {
    fixture::audio_format format;
    format.channels = static_cast<std::uint16_t>(state.channels);
    std::vector<std::uint32_t> frames;
    const std::size_t frame = format.frame_bytes();
    for (std::size_t at = 0; at + frame <= bytes.size(); at += frame) {
        frames.push_back(fixture::decode_frame(&bytes[at], format));
    }
    return frames;
}

void WA_CDECL nothing(HWND) {}
void WA_CDECL nothing_void() {}

int WA_CDECL open(int sample_rate, int channels, int bits, int, int) {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.open = true;
    ++state.opens;
    state.sample_rate = sample_rate;
    state.channels = channels;
    state.bits_per_sample = bits;
    state.waiting.clear();
    // From the second opening on, the bytes of the one before move to the end of the list, even if
    // it was never closed. One that played nothing still takes a place, as an empty entry.
    if (state.opens > 1) state.earlier.push_back(std::move(state.played));
    // The last few are what a test looks at.
    if (state.earlier.size() > 8) state.earlier.erase(state.earlier.begin());
    state.played.clear();
    state.played_since_flush = 0;
    state.carry = 0;
    state.flushed_at = 0;
    state.paused = false;
    return 0;
}

// What was played and the clock stay, so frames_heard and the times still answer after a close.
void WA_CDECL close() {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.open = false;
    state.waiting.clear();
}

// Takes every byte, even past the capacity; the limit shows only in what can_write reports.
int WA_CDECL write(char* buffer, int length) {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.waiting.insert(state.waiting.end(), buffer, buffer + length);
    return 0;
}

int WA_CDECL can_write() {
    std::lock_guard<std::mutex> hold(state.mutex);
    // Without the min, the unsigned subtraction would wrap once more than the capacity waits;
    // 10000 waiting bytes against 8192 give 0.
    return static_cast<int>(state.capacity - std::min(state.capacity, state.waiting.size()));
}

int WA_CDECL is_playing() {
    std::lock_guard<std::mutex> hold(state.mutex);
    return state.waiting.empty() ? 0 : 1;
}

int WA_CDECL pause(int pause) {
    std::lock_guard<std::mutex> hold(state.mutex);
    const int previous = state.paused ? 1 : 0;
    state.paused = pause != 0;
    return previous;
}

void WA_CDECL set_volume(int volume) {
    std::lock_guard<std::mutex> hold(state.mutex);
    if (volume != -666) state.volume = volume;
}

void WA_CDECL set_pan(int pan) {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.pan = pan;
}

void WA_CDECL flush(int t) {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.waiting.clear();
    state.flushed_at = t;
    state.played_since_flush = 0;
    state.flushes.push_back(t);
}

// After a flush to 30000, 44100 frames played at 44100 Hz give 31000.
int WA_CDECL output_time() {
    std::lock_guard<std::mutex> hold(state.mutex);
    return state.flushed_at + to_ms(state.played_since_flush);
}

int WA_CDECL written_time() {
    std::lock_guard<std::mutex> hold(state.mutex);
    return state.flushed_at +
           to_ms(state.played_since_flush + static_cast<long long>(state.waiting.size()));
}

// Filled by position, so the entries must stay in the order of Out_Module's fields.
Out_Module record = {OUT_MODULE_VERSION, nullptr, 0, nullptr, nullptr, nothing, nothing,
                     nothing_void, nothing_void, open, close, write, can_write, is_playing,
                     pause, set_volume, set_pan, flush, output_time, written_time};

}  // namespace

Out_Module& memory_output(const char* description) {
    // The record holds only a pointer, so the text is kept in a string that outlives the call.
    // There is one record: a later call changes the description for all who use it.
    description_text = description;
    record.description = description_text.data();
    return record;
}

output_state& memory_output_state() { return state; }

int advance_output(int ms) {
    std::lock_guard<std::mutex> hold(state.mutex);
    if (!state.open || state.paused || frame_bytes() <= 0) return 0;
    // In thousandths of a frame, with the rest carried over. At 44100 Hz, 1 ms owes 44 frames and
    // carries 100; the tenth such call reaches 45000 and plays 45, so ten calls play exactly 441.
    const long long owed = static_cast<long long>(ms) * state.sample_rate + state.carry;
    state.carry = owed % 1000;
    // When less waits than is owed, the clock moves only by what was there, and the missing frames
    // are not made up later.
    const std::size_t bytes = std::min(state.waiting.size(),
                                       static_cast<std::size_t>(owed / 1000 * frame_bytes()));
    state.played.insert(state.played.end(), state.waiting.begin(), state.waiting.begin() + bytes);
    state.waiting.erase(state.waiting.begin(), state.waiting.begin() + bytes);
    state.played_since_flush += static_cast<long long>(bytes);
    return to_ms(static_cast<long long>(bytes));
}

std::vector<std::uint32_t> frames_heard() {
    std::lock_guard<std::mutex> hold(state.mutex);
    return decode(state.played);
}

std::vector<std::vector<std::uint32_t>> frames_heard_by_opening() {
    std::lock_guard<std::mutex> hold(state.mutex);
    std::vector<std::vector<std::uint32_t>> openings;
    for (const auto& bytes : state.earlier) openings.push_back(decode(bytes));
    openings.push_back(decode(state.played));
    return openings;
}

}  // namespace host
