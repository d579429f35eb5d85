#include "memory_output.h"

namespace host {

namespace {

output_state state;
std::string description_text;

int bytes_per_ms() {
    return state.sample_rate * state.channels * (state.bits_per_sample / 8) / 1000;
}

int clock_ms() {
    const int rate = bytes_per_ms();
    return state.flushed_at + (rate > 0 ? static_cast<int>(state.bytes_since_flush / rate) : 0);
}

void WA_CDECL nothing(HWND) {}
void WA_CDECL nothing_void() {}

int WA_CDECL open(int sample_rate, int channels, int bits, int, int) {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.open = true;
    state.sample_rate = sample_rate;
    state.channels = channels;
    state.bits_per_sample = bits;
    state.written.clear();
    state.bytes_since_flush = 0;
    state.flushed_at = 0;
    return 0;
}

void WA_CDECL close() {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.open = false;
}

int WA_CDECL write(char* buffer, int length) {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.written.insert(state.written.end(), buffer, buffer + length);
    state.bytes_since_flush += length;
    return 0;
}

int WA_CDECL can_write() { return 8192; }
int WA_CDECL is_playing() { return 0; }

int WA_CDECL pause(int pause) {
    std::lock_guard<std::mutex> hold(state.mutex);
    const int previous = state.paused ? 1 : 0;
    state.paused = pause != 0;
    return previous;
}

void WA_CDECL set_volume(int volume) {
    if (volume != -666) state.volume = volume;
}
void WA_CDECL set_pan(int pan) { state.pan = pan; }

void WA_CDECL flush(int t) {
    std::lock_guard<std::mutex> hold(state.mutex);
    state.flushed_at = t;
    state.bytes_since_flush = 0;
    ++state.flushes;
}

int WA_CDECL output_time() {
    std::lock_guard<std::mutex> hold(state.mutex);
    return clock_ms();
}

Out_Module record = {OUT_MODULE_VERSION, nullptr, 0, nullptr, nullptr, nothing, nothing,
                     nothing_void, nothing_void, open, close, write, can_write, is_playing,
                     pause, set_volume, set_pan, flush, output_time, output_time};

}  // namespace

Out_Module& memory_output(const char* description) {
    description_text = description;
    record.description = description_text.data();
    return record;
}

output_state& memory_output_state() { return state; }

}  // namespace host
