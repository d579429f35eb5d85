#include "visualisation.h"

namespace host {

namespace {

visualisation_log log_of_calls;

void WA_CDECL sa_vsa_init(int, int) {}
void WA_CDECL sa_vsa_deinit() {}
void WA_CDECL sa_add_pcm(void*, int, int, int timestamp) {
    ++log_of_calls.sa_pcm_calls;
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
int WA_CDECL dsp_is_active() { return 0; }
int WA_CDECL dsp_do_samples(short*, int count, int, int, int) { return count; }
void WA_CDECL set_info(int, int, int, int) {}

}  // namespace

visualisation_log& visualisation() { return log_of_calls; }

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
