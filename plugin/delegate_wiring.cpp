#include "plugin/delegate_wiring.h"

#include <cstring>

#include "platform/guarded.h"
#include "plugin/output_module.h"
#include "plugin/playback_state.h"
#include "plugin/plugin_shell.h"

namespace cue {

namespace {

int relative(int timestamp) { return timestamp - playback().track_start; }

void WA_CDECL sa_add_pcm_data(void* pcm, int channels, int bits, int timestamp) {
    input_module().SAAddPCMData(pcm, channels, bits, relative(timestamp));
}

int WA_CDECL sa_add(void* data, int timestamp, int csa) {
    return input_module().SAAdd(data, relative(timestamp), csa);
}

void WA_CDECL vsa_add_pcm_data(void* pcm, int channels, int bits, int timestamp) {
    input_module().VSAAddPCMData(pcm, channels, bits, relative(timestamp));
}

int WA_CDECL vsa_add(void* data, int timestamp) {
    return input_module().VSAAdd(data, relative(timestamp));
}

bool host_output_is_nop() {
    const Out_Module* host = input_module().outMod;
    return host && host->description && std::strncmp(host->description, "N.O.P.", 6) == 0;
}

}  // namespace

void wire_delegate(In_Module* delegate) {
    const In_Module& own = input_module();
    delegate->outMod = host_output_is_nop() ? &output_module() : own.outMod;
    delegate->hMainWindow = own.hMainWindow;
    delegate->SAVSAInit = own.SAVSAInit;
    delegate->SAVSADeInit = own.SAVSADeInit;
    delegate->SAGetMode = own.SAGetMode;
    delegate->VSAGetMode = own.VSAGetMode;
    delegate->VSASetInfo = own.VSASetInfo;
    delegate->dsp_isactive = own.dsp_isactive;
    delegate->dsp_dosamples = own.dsp_dosamples;
    // Called on the delegate's decoding thread; a failure drops the one block.
    delegate->SAAddPCMData = guarded<&sa_add_pcm_data>;
    delegate->SAAdd = guarded<&sa_add, 0>;
    delegate->VSAAddPCMData = guarded<&vsa_add_pcm_data>;
    delegate->VSAAdd = guarded<&vsa_add, 0>;
}

void unwire_delegate(In_Module* delegate) {
    const In_Module& own = input_module();
    delegate->outMod = own.outMod;
    delegate->SAAddPCMData = own.SAAddPCMData;
    delegate->SAAdd = own.SAAdd;
    delegate->VSAAddPCMData = own.VSAAddPCMData;
    delegate->VSAAdd = own.VSAAdd;
}

}  // namespace cue
