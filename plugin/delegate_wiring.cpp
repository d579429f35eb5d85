#include "plugin/delegate_wiring.h"

#include <cstring>

#include "core/sample_time.h"
#include "platform/guarded.h"
#include "plugin/delegate_stream.h"
#include "plugin/output_module.h"
#include "plugin/playback_state.h"
#include "plugin/plugin_shell.h"

namespace cue {

namespace {

// The player's visualisation reads this many frames of every block it is given.
constexpr int visual_frames = 576;

// A block that is partly the track's, with the rest silent, in any format the stream
// follows. Only the delegate's one decoding thread calls the wrappers.
char partial_block[visual_frames * 64 * 4];

struct visual_part {
    kept_part frames;
    int skipped_ms = 0;
};

visual_part visual_part_now() {
    stream_guard stream;
    visual_part part;
    part.frames = stream->visual_block(visual_frames);
    part.skipped_ms = ms_of_samples(part.frames.skip, stream->format().rate);
    return part;
}

int relative(int timestamp, const visual_part& part) {
    return timestamp - playback().track_start + part.skipped_ms;
}

// The frames of the block that belong to the track: the block itself, or a silent copy
// with them at its start; null when none does.
void* shown_frames(void* pcm, int channels, int bits, const kept_part& frames) {
    if (frames.keep <= 0) return nullptr;
    if (frames.skip == 0 && frames.keep == visual_frames) return pcm;
    const long long frame = static_cast<long long>(channels) * (bits / 8);
    if (frame <= 0 || frame * visual_frames > static_cast<long long>(sizeof partial_block)) {
        return pcm;
    }
    std::memset(partial_block, 0, sizeof partial_block);
    std::memcpy(partial_block, static_cast<const char*>(pcm) + frames.skip * frame,
                static_cast<std::size_t>(frames.keep * frame));
    return partial_block;
}

void WA_CDECL sa_add_pcm_data(void* pcm, int channels, int bits, int timestamp) {
    const visual_part part = visual_part_now();
    void* shown = shown_frames(pcm, channels, bits, part.frames);
    if (shown) input_module().SAAddPCMData(shown, channels, bits, relative(timestamp, part));
}

int WA_CDECL sa_add(void* data, int timestamp, int csa) {
    const visual_part part = visual_part_now();
    if (part.frames.keep <= 0) return 0;
    return input_module().SAAdd(data, relative(timestamp, part), csa);
}

void WA_CDECL vsa_add_pcm_data(void* pcm, int channels, int bits, int timestamp) {
    const visual_part part = visual_part_now();
    void* shown = shown_frames(pcm, channels, bits, part.frames);
    if (shown) input_module().VSAAddPCMData(shown, channels, bits, relative(timestamp, part));
}

int WA_CDECL vsa_add(void* data, int timestamp) {
    const visual_part part = visual_part_now();
    if (part.frames.keep <= 0) return 0;
    return input_module().VSAAdd(data, relative(timestamp, part));
}

// The DSP gets the block's frames that belong to the track, moved to its start; what it
// gives back is written whole.
int WA_CDECL dsp_do_samples(short* samples, int count, int bits, int channels, int rate) {
    kept_part part;
    {
        stream_guard stream;
        part = stream->dsp_block(count);
    }
    int made = 0;
    if (part.keep > 0) {
        const long long frame = static_cast<long long>(channels) * (bits / 8);
        if (part.skip > 0 && frame > 0) {
            char* bytes = reinterpret_cast<char*>(samples);
            std::memmove(bytes, bytes + part.skip * frame, static_cast<std::size_t>(part.keep * frame));
        }
        made = input_module().dsp_dosamples(samples, static_cast<int>(part.keep), bits, channels,
                                            rate);
    }
    stream_guard stream;
    stream->dsp_result(made);
    return made;
}

}  // namespace

void wire_delegate(In_Module* delegate) {
    const In_Module& own = input_module();
    delegate->outMod = &output_module();
    delegate->hMainWindow = own.hMainWindow;
    delegate->SAVSAInit = own.SAVSAInit;
    delegate->SAVSADeInit = own.SAVSADeInit;
    delegate->SAGetMode = own.SAGetMode;
    delegate->VSAGetMode = own.VSAGetMode;
    delegate->VSASetInfo = own.VSASetInfo;
    delegate->dsp_isactive = own.dsp_isactive;
    // Called on the delegate's decoding thread; a failure drops the one block.
    delegate->dsp_dosamples = guarded<&dsp_do_samples, 0>;
    delegate->SAAddPCMData = guarded<&sa_add_pcm_data>;
    delegate->SAAdd = guarded<&sa_add, 0>;
    delegate->VSAAddPCMData = guarded<&vsa_add_pcm_data>;
    delegate->VSAAdd = guarded<&vsa_add, 0>;
}

void unwire_delegate(In_Module* delegate) {
    const In_Module& own = input_module();
    delegate->outMod = own.outMod;
    delegate->dsp_dosamples = own.dsp_dosamples;
    delegate->SAAddPCMData = own.SAAddPCMData;
    delegate->SAAdd = own.SAAdd;
    delegate->VSAAddPCMData = own.VSAAddPCMData;
    delegate->VSAAdd = own.VSAAdd;
}

}  // namespace cue
