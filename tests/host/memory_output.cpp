#include "memory_output.h"

#include <algorithm>

#include "fixture_audio.h"

namespace host {

namespace {

output_state state;
std::string description_text;

long long bytes_per_ms() {
    return static_cast<long long>(state.sample_rate) * state.channels *
           (state.bits_per_sample / 8) / 1000;
}

int to_ms(long long bytes) {
    const long long rate = bytes_per_ms();
    return rate > 0 ? static_cast<int>(bytes / rate) : 0;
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
    state.played.clear();
    state.played_since_flush = 0;
    state.flushed_at = 0;
    state.paused = false;
    return 0;
}

void WA_CDECL close() {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.open = false;
    state.waiting.clear();
}

int WA_CDECL write(char* buffer, int length) {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.waiting.insert(state.waiting.end(), buffer, buffer + length);
    return 0;
}

int WA_CDECL can_write() {
    std::lock_guard<std::mutex> hold(state.mutex);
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

int WA_CDECL output_time() {
    std::lock_guard<std::mutex> hold(state.mutex);
    return state.flushed_at + to_ms(state.played_since_flush);
}

int WA_CDECL written_time() {
    std::lock_guard<std::mutex> hold(state.mutex);
    return state.flushed_at +
           to_ms(state.played_since_flush + static_cast<long long>(state.waiting.size()));
}

Out_Module record = {OUT_MODULE_VERSION, nullptr, 0, nullptr, nullptr, nothing, nothing,
                     nothing_void, nothing_void, open, close, write, can_write, is_playing,
                     pause, set_volume, set_pan, flush, output_time, written_time};

}  // namespace

Out_Module& memory_output(const char* description) {
    description_text = description;
    record.description = description_text.data();
    return record;
}

output_state& memory_output_state() { return state; }

int advance_output(int ms) {
    std::lock_guard<std::mutex> hold(state.mutex);
    if (!state.open || state.paused) return 0;
    const long long rate = bytes_per_ms();
    const std::size_t bytes =
        std::min(state.waiting.size(), static_cast<std::size_t>(rate * ms));
    state.played.insert(state.played.end(), state.waiting.begin(), state.waiting.begin() + bytes);
    state.waiting.erase(state.waiting.begin(), state.waiting.begin() + bytes);
    state.played_since_flush += static_cast<long long>(bytes);
    return rate > 0 ? static_cast<int>(bytes / rate) : 0;
}

std::vector<std::uint32_t> frames_heard() {
    std::lock_guard<std::mutex> hold(state.mutex);
    fixture::audio_format format;
    format.channels = static_cast<std::uint16_t>(state.channels);
    std::vector<std::uint32_t> frames;
    const std::size_t frame = format.frame_bytes();
    for (std::size_t at = 0; at + frame <= state.played.size(); at += frame) {
        frames.push_back(fixture::decode_frame(&state.played[at], format));
    }
    return frames;
}

}  // namespace host
