/*
 * Stands in for the visualisation and DSP callbacks of an input module record and notes in one
 * process-wide log what they are given. fill_visualisation puts the functions into a record; after
 * that the plug-ins call them, and tests read the counts, last timestamps and frame range through
 * visualisation(). The log's fields are atomic, so calls and reads may come from different
 * threads. Setting dsp_doubles in the same log switches on the one effect that changes audio.
 */
#include "visualisation.h"

#include <cstring>

#include "fixture_audio.h"

namespace host {

namespace {

visualisation_log log_of_calls;

// The player's visualisation reads 576 frames of every block.
void note_frames(const void* pcm, int channels, int bits) {
    // The loop below steps 4 bytes a frame, which fits only 16-bit stereo. No length is passed in,
    // so the block must hold at least 576 * 4 = 2304 bytes.
    if (channels != 2 || bits != 16) return;
    fixture::audio_format format;
    const char* bytes = static_cast<const char*>(pcm);
    for (int i = 0; i < 576; ++i) {
        const long long frame = fixture::decode_frame(bytes + i * 4, format);
        // Silence decodes to 0, so a real frame 0 is left out along with it.
        if (frame == 0) continue;
        long long low = log_of_calls.lowest_frame_shown;
        // A failed exchange reloads low with the value now stored, and the test runs again, so a
        // lower frame noted by another thread is not overwritten. -1 means nothing noted yet: 500
        // replaces it, 480 then replaces 500, and 600 changes nothing.
        while ((low < 0 || frame < low) &&
               !log_of_calls.lowest_frame_shown.compare_exchange_weak(low, frame)) {
        }
        long long high = log_of_calls.highest_frame_shown;
        while (frame > high && !log_of_calls.highest_frame_shown.compare_exchange_weak(high, frame)) {
        }
    }
}

void WA_CDECL sa_vsa_init(int, int) {}
void WA_CDECL sa_vsa_deinit() {}
void WA_CDECL sa_add_pcm(void* pcm, int channels, int bits, int timestamp) {
    ++log_of_calls.sa_pcm_calls;
    note_frames(pcm, channels, bits);
    log_of_calls.last_sa_timestamp = timestamp;
}
int WA_CDECL sa_get_mode() { return 1; }
int WA_CDECL sa_add(void*, int timestamp, int) {
    ++log_of_calls.sa_add_calls;
    log_of_calls.last_sa_timestamp = timestamp;
    return 0;
}
void WA_CDECL vsa_add_pcm(void*, int, int, int timestamp) {
    ++log_of_calls.vsa_pcm_calls;
    log_of_calls.last_vsa_timestamp = timestamp;
}
int WA_CDECL vsa_get_mode(int* spectrum, int* waveform) {
    if (spectrum) *spectrum = 2;
    if (waveform) *waveform = 2;
    return 1;
}
int WA_CDECL vsa_add(void*, int timestamp) {
    ++log_of_calls.vsa_add_calls;
    log_of_calls.last_vsa_timestamp = timestamp;
    return 0;
}
void WA_CDECL vsa_set_info(int, int) {}
// Reads the flag on every call, so a test can switch the effect during playback.
int WA_CDECL dsp_is_active() { return log_of_calls.dsp_doubles ? 1 : 0; }

// Every frame twice, in place: the buffer has room for twice the frames it was given.
int WA_CDECL dsp_do_samples(short* samples, int count, int bits, int channels, int) {
    ++log_of_calls.dsp_calls;
    if (!log_of_calls.dsp_doubles) return count;
    // Bytes in one frame: 2 channels * 16 bits / 8 = 4.
    const int frame = channels * bits / 8;
    char* bytes = reinterpret_cast<char*>(samples);
    // Runs from the last frame to the first, because going forward would overwrite frames not yet
    // copied. With A B C, C goes to slots 5 and 4, B to 3 and 2, A to 1 and 0. The last copy has
    // the same source and target, which memmove allows.
    for (int i = count - 1; i >= 0; --i) {
        std::memmove(bytes + (2 * i + 1) * frame, bytes + i * frame, static_cast<std::size_t>(frame));
        std::memmove(bytes + 2 * i * frame, bytes + i * frame, static_cast<std::size_t>(frame));
    }
    return count * 2;
}
void WA_CDECL set_info(int, int, int, int) {}

}  // namespace

visualisation_log& visualisation() { return log_of_calls; }

// Resets only the frame range; the call counts, timestamps and dsp_doubles keep their values.
void reset_frames_shown() {
    log_of_calls.lowest_frame_shown = -1;
    log_of_calls.highest_frame_shown = -1;
}

void fill_visualisation(In_Module& module) {
    module.SAVSAInit = sa_vsa_init;
    module.SAVSADeInit = sa_vsa_deinit;
    module.SAAddPCMData = sa_add_pcm;
    module.SAGetMode = sa_get_mode;
    module.SAAdd = sa_add;
    module.VSAAddPCMData = vsa_add_pcm;
    module.VSAGetMode = vsa_get_mode;
    module.VSAAdd = vsa_add;
    module.VSASetInfo = vsa_set_info;
    module.dsp_isactive = dsp_is_active;
    module.dsp_dosamples = dsp_do_samples;
    module.SetInfo = set_info;
}

}  // namespace host
